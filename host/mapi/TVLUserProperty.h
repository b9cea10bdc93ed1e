// One user property of an item, as the library shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;

class TVLUserProperty : public com::Object {
 public:
  TVLUserProperty(std::shared_ptr<Message> message, std::string name)
      : m_Message(std::move(message)), m_Name(std::move(name)) {}
  std::string TypeName() const override { return "TVLUserProperty"; }

  std::string Name() const { return m_Name; }
  std::int32_t Type() const;
  com::Variant Value() const;
  // Converted to the property's type.
  void SetValue(const com::Variant& value);

 private:
  std::size_t pIndex() const;
  std::shared_ptr<Message> m_Message;
  std::string m_Name;
};

}  // namespace mapi
