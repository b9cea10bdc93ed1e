/*
 * Implements the behaviour every item class shares: Wrap picks the class from the message class,
 * and each accessor goes through StoredMessage, which checks the stored item is still there before
 * any read or write. Fields are read and written by the client's names through mapi::ItemFields.
 * Save, Send and Close go through RaiseItemSend and CloseItem, which raise the application's
 * ItemSend and the item's Close event and honour a handler's cancel.
 */
#include "host/outlook/Item.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/Attachments.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/DistListItem.h"
#include "host/outlook/DocumentItem.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/MeetingItem.h"
#include "host/outlook/NoteItem.h"
#include "host/outlook/PostItem.h"
#include "host/outlook/RemoteItem.h"
#include "host/outlook/ReportItem.h"
#include "host/outlook/SharingItem.h"
#include "host/outlook/TaskItem.h"
#include "host/outlook/TaskRequestAcceptItem.h"
#include "host/outlook/TaskRequestDeclineItem.h"
#include "host/outlook/TaskRequestItem.h"
#include "host/outlook/TaskRequestUpdateItem.h"
#include "host/outlook/UserProperties.h"

namespace ol {

namespace {
// Builds an item of class T behind a base pointer, so one function type holds the maker of every
// kind.
template <class T>
std::shared_ptr<Item> Make(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> m) {
  return std::shared_ptr<Item>(new T(std::move(app), std::move(m)));
}

using Maker = std::shared_ptr<Item> (*)(std::weak_ptr<Application>, std::shared_ptr<mapi::Message>);
// Pairs a base message class with the maker for its item class.
struct Kind {
  const char* base;
  Maker make;
};
// Most specific classes first.
const Kind kKinds[] = {
    {"IPM.TaskRequest.Accept", &Make<TaskRequestAcceptItem>},
    {"IPM.TaskRequest.Decline", &Make<TaskRequestDeclineItem>},
    {"IPM.TaskRequest.Update", &Make<TaskRequestUpdateItem>},
    {"IPM.TaskRequest", &Make<TaskRequestItem>},
    {"IPM.Task", &Make<TaskItem>},
    {"IPM.Schedule.Meeting", &Make<MeetingItem>},
    {"IPM.Appointment", &Make<AppointmentItem>},
    {"IPM.Contact", &Make<ContactItem>},
    {"IPM.DistList", &Make<DistListItem>},
    {"IPM.Document", &Make<DocumentItem>},
    {"IPM.Activity", &Make<JournalItem>},
    {"IPM.StickyNote", &Make<NoteItem>},
    {"IPM.Post", &Make<PostItem>},
    {"IPM.Remote", &Make<RemoteItem>},
    {"REPORT", &Make<ReportItem>},
    {"IPM.Sharing", &Make<SharingItem>},
};
}  // namespace

std::shared_ptr<Item> Item::Wrap(std::weak_ptr<Application> app,
                                 const std::shared_ptr<mapi::Message>& message) {
  // No message gives no item rather than an error.
  if (!message) return nullptr;
  std::string cls = message->MessageClass();
  // The first entry whose base the class falls under decides; a class that matches no entry
  // becomes a MailItem.
  for (const auto& k : kKinds)
    if (mapi::ItemFields::IsOfClass(cls, k.base)) return k.make(std::move(app), message);
  return Make<MailItem>(std::move(app), message);
}

mapi::Message& Item::StoredMessage() const {
  // Raises once the stored item is gone, so every accessor below fails the same way.
  m_Message->CheckAlive();
  return *m_Message;
}

std::string Item::FieldText(std::string_view field) const {
  return mapi::ItemFields::Get(StoredMessage(), field).AsString();
}

std::string Item::EntryID() const {
  // IsSaved is read through StoredMessage, so a deleted item raises rather than giving an empty
  // identifier.
  return StoredMessage().IsSaved() ? m_Message->EntryID() : std::string();
}

std::shared_ptr<MAPIFolder> Item::Parent() const {
  auto f = StoredMessage().Parent();
  if (!f) return nullptr;
  // Each call makes a fresh MAPIFolder here, not one through the application's WrapFolder.
  return std::make_shared<MAPIFolder>(m_App, f);
}

std::string Item::Subject() const {
  return StoredMessage().Subject();
}
void Item::SetSubject(const std::string& subject) {
  StoredMessage().SetSubject(subject);
}
std::string Item::Body() const {
  return StoredMessage().Body();
}
void Item::SetBody(const std::string& body) {
  StoredMessage().SetBody(body);
}
std::string Item::MessageClass() const {
  return StoredMessage().MessageClass();
}
void Item::SetMessageClass(const std::string& messageClass) {
  StoredMessage().SetMessageClass(messageClass);
}
std::int32_t Item::Sensitivity() const {
  return GetField("Sensitivity").AsLong();
}
void Item::SetSensitivity(std::int32_t sensitivity) {
  SetField("Sensitivity", sensitivity);
}
com::Date Item::CreationTime() const {
  return GetField("CreationTime").AsDate();
}
com::Date Item::LastModificationTime() const {
  return GetField("LastModificationTime").AsDate();
}
std::string Item::Categories() const {
  return FieldText("Categories");
}
void Item::SetCategories(const std::string& categories) {
  SetField("Categories", categories);
}
std::string Item::Companies() const {
  return FieldText("Companies");
}
void Item::SetCompanies(const std::string& companies) {
  SetField("Companies", companies);
}

std::shared_ptr<ol::UserProperties> Item::UserProperties() const {
  // Called only so that a gone item raises before the collection is made; the same holds in the
  // accessors below.
  StoredMessage();
  return std::make_shared<ol::UserProperties>(m_Message);
}

std::shared_ptr<ol::Links> Item::Links() const {
  StoredMessage();
  return std::make_shared<ol::Links>(m_App, m_Message);
}

std::shared_ptr<ol::Attachments> Item::Attachments() const {
  StoredMessage();
  return std::make_shared<ol::Attachments>(m_Message);
}

com::ObjectPtr Item::MAPIOBJECT() const {
  StoredMessage();
  return m_Message;
}

mapi::PropValue Item::GetField(std::string_view name) const {
  const auto* f = mapi::ItemFields::Find(name);
  // An unknown name raises errNoSuchMember here, not the parser's errCannotParse.
  if (!f) com::Raise(com::errNoSuchMember);
  auto v = mapi::ItemFields::Get(StoredMessage(), *f);
  // Other empty fields come back empty.
  if (v.IsEmpty() && f->Type == mapi::PT_SYSTIME) return com::Date::FromParts(4501, 1, 1);
  return v;
}

void Item::SetField(std::string_view name, const mapi::PropValue& value) {
  mapi::ItemFields::Set(StoredMessage(), name, value);
}

bool Item::RaiseItemSend() {
  bool cancel = false;
  if (auto app = m_App.lock()) {
    // shared_from_this needs the item to be held by a shared_ptr already, as Wrap makes it.
    auto self = std::static_pointer_cast<Item>(shared_from_this());
    // Handlers get the cancel flag by pointer; any one setting it stops the send.
    app->ItemSend.Raise(self, &cancel);
  }
  return !cancel;
}

void Item::Save() {
  // self keeps the item alive through the events raised inside the save.
  auto self = shared_from_this();
  StoredMessage().Save();
  // Sending follows a completed save only, and only when the test control is on and ItemSend is
  // not cancelled.
  if (m_SendsOnSave && RaiseItemSend()) m_Message->GetSession()->Send(m_Message);
}

std::shared_ptr<Item> Item::Copy() {
  auto& m = StoredMessage();
  auto folder = m.Parent();
  // A message outside any folder cannot be copied.
  if (!folder) com::Raise(com::errObjectNotSet);
  return Wrap(m_App, m.CopyTo(folder));
}

std::shared_ptr<Item> Item::Move(const std::shared_ptr<MAPIFolder>& folder) {
  if (!folder) com::Raise(com::errObjectNotSet);
  // The moved message is wrapped anew, so Wrap chooses its class again.
  return Wrap(m_App, StoredMessage().MoveTo(folder->HeldFolder()));
}

void Item::Delete() {
  auto& m = StoredMessage();
  auto store = m.GetStore();
  auto deleted = store ? store->DefaultFolder(mapi::olFolderDeletedItems) : nullptr;
  // A saved item outside Deleted Items is moved there; an unsaved item, one already there, or one
  // in a store without that folder is deleted outright.
  if (m.IsSaved() && deleted && m.Parent() != deleted) {
    m.MoveTo(deleted);
  } else {
    m.Delete();
  }
}

void Item::Send() {
  auto self = shared_from_this();
  StoredMessage();
  // A cancelled ItemSend leaves the item unsent and raises no error.
  if (!RaiseItemSend()) return;
  m_Message->GetSession()->Send(m_Message);
}

void Item::Display(bool) {
  GetInspector()->Display();
}

bool Item::CloseItem(std::int32_t saveMode) {
  auto self = shared_from_this();
  bool cancel = false;
  // An item whose HasEvents is false closes without asking any handler, so its close cannot be
  // cancelled.
  if (HasEvents()) CloseEvent.Raise(&cancel);
  if (cancel) return false;
  if (saveMode == olSave) {
    Save();
  } else {
    // Every mode but olSave discards, olPromptForSave included.
    m_Message->Discard();
  }
  return true;
}

void Item::Close(std::int32_t saveMode) {
  auto self = shared_from_this();
  if (!CloseItem(saveMode)) return;
  // The inspector is found by message, so it closes even when opened through another wrapper;
  // CloseWindow does not close the item a second time.
  if (auto app = m_App.lock())
    if (auto insp = app->Inspectors()->Find(m_Message)) insp->CloseWindow();
}

std::shared_ptr<Inspector> Item::GetInspector() {
  StoredMessage();
  auto app = m_App.lock();
  if (!app) com::Raise(com::errObjectNotSet);
  // An existing inspector on the same stored item is reused, so displaying an item twice opens one
  // window.
  if (auto insp = app->Inspectors()->Find(m_Message)) return insp;
  return app->Inspectors()->Add(std::static_pointer_cast<Item>(shared_from_this()));
}

com::Variant Item::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Save")) {
    Save();
    return {};
  }
  if (com::IEquals(name, "Close")) {
    Close(args.empty() ? olPromptForSave : args[0].AsLong());
    return {};
  }
  if (com::IEquals(name, "GetInspector")) return com::Variant(GetInspector());
  if (com::IEquals(name, "Display")) {
    Display();
    return {};
  }
  if (com::IEquals(name, "Delete")) {
    Delete();
    return {};
  }
  if (com::IEquals(name, "EntryID")) return EntryID();
  if (com::IEquals(name, "Subject")) return Subject();
  if (com::IEquals(name, "MessageClass")) return MessageClass();
  if (com::IEquals(name, "Parent")) return com::Variant(Parent());
  if (com::IEquals(name, "MAPIOBJECT")) return MAPIOBJECT();
  // Any other known field read without arguments gives its value; with arguments the call goes on
  // to the base Invoke.
  if (const auto* f = mapi::ItemFields::Find(name)) {
    if (args.empty()) return GetField(f->Name).ToVariant();
  }
  return com::Object::Invoke(name, args);
}

}  // namespace ol
