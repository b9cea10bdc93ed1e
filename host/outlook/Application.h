// The mail client's application object over one store session: its
// namespace, windows (explorers and inspectors), new items, and the events
// ItemSend, Quit, OptionsPagesAdd and NewMail. Version and product code are
// set per scenario so that every client version can be played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"

namespace mapi {
enum class Op : std::size_t;
class Session;
class Message;
class Folder;
}  // namespace mapi

namespace ol {

class NameSpace;
class Explorer;
class Explorers;
class Inspector;
class Inspectors;
class Item;
class MAPIFolder;
class Pages;

class Application : public com::Object {
 public:
  // An application over the session (default: the current one), which
  // becomes the process's current session. The newest application still
  // alive is also what "Outlook.Application" creates.
  static std::shared_ptr<Application> Create(std::shared_ptr<mapi::Session> session = nullptr);

  std::string TypeName() const override { return "Application"; }

  const std::string& Version() const { return m_Version; }
  void SetVersion(std::string version) { m_Version = std::move(version); }
  const std::string& ProductCode() const { return m_ProductCode; }
  void SetProductCode(std::string code) { m_ProductCode = std::move(code); }

  std::shared_ptr<NameSpace> Session() const { return m_NameSpace; }
  // Only "MAPI" is known; error 5 otherwise.
  std::shared_ptr<NameSpace> GetNamespace(const std::string& type) const;
  std::shared_ptr<ol::Explorers> Explorers() const { return m_Explorers; }
  std::shared_ptr<ol::Inspectors> Inspectors() const { return m_Inspectors; }
  // The explorer last shown or activated that is still open; none when none
  // is (or after SetActiveExplorer(nullptr)).
  std::shared_ptr<Explorer> ActiveExplorer() const;
  std::shared_ptr<Inspector> ActiveInspector() const;
  // The window (explorer or inspector) last shown or activated that is still open.
  com::ObjectPtr ActiveWindow() const;
  // A new, unsaved item of the type; it will be saved in the default folder
  // for its type (mail and posts in Drafts).
  std::shared_ptr<Item> CreateItem(std::int32_t itemType);

  com::Event<const std::shared_ptr<Item>&, bool*> ItemSend;
  com::Event<> Quit;
  com::Event<const std::shared_ptr<Pages>&> OptionsPagesAdd;
  com::Event<> NewMail;

  // Test controls.
  void SetActiveExplorer(const std::shared_ptr<Explorer>& explorer);
  // Opens the Options dialog: a new page collection is handed to
  // OptionsPagesAdd and returned.
  std::shared_ptr<Pages> ShowOptionsDialog();
  // An explorer on the folder, shown and active.
  std::shared_ptr<Explorer> OpenExplorer(const std::shared_ptr<MAPIFolder>& folder);
  void SimulateQuit() { Quit.Raise(); }

  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Used by the object model.
  mapi::Session& Store() const { return *m_Session; }
  std::shared_ptr<mapi::Session> StoreSession() const { return m_Session; }
  std::shared_ptr<Item> Wrap(const std::shared_ptr<mapi::Message>& message);
  std::shared_ptr<MAPIFolder> WrapFolder(const std::shared_ptr<mapi::Folder>& folder);
  void WindowActivated(const com::ObjectPtr& window);
  // A window opening or closing (mapi::Op::OpenWindow or CloseWindow): the
  // store's fault injection may fail it.
  void CheckWindowOperation(mapi::Op kind, const std::string& window);

  // The newest application still alive, or none.
  static std::shared_ptr<Application> Running();

 private:
  Application() = default;

  std::shared_ptr<mapi::Session> m_Session;
  std::shared_ptr<NameSpace> m_NameSpace;
  std::shared_ptr<ol::Explorers> m_Explorers;
  std::shared_ptr<ol::Inspectors> m_Inspectors;
  std::vector<std::weak_ptr<com::Object>> m_Activations;  // oldest first
  std::string m_Version = "12.0.0.6423";
  std::string m_ProductCode = "{00000000-0000-0000-0000-000000000000}";
};

}  // namespace ol
