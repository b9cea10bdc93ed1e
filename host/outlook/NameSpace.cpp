/*
 * Gives script access to the application's store through LiveApp, which raises errObjectNotSet
 * once the application is gone: default folders, folders and items by identifier, the stores' top
 * folders and the current user. PickFolder replays queued answers and Logoff only counts its
 * calls. Invoke maps three names and passes the rest to the base object.
 */
#include "host/outlook/NameSpace.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/Recipient.h"

namespace ol {

std::shared_ptr<Application> NameSpace::LiveApp() const {
  auto app = m_App.lock();
  if (!app) com::Raise(com::errObjectNotSet);
  return app;
}

std::shared_ptr<MAPIFolder> NameSpace::GetDefaultFolder(std::int32_t number) {
  auto app = LiveApp();
  return app->WrapFolder(app->Store().OpenDefaultFolder(number));
}

std::shared_ptr<MAPIFolder> NameSpace::GetFolderFromID(const std::string& entryId,
                                                       const std::string& storeId) {
  auto app = LiveApp();
  return app->WrapFolder(app->Store().OpenFolder(entryId, storeId));
}

std::shared_ptr<Item> NameSpace::GetItemFromID(const std::string& entryId, const std::string& storeId) {
  auto app = LiveApp();
  auto m = app->Store().OpenMessage(entryId, storeId);
  // An item in a folder that cannot be reached fails just as opening the folder would.
  if (auto f = m->Parent()) f->CheckReachable();
  return Item::Wrap(app, m);
}

std::shared_ptr<MAPIFolder> NameSpace::PickFolder() {
  // The count rises before the queue is read, so a cancelled pick is counted too. An empty queue
  // gives no folder, which stands for a cancel.
  ++m_PickCalls;
  if (m_Picks.empty()) return nullptr;
  auto f = m_Picks.front();
  m_Picks.pop_front();
  return f;
}

std::shared_ptr<ol::Folders> NameSpace::Folders() {
  auto app = LiveApp();
  std::weak_ptr<mapi::Session> session = app->StoreSession();
  // The lister holds the session weakly and reads the top folders at every use; it gives an empty
  // list once the session is gone.
  return std::make_shared<ol::Folders>(m_App, [session] {
    std::vector<std::shared_ptr<mapi::Folder>> roots;
    if (auto s = session.lock())
      for (auto& store : s->Stores()) roots.push_back(store->RootFolder());
    return roots;
  });
}

com::ObjectPtr NameSpace::MAPIOBJECT() const {
  return LiveApp()->StoreSession();
}

std::shared_ptr<Recipient> NameSpace::CurrentUser() const {
  const auto& u = LiveApp()->Store().CurrentUser();
  // The X.500 address is used, or the SMTP address when it is empty.
  return std::make_shared<Recipient>(u.Name, u.X500Address.empty() ? u.SmtpAddress : u.X500Address);
}

com::Variant NameSpace::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "MAPIOBJECT")) return MAPIOBJECT();
  // Only a call with exactly one argument is handled here; any other count goes to the base
  // object.
  if (com::IEquals(name, "GetDefaultFolder") && args.size() == 1)
    return com::Variant(GetDefaultFolder(args[0].AsLong()));
  if (com::IEquals(name, "Logoff")) {
    Logoff();
    return {};
  }
  return com::Object::Invoke(name, args);
}

}  // namespace ol
