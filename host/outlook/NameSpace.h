// The client's namespace: default folders, folders and items by identifier,
// the folder picker, the stores' top folders and the MAPI session behind it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/com/Object.h"

namespace ol {

class Application;
class MAPIFolder;
class Folders;
class Item;
class Recipient;
class Pages;

class NameSpace : public com::Object {
 public:
  explicit NameSpace(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "NameSpace"; }

  // Error 5 for a number the default store has no folder for.
  std::shared_ptr<MAPIFolder> GetDefaultFolder(std::int32_t number);
  // With or without the store identifier; fails (mapi::errNotFound) for an
  // unknown folder and (mapi::errNetworkError) for one that cannot be reached.
  std::shared_ptr<MAPIFolder> GetFolderFromID(const std::string& entryId, const std::string& storeId = {});
  // Fails (mapi::errNotFound) for an unknown, deleted or moved item.
  std::shared_ptr<Item> GetItemFromID(const std::string& entryId, const std::string& storeId = {});
  // The folder picker: the next scripted answer (none = the user cancelled).
  std::shared_ptr<MAPIFolder> PickFolder();
  // The top folders of the open stores.
  std::shared_ptr<ol::Folders> Folders();
  void Logoff() { ++m_Logoffs; }
  // The store session (what the library's session object binds to).
  com::ObjectPtr MAPIOBJECT() const;
  std::shared_ptr<Recipient> CurrentUser() const;

  com::Event<const std::shared_ptr<Pages>&, const std::shared_ptr<MAPIFolder>&> OptionsPagesAdd;

  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Test controls: the picker's answers, in order (none = cancel); how often
  // Logoff was called.
  void QueuePickedFolder(std::shared_ptr<MAPIFolder> folder) { m_Picks.push_back(std::move(folder)); }
  std::int32_t PickFolderCalls() const { return m_PickCalls; }
  std::int32_t Logoffs() const { return m_Logoffs; }

 private:
  std::shared_ptr<Application> LiveApp() const;
  std::weak_ptr<Application> m_App;
  std::deque<std::shared_ptr<MAPIFolder>> m_Picks;
  std::int32_t m_PickCalls = 0;
  std::int32_t m_Logoffs = 0;
};

}  // namespace ol
