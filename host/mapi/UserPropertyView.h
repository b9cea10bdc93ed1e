// One user property of a stored item, as either view of the store shows it.
// It is found again by name at every use, so a property removed meanwhile
// raises error 5 naming the view's component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;

class UserPropertyView : public com::Object {
 public:
  const std::string& Name() const { return m_Name; }
  std::int32_t Type() const;
  com::Variant Value() const;
  // Converted to the property's type (error 13 when it cannot be).
  void SetValue(const com::Variant& value);

 protected:
  // Source: the component the view's errors name.
  UserPropertyView(std::shared_ptr<Message> message, std::string name, std::string source)
      : m_Message(std::move(message)), m_Name(std::move(name)), m_Source(std::move(source)) {}

 private:
  std::size_t Index() const;

  std::shared_ptr<Message> m_Message;
  std::string m_Name;
  std::string m_Source;
};

}  // namespace mapi
