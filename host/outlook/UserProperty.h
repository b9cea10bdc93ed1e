// One user property of an item, as the client shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {
class Message;
}

namespace ol {

class UserProperty : public com::Object {
 public:
  UserProperty(std::shared_ptr<mapi::Message> message, std::string name)
      : m_Message(std::move(message)), m_Name(std::move(name)) {}
  std::string TypeName() const override { return "UserProperty"; }

  const std::string& Name() const { return m_Name; }
  std::int32_t Type() const;
  com::Variant Value() const;
  // Converted to the property's type (error 13 when it cannot be).
  void SetValue(const com::Variant& value);

 private:
  std::size_t pIndex() const;
  std::shared_ptr<mapi::Message> m_Message;
  std::string m_Name;
};

}  // namespace ol
