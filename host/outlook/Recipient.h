// A recipient as the client shows it (the namespace's current user).
#pragma once

#include <string>

#include "host/com/Object.h"

namespace ol {

class Recipient : public com::Object {
 public:
  Recipient(std::string name, std::string address) : m_Name(std::move(name)), m_Address(std::move(address)) {}
  std::string TypeName() const override { return "Recipient"; }
  const std::string& Name() const { return m_Name; }
  const std::string& Address() const { return m_Address; }

 private:
  std::string m_Name;
  std::string m_Address;
};

}  // namespace ol
