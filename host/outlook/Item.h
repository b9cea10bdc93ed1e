// An item as the client shows it. The client tells its item kinds apart by
// class: Wrap gives the class that matches the stored item's message class
// (MailItem, ContactItem, NoteItem...). What is written to an item stays in
// its object until Save, which commits and raises the folder's events inside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/com/Date.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/mapi/IMessageHolder.h"
#include "host/mapi/PropValue.h"

namespace mapi {
class Message;
}

namespace ol {

class Application;
class MAPIFolder;
class Inspector;
class UserProperties;
class Links;
class Attachments;

class Item : public com::Object, public mapi::IMessageHolder {
 public:
  // The client item of the class that matches the stored item.
  static std::shared_ptr<Item> Wrap(std::weak_ptr<Application> app,
                                    const std::shared_ptr<mapi::Message>& message);

  // Items of every class but NoteItem raise events (Close).
  virtual bool HasEvents() const { return true; }

  std::shared_ptr<Application> GetApplication() const { return m_App.lock(); }
  // Empty until the item has been saved.
  std::string EntryID() const;
  // The folder the item is in (or will be saved to).
  std::shared_ptr<MAPIFolder> Parent() const;
  std::string Subject() const;
  void SetSubject(const std::string& subject);
  std::string Body() const;
  void SetBody(const std::string& body);
  std::string MessageClass() const;
  void SetMessageClass(const std::string& messageClass);
  std::int32_t Sensitivity() const;
  void SetSensitivity(std::int32_t sensitivity);
  com::Date CreationTime() const;
  com::Date LastModificationTime() const;
  std::string Categories() const;
  void SetCategories(const std::string& categories);
  std::string Companies() const;
  void SetCompanies(const std::string& companies);

  std::shared_ptr<ol::UserProperties> UserProperties() const;
  std::shared_ptr<ol::Links> Links() const;
  std::shared_ptr<ol::Attachments> Attachments() const;
  // The stored item, as the library takes it.
  com::ObjectPtr MAPIOBJECT() const;

  // Any field by the client's name (see mapi::ItemFields); a date field that
  // has no value reads as the client's "none" date, 4501-01-01.
  mapi::PropValue GetField(std::string_view name) const;
  void SetField(std::string_view name, const mapi::PropValue& value);

  void Save();
  // A saved copy in the same folder, with the item's properties, user and
  // named properties, links and attachments.
  std::shared_ptr<Item> Copy();
  // Moves the item; the result is the moved item (a new entry identifier).
  std::shared_ptr<Item> Move(const std::shared_ptr<MAPIFolder>& folder);
  // To Deleted Items; permanently for an item already there or in a store without one.
  void Delete();
  // Sends the item: ItemSend is raised first, and a handler may cancel.
  void Send();
  // Shows the item in its inspector and activates it.
  void Display(bool modal = false);
  // Raises Close (a handler may cancel), then saves (olSave), or drops the
  // object's changes and a new unsaved item (olDiscard, olPromptForSave),
  // and closes its inspector.
  void Close(std::int32_t saveMode);
  // The item's inspector (opened, not shown, when it has none).
  std::shared_ptr<Inspector> GetInspector();

  com::Event<bool*> CloseEvent;

  // Test control: saving also sends, as a meeting update does, so the
  // application's ItemSend is raised inside Save.
  void SetSendsOnSave(bool sends) { m_SendsOnSave = sends; }

  std::shared_ptr<mapi::Message> HeldMessage() const override { return m_Message; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 protected:
  Item(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : m_App(std::move(app)), m_Message(std::move(message)) {}
  // The stored item; errMovedOrDeleted once it is gone.
  mapi::Message& StoredMessage() const;
  std::string FieldText(std::string_view field) const;

 private:
  friend class Inspector;
  // The item's part of closing: false when a Close handler cancelled.
  bool CloseItem(std::int32_t saveMode);
  // Raises ItemSend; true when no handler cancelled.
  bool RaiseItemSend();

  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Message> m_Message;
  bool m_SendsOnSave = false;
};

}  // namespace ol
