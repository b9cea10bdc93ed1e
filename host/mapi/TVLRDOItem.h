// An item as the library's session object shows it: properties, user
// properties, the library's copy, the sent flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/com/Object.h"
#include "host/mapi/IMessageHolder.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Message;
class TVLRDOFolder;
class TVLUserProperties;

class TVLRDOItem : public com::Object, public IMessageHolder {
 public:
  explicit TVLRDOItem(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLRDOItem"; }
  bool SupportsInterface(std::string_view iid) const;

  std::string EntryID() const;
  std::string Subject() const;
  void SetSubject(const std::string& subject);
  std::string MessageClass() const;
  void SetMessageClass(const std::string& messageClass);
  // Whether the item has been sent (its unsent flag is clear).
  bool Sent() const;
  void SetSent(bool sent);
  std::shared_ptr<TVLRDOFolder> Parent() const;
  std::shared_ptr<TVLUserProperties> UserProperties() const;
  PropValue Fields(std::int32_t tag) const;
  void SetFields(std::int32_t tag, const PropValue& value);

  // The library's copy: every property, recipient, attachment, link and user
  // property of this item into `target` (any object that stands for an
  // item), except the message class, the submit and delivery times and the
  // message flags, which callers copy themselves. Not saved.
  void CopyTo(const com::ObjectPtr& target) const;
  void Save();
  void Delete();

  com::ObjectPtr MAPIOBJECT() const;
  std::shared_ptr<Message> HeldMessage() const override { return m_Message; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  const std::shared_ptr<Message>& StoredMessage() const;
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
