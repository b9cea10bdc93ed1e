// The mail client's application object over one store session: its
// namespace, windows (explorers and inspectors), its add-ins, new items, and
// the events ItemSend, Quit, OptionsPagesAdd and NewMail. Version and product
// code are set per scenario so that every client version can be played; the
// client's start and end are played by SimulateStartup and SimulateExit.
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
class OptionsDialog;
class COMAddIns;
struct AddinCatalogue;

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
  std::shared_ptr<ol::COMAddIns> COMAddIns() const { return m_COMAddIns; }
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
  // OptionsPagesAdd, the dialog shows the pages added, and the collection
  // is returned. A dialog still open is cancelled first: there is one.
  std::shared_ptr<Pages> ShowOptionsDialog();
  // The Options dialog while it is open; none otherwise.
  std::shared_ptr<ol::OptionsDialog> OptionsDialogShown() const;
  // An explorer on the folder, shown and active.
  std::shared_ptr<Explorer> OpenExplorer(const std::shared_ptr<MAPIFolder>& folder);
  void SimulateQuit() { Quit.Raise(); }
  // The client starts with the add-ins its load keys name (COMAddIns). In
  // start-up mode (cmStartup) it connects them first, then opens its
  // explorer on the Inbox when there is to be a window, then tells them
  // that start-up is complete; in any other mode it opens the window first
  // and then connects them in that mode. Its window's Inbox is its own
  // (mapi::Session::ClientDefaultFolder): no fault armed for the add-ins'
  // opens fails the start.
  void SimulateStartup(const AddinCatalogue& catalogue, std::int32_t connectMode, bool withWindow);
  // The user closes the client: every inspector closes, then every explorer,
  // newest first, so the last window to close is the first explorer; then
  // Quit is raised; then each connected add-in hears OnBeginShutdown, and
  // each is disconnected as the client closes.
  void SimulateExit();

  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Used by the object model.
  mapi::Session& Store() const { return *m_Session; }
  std::shared_ptr<mapi::Session> StoreSession() const { return m_Session; }
  // The client's item on a new object on the stored item.
  std::shared_ptr<Item> Wrap(const std::shared_ptr<mapi::Message>& message);
  std::shared_ptr<MAPIFolder> WrapFolder(const std::shared_ptr<mapi::Folder>& folder);
  void WindowActivated(const com::ObjectPtr& window);
  // Used by the active window once it has closed: the window activated
  // before it that is still open comes to the front and is activated
  // (Activate), as the user sees it happen.
  void ActivateNextWindow();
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
  std::shared_ptr<ol::COMAddIns> m_COMAddIns;
  std::vector<std::weak_ptr<com::Object>> m_Activations;  // oldest first
  std::shared_ptr<ol::OptionsDialog> m_OptionsDialog;
  std::string m_Version = "12.0.0.6423";
  std::string m_ProductCode = "{00000000-0000-0000-0000-000000000000}";
};

}  // namespace ol
