// A safe item of the library (classes "TVLMailItem", "TVLContactItem"...):
// wraps a client item and reads its body, recipients, sender and properties
// without the client's security prompt. All of it works on the one stored item.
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
class TVLSafeRecipients;
class TVLAddressEntry;
class TVLSafeAttachments;
class TVLUserProperties;

class TVLSafeItem : public com::Object, public IMessageHolder {
 public:
  // Interfaces of the library's item objects. Mail items offer the mail
  // interface; report items the report interface, whose items have no sender
  // of their own; the library's own item objects the item interface.
  static constexpr const char* IID_SafeMailItem = "{D85047E0-7767-4D48-86B6-28BDB5728ABB}";
  static constexpr const char* IID_SafeReportItem = "{35EFAD55-134A-47BF-912A-44A9D9FD556F}";
  static constexpr const char* IID_LibraryItem = "{0A95BE2D-1543-46BE-AD6D-18653034BF87}";

  explicit TVLSafeItem(std::string className) : m_ClassName(std::move(className)) {}
  std::string TypeName() const override { return m_ClassName; }
  bool SupportsInterface(std::string_view iid) const;

  // The wrapped item: a client item, a library item or a stored message.
  com::ObjectPtr Item() const { return m_Item; }
  void SetItem(const com::ObjectPtr& item);

  std::string EntryID() const;
  std::string Subject() const;
  void SetSubject(const std::string& subject);
  std::string Body() const;
  void SetBody(const std::string& body);
  std::shared_ptr<TVLSafeRecipients> Recipients() const;
  // The sender as an address entry; none when the item has no sender, or
  // none that resolves.
  std::shared_ptr<TVLAddressEntry> Sender() const;
  // One property by tag (the library's read and write).
  PropValue Fields(std::int32_t tag) const;
  void SetFields(std::int32_t tag, const PropValue& value);
  std::shared_ptr<TVLSafeAttachments> Attachments() const;
  std::shared_ptr<TVLUserProperties> UserProperties() const;

  void Save();
  // Sends the item and files it in Sent Items.
  void Send();
  // Close mode 1 discards a new item that was never saved; other modes change nothing.
  void Close(std::int32_t mode);

  std::shared_ptr<Message> HeldMessage() const override { return m_Message; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 protected:
  // The wrapped item; error 91 before SetItem.
  const std::shared_ptr<Message>& StoredMessage() const;

 private:
  std::string m_ClassName;
  com::ObjectPtr m_Item;
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
