#include "sandbox/SessionRunner.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/letters/WordLetterHandler.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/Grid.h"
#include "host/forms/ListedRows.h"
#include "host/forms/ModalDriver.h"
#include "host/forms/OptionButton.h"
#include "host/forms/TextBox.h"
#include "host/forms/TreeView.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBars.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIn.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/OptionsDialog.h"
#include "host/registry/Registry.h"
#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "host/win/VirtualClock.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "sandbox/ScriptItem.h"
#include "support/OutlookUtils.h"

namespace sandbox {

namespace {

std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (;;) {
    const auto slash = path.find('/', from);
    names.emplace_back(path.substr(from, slash == std::string_view::npos ? slash : slash - from));
    if (names.back().empty()) throw std::runtime_error("\"" + std::string(path) + "\" is not a folder path");
    if (slash == std::string_view::npos) return names;
    from = slash + 1;
  }
}

// The folder at the names below `top`, from names[from] on; none when there is none.
std::shared_ptr<mapi::Folder> Walk(std::shared_ptr<mapi::Folder> top, const std::vector<std::string>& names,
                                   std::size_t from) {
  for (std::size_t i = from; top && i < names.size(); ++i) {
    std::shared_ptr<mapi::Folder> next;
    for (const auto& f : top->Folders())
      if (com::IEquals(f->Name(), names[i])) next = f;
    top = next;
  }
  return top;
}

// Prints a text that may hold line breaks, every line after the first indented as the first.
void PrintIndented(std::ostream& out, const std::string& indent, const std::string& text) {
  std::istringstream lines(com::ReplaceAll(text, "\r\n", "\n"));
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    out << (first ? "" : indent + "  ") << line << "\n";
    first = false;
  }
  if (first) out << "\n";
}

// Every folder of every store of the session, depth first.
void Collect(const std::shared_ptr<mapi::Folder>& folder, std::vector<std::shared_ptr<mapi::Folder>>& out) {
  out.push_back(folder);
  for (const auto& f : folder->Folders()) Collect(f, out);
}
std::vector<std::shared_ptr<mapi::Folder>> AllFolders(const mapi::Session& session) {
  std::vector<std::shared_ptr<mapi::Folder>> folders;
  for (const auto& store : session.Stores()) Collect(store->RootFolder(), folders);
  return folders;
}

std::string UserPropText(const mapi::Message& m, const char* name) {
  const int i = m.FindUserProp(name);
  if (i < 0) return "none";
  const com::Variant& v = m.UserProps()[static_cast<std::size_t>(i)].Value;
  if (std::holds_alternative<bool>(v.value())) return v.AsBool() ? "yes" : "no";
  return "\"" + v.AsString() + "\"";
}

std::string LinkText(const mapi::Message& m) {
  std::string names;
  for (const auto& l : m.Links()) names += (names.empty() ? "" : ", ") + l.Name;
  return names.empty() ? "no contact" : names;
}

// What the add-in filed: each item it marked, with its marks and the copies
// its lists name (their folder, the contacts they link and, where it is not
// the item's, their body), and each item left tagged "Processing".
void PrintFiledItems(std::ostream& out, const mapi::Session& session) {
  std::ostringstream filed;
  for (const auto& folder : AllFolders(session)) {
    for (const auto& m : folder->Messages()) {
      const bool marked = m->FindUserProp(PLHPROP_LOGGED) >= 0 || m->FindUserProp(PLHPROP_SHARED) >= 0;
      const bool processing = UserPropText(*m, PLHPROP_TAG) == std::string("\"") + PLHTAG_PROCESSING + "\"";
      if (!marked && !processing) continue;
      filed << "  \"" << m->Subject() << "\" in " << folder->Name() << ": " << PLHPROP_LOGGED << " "
            << UserPropText(*m, PLHPROP_LOGGED) << ", " << PLHPROP_SHARED << " "
            << UserPropText(*m, PLHPROP_SHARED) << ", " << PLHPROP_TAG << " "
            << UserPropText(*m, PLHPROP_TAG);
      const auto audited = m->Named(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME);
      if (!audited.IsEmpty()) filed << ", " << PLHPROP_LASTAUDITED << " " << audited.AsDate().ToIso();
      filed << "\n";
      for (const auto& [list, kind] : {std::pair{PLHPROP_LOGGED_ENTRYIDS, "logged copy"},
                                       std::pair{PLHPROP_SHARED_ENTRYIDS, "shared copy"}}) {
        const auto ids = m->Named(PLHPROP_GUID, list, mapi::PT_MV_STRING8);
        if (!ids.IsList()) continue;
        for (const auto& id : ids.AsList()) {
          auto copy = session.FindMessage(id);
          auto where = copy ? copy->Parent() : nullptr;
          filed << "    " << kind << " in " << (where ? where->Name() : "(missing)");
          if (copy) filed << ", linked to " << LinkText(*copy);
          filed << "\n";
          // A copy whose body is not its item's was changed after filing:
          // the audit lines show there.
          if (copy && copy->Body() != m->Body()) {
            filed << "      its body: ";
            PrintIndented(filed, "      ", copy->Body());
          }
        }
      }
    }
  }
  const std::string text = filed.str();
  out << "\nFiled items (the add-in's marks and copies):" << (text.empty() ? " none" : "") << "\n" << text;
}

// The letters filed from the add-in's command bar: each journal entry that
// carries a letter's copy, with its folder and the contacts it links.
void PrintLetters(std::ostream& out, const mapi::Session& session) {
  std::ostringstream letters;
  for (const auto& folder : AllFolders(session))
    for (const auto& m : folder->Messages())
      for (const auto& a : m->Attachments())
        if (a.FileName == WordLetterHandler::kLetterFileName) {
          letters << "  \"" << m->Subject() << "\" in " << folder->Name() << ", linked to " << LinkText(*m)
                  << "\n";
          break;
        }
  const std::string text = letters.str();
  out << "\nLetters filed from the command bar:" << (text.empty() ? " none" : "") << "\n" << text;
}

// How the account tells that a box was closed.
std::string HowClosed(const win::ShownMessage& box) {
  static const char* const kButtons[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  const std::string button = box.answer >= win::vbOK && box.answer <= win::vbNo
                                 ? kButtons[box.answer - win::vbOK]
                                 : "button " + std::to_string(box.answer);
  switch (box.closed) {
    case win::Closed::Answered:
      return "answered " + button + ", as the script said";
    case win::Closed::OnTheScreen:
      return "closed by the steps that faced it";
    case win::Closed::CloseBox:
      return "closed by its close box: the steps that faced it left it open";
    default:
      return "closed by its default button, " + button + ": nobody answered it";
  }
}

}  // namespace

ol::AddinCatalogue InstalledAddins() {
  return ol::AddinCatalogue{PLH_DELIVERABLES_DIR, {{"Parleyhold.Connect", PARLEYHOLD_FILE}}};
}

namespace {

// The programs the machine has installed beside the deliverables, which
// add-ins create by ProgID: the keep-alive companion and the command-bar
// manager.
const char kKeepAliveLibrary[] = PLH_DELIVERABLES_DIR "/" PLHKEEPALIVE_FILE;
const char kQuillstandLibrary[] = PLH_DELIVERABLES_DIR "/" QUILLSTAND_FILE;
// The control library, whose options page the add-in creates by name.
const char kControlsLibrary[] = PLH_DELIVERABLES_DIR "/" PARLEYVIEW_FILE;
const char kKeepAliveRuns[] = "PLHKeepAlive.Runs";

}  // namespace

SessionRunner::SessionRunner(std::shared_ptr<mapi::Session> store, ol::AddinCatalogue catalogue,
                             com::Date start)
    : m_Store(std::move(store)),
      m_Catalogue(std::move(catalogue)),
      m_OldClock(win::GetClock()),
      m_SessionStart(start) {
  auto clock = std::make_shared<win::VirtualClock>();
  clock->SetNow(start);
  win::SetClock(clock);
  win::MessageBoxes::Instance().Reset();
  forms::ListedRows::Instance().Reset();
  mapi::Session::SetCurrent(m_Store);
  m_App = ol::Application::Create(m_Store);
}

SessionRunner::~SessionRunner() {
  try {
    Finish();
  } catch (...) {
    // Nobody is left to tell; the session is over either way.
  }
  m_App.reset();
  // The process ends: the next session loads every library afresh.
  try {
    auto libraries = ClientLibraries();
    libraries.push_back(kKeepAliveLibrary);
    UnloadLibraries(libraries);
  } catch (...) {
  }
  win::SetClock(m_OldClock);
}

void SessionRunner::RequireRunning(const char* step) const {
  if (!m_Started) throw std::runtime_error(std::string(step) + ": the client has not started");
  if (m_Quit) throw std::runtime_error(std::string(step) + ": the client has quit");
}

void SessionRunner::Start(const StartOptions& options) {
  if (m_Started) throw std::runtime_error("start: the client has started already");
  m_Started = true;
  if (!options.Version.empty()) m_App->SetVersion(options.Version);
  // The add-in's own settings say where its error database is, so its
  // library is loaded before it connects, as creating one of its classes
  // would load it; what the database held by then is not of this session.
  // The programs installed beside it are registered on the machine as a
  // server is: an add-in finds them by ProgID, or, when one is missing,
  // fails to create it as it would there. A library that cannot be loaded
  // is reported when its add-in connects.
  for (const auto& library : ClientLibraries()) {
    std::string ignored;
    ol::LoadAddinLibrary(library, ignored);
  }
  std::string ignored;
  ol::LoadAddinLibrary(kKeepAliveLibrary, ignored);
  // A restarted client's records are of the session too.
  if (m_EarlierAddins.empty()) {
    try {
      m_LogBaseline = ErrorLog::LastID(ErrorLog::DatabasePath());
    } catch (...) {
      m_LogBaseline = 0;  // an unreadable database shows as such in the account
    }
  }
  m_App->SimulateStartup(m_Catalogue, options.ConnectMode, options.WithWindow);
}

SessionRunner::RegistryPath SessionRunner::ParseRegistryPath(std::string_view path) {
  const auto firstSlash = path.find('\\');
  const auto lastSlash = path.rfind('\\');
  if (firstSlash == std::string_view::npos || lastSlash == firstSlash || lastSlash + 1 == path.size())
    throw std::runtime_error("\"" + std::string(path) + "\" is not a hive, a key and a value name");
  const std::string hive(path.substr(0, firstSlash));
  RegistryPath p{0, std::string(path.substr(firstSlash + 1, lastSlash - firstSlash - 1)),
                 std::string(path.substr(lastSlash + 1))};
  if (com::IEquals(hive, "HKCU") || com::IEquals(hive, "HKEY_CURRENT_USER"))
    p.Hive = reg::HKEY_CURRENT_USER;
  else if (com::IEquals(hive, "HKLM") || com::IEquals(hive, "HKEY_LOCAL_MACHINE"))
    p.Hive = reg::HKEY_LOCAL_MACHINE;
  else
    throw std::runtime_error("\"" + hive + "\" is not a hive: HKCU or HKLM");
  return p;
}

void SessionRunner::SetRegistryValue(std::string_view path, const com::Variant& value) {
  const auto place = ParseRegistryPath(path);
  auto& registry = reg::Registry::Instance();
  reg::HKEY key = 0;
  if (auto rc =
          registry.CreateKey(place.Hive, place.Key, "", reg::REG_OPTION_NON_VOLATILE, reg::KEY_WRITE, key))
    throw std::runtime_error("the key " + place.Key + " cannot be created (result " + std::to_string(rc) +
                             ")");
  std::int32_t rc;
  const std::string& name = place.Name;
  if (std::holds_alternative<std::int32_t>(value.value())) {
    const auto v = static_cast<std::uint32_t>(value.AsLong());
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    rc = registry.SetValue(key, name, reg::REG_DWORD, bytes);
  } else {
    rc = registry.SetValue(key, name, reg::REG_SZ, value.AsString());
  }
  registry.CloseKey(key);
  if (rc != reg::ERROR_SUCCESS)
    throw std::runtime_error("the value " + name + " cannot be set (result " + std::to_string(rc) + ")");
}

void SessionRunner::Wait(double seconds) {
  win::MessageLoop::Instance().AdvanceBy(seconds * 1000.0);
}

void SessionRunner::RunUntilIdle() {
  if (!win::MessageLoop::Instance().RunUntilIdle())
    throw std::runtime_error("the session never became idle: a timer keeps running");
}

std::shared_ptr<ol::MAPIFolder> SessionRunner::FolderAt(std::string_view path) const {
  const auto names = PathNames(path);
  std::shared_ptr<mapi::Folder> found;
  if (auto store = m_Store->DefaultStore()) found = Walk(store->RootFolder(), names, 0);
  for (const auto& store : m_Store->Stores()) {
    if (found) break;
    if (com::IEquals(store->Name(), names[0]) || com::IEquals(store->RootFolder()->Name(), names[0]))
      found = Walk(store->RootFolder(), names, 1);
  }
  if (!found) throw std::runtime_error("there is no folder \"" + std::string(path) + "\"");
  return m_App->WrapFolder(found);
}

std::shared_ptr<ol::Item> SessionRunner::ItemAt(std::string_view folder, std::string_view subject) const {
  for (const auto& m : FolderAt(folder)->HeldFolder()->Messages())
    if (m->Subject() == subject) return m_App->Wrap(m);
  throw std::runtime_error("there is no item \"" + std::string(subject) + "\" in " + std::string(folder));
}

void SessionRunner::Deliver(std::string_view folder, std::string_view itemJson) {
  const auto item = ScriptItem::Read(itemJson);
  auto target = FolderAt(folder)->HeldFolder();
  auto arrived = target->CreateMessage(item.Message->MessageClass());
  if (!arrived) com::Raise(com::errObjectNotSet, "sandbox", "The store refused a new item.");
  // The creation time the item states is kept; the save gives it one otherwise.
  item.Message->CopyContentTo(*arrived, true, {mapi::PR_LAST_MODIFICATION_TIME});
  if (!arrived->HasProp(mapi::PR_MESSAGE_DELIVERY_TIME))
    arrived->SetProp(mapi::PR_MESSAGE_DELIVERY_TIME, win::Now());
  arrived->Save();
}

void SessionRunner::Send(std::string_view itemJson) {
  RequireRunning("send");
  const auto item = ScriptItem::Read(itemJson);
  auto mail = m_App->CreateItem(ol::olMailItem);
  item.Message->CopyContentTo(*mail->HeldMessage(), true,
                              {mapi::PR_CREATION_TIME, mapi::PR_LAST_MODIFICATION_TIME});
  mail->Send();
}

void SessionRunner::Change(std::string_view folder, std::string_view subject, std::string_view fieldsJson) {
  RequireRunning("change");
  const auto fields = ScriptItem::ReadFields(fieldsJson);
  auto item = ItemAt(folder, subject);
  for (const auto& [field, value] : fields) item->SetField(field->Name, value);
  item->Save();
}

std::vector<std::shared_ptr<ol::Item>> SessionRunner::ItemsNamed(std::string_view folder,
                                                                 std::string_view name) const {
  std::vector<std::shared_ptr<ol::Item>> named;
  for (const auto& m : FolderAt(folder)->HeldFolder()->Messages()) {
    auto item = m_App->Wrap(m);
    auto contact = std::dynamic_pointer_cast<ol::ContactItem>(item);
    if (item->Subject() == name || (contact && contact->FullName() == name)) named.push_back(item);
  }
  return named;
}

namespace {

// The client's Delete takes an item to Deleted Items; the user's delete
// for good (or from Deleted Items) takes it out of the store.
void DeleteAsTheUser(ol::Item& item, bool forGood) {
  if (forGood)
    com::Required(item.HeldMessage())->Delete();
  else
    item.Delete();
}

}  // namespace

void SessionRunner::DeleteItem(std::string_view folder, std::string_view subject, bool forGood) {
  RequireRunning("delete item");
  DeleteAsTheUser(*ItemAt(folder, subject), forGood);
}

void SessionRunner::DeleteContact(std::string_view folder, std::string_view name, bool forGood) {
  RequireRunning("delete contact");
  for (const auto& item : ItemsNamed(folder, name))
    if (auto contact = std::dynamic_pointer_cast<ol::ContactItem>(item);
        contact && contact->FullName() == name) {
      DeleteAsTheUser(*contact, forGood);
      return;
    }
  throw std::runtime_error("there is no contact \"" + std::string(name) + "\" in " + std::string(folder));
}

void SessionRunner::DeleteFolder(std::string_view folder, bool forGood) {
  RequireRunning("delete folder");
  auto deleted = FolderAt(folder);
  // The client refuses a default folder itself (below); one inside would go with it.
  const auto held = deleted->HeldFolder();
  if (const auto store = held->GetStore()) {
    const auto& defaults = store->DefaultFolders();
    const bool isDefault = std::any_of(defaults.begin(), defaults.end(),
                                       [&](const auto& entry) { return entry.second.lock() == held; });
    for (const auto& [number, weak] : defaults) {
      const auto inside = weak.lock();
      for (auto f = inside && !isDefault ? inside->Parent() : nullptr; f; f = f->Parent())
        if (f == held)
          throw std::runtime_error("delete folder: " + std::string(folder) + " holds the default folder " +
                                   inside->Name() + ", which cannot be deleted");
    }
  }
  deleted->Delete();
  // From Deleted Items, where the first delete took it, unless it was there already.
  if (forGood && !deleted->HeldFolder()->IsDeleted()) deleted->Delete();
}

void SessionRunner::MoveItem(std::string_view folder, std::string_view subject, std::string_view to) {
  RequireRunning("move");
  ItemAt(folder, subject)->Move(FolderAt(to));
}

void SessionRunner::Open(std::string_view folder, std::string_view subject) {
  RequireRunning("open");
  ItemAt(folder, subject)->Display();
}

void SessionRunner::CloseInspector(bool save, std::string_view fieldsJson) {
  RequireRunning("close inspector");
  auto inspector = m_App->ActiveInspector();
  if (!inspector) throw std::runtime_error("close inspector: no inspector is open");
  if (save && !fieldsJson.empty())
    for (const auto& [field, value] : ScriptItem::ReadFields(fieldsJson))
      com::Required(inspector->CurrentItem())->SetField(field->Name, value);
  inspector->Close(save ? ol::olSave : ol::olDiscard);
}

void SessionRunner::CloseExplorer() {
  RequireRunning("close explorer");
  auto explorer = m_App->ActiveExplorer();
  if (!explorer && m_App->Explorers()->Count() > 0) explorer = m_App->Explorers()->Item(1);
  if (!explorer) throw std::runtime_error("close explorer: no explorer is open");
  explorer->Close();
}

void SessionRunner::Select(std::string_view folder, const std::vector<std::string>& names) {
  if (forms::Form::ActiveForm()) {
    if (names.size() != 1) throw std::runtime_error("select: in a form it takes a control and one text");
    SelectInForm(folder, names[0]);
    return;
  }
  RequireRunning("select");
  auto shown = FolderAt(folder);
  std::vector<std::shared_ptr<ol::Item>> selection;
  for (const auto& name : names) {
    const auto named = ItemsNamed(folder, name);
    if (named.empty())
      throw std::runtime_error("there is no item \"" + name + "\" in " + std::string(folder));
    selection.insert(selection.end(), named.begin(), named.end());
  }
  auto explorer = m_App->ActiveExplorer();
  if (!explorer && m_App->Explorers()->Count() > 0) explorer = m_App->Explorers()->Item(1);
  if (!explorer) throw std::runtime_error("select: no explorer is open");
  if (explorer->CurrentFolder()->EntryID() != shown->EntryID()) explorer->SetCurrentFolder(shown);
  explorer->SetSelection(std::move(selection));
  explorer->Display();
}

void SessionRunner::SelectInForm(std::string_view control, std::string_view text) {
  forms::Form* faced = forms::Form::ActiveForm();
  forms::Control* found = faced->FindControl(control);
  const std::string what = "select: " + std::string(control);
  if (auto* grid = dynamic_cast<forms::Grid*>(found)) {
    for (std::int32_t row = grid->FixedRows(); row < grid->Rows(); ++row)
      for (std::int32_t col = 0; col < grid->Cols(); ++col) {
        if (grid->TextMatrix(row, col) != text) continue;
        if (!grid->SimulateClick(row, std::max(col, grid->FixedCols())))
          throw std::runtime_error(what + " cannot be reached");
        return;
      }
    throw std::runtime_error(what + " has no row \"" + std::string(text) + "\"");
  }
  if (auto* tree = dynamic_cast<forms::TreeView*>(found)) {
    forms::Node* node = nullptr;
    for (const auto& name : PathNames(text)) {
      if (node && !node->Expanded()) tree->SimulateExpand(*node);
      const auto level = node ? node->ChildNodes() : tree->Roots();
      const auto at =
          std::find_if(level.begin(), level.end(), [&](forms::Node* n) { return n->Text() == name; });
      if (at == level.end()) throw std::runtime_error(what + " has no node \"" + std::string(text) + "\"");
      node = *at;
    }
    if (!tree->SimulateNodeClick(*node)) throw std::runtime_error(what + " cannot be reached");
    return;
  }
  throw std::runtime_error("select: \"" + faced->Caption() + "\" has no grid or tree view " +
                           std::string(control));
}

void SessionRunner::Click(std::string_view name) {
  if (forms::Form::ActiveForm()) {
    // A command button or an option button: the user clicks either.
    auto* option = dynamic_cast<forms::OptionButton*>(forms::Form::ActiveForm()->FindControl(name));
    if (!(option ? option->SimulateClick()
                 : FacedControl<forms::CommandButton>("click", name).SimulateClick()))
      throw std::runtime_error("click: " + std::string(name) + " cannot be reached");
    return;
  }
  const std::string_view tag = name;
  RequireRunning("click");
  const auto window = m_App->ActiveWindow();
  std::shared_ptr<office::CommandBars> bars;
  if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window)) bars = explorer->CommandBars();
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) bars = inspector->CommandBars();
  if (!bars) throw std::runtime_error("click: no window is open");
  office::ControlCriteria byTag;
  byTag.Tag = std::string(tag);
  auto found = bars->FindControls(byTag);
  if (!found || found->Count() == 0)
    throw std::runtime_error("click: the active window has no button " + std::string(tag));
  auto button = found->Item(1);
  if (!button->Visible() || !button->Parent()->Visible())
    throw std::runtime_error("click: the button " + std::string(tag) + " is not shown");
  button->Execute();
}

namespace {

// The add-in's options page is not part of the sandbox. This page takes its
// place in the client's Options dialog for one opening: it is handed the
// add-in's application object, as the page is.
class ApplyingPage : public com::Object {
 public:
  explicit ApplyingPage(com::ObjectPtr& addin) : m_Addin(addin) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (!com::IEquals(name, "Initialize") || args.size() != 1) return com::Object::Invoke(name, args);
    m_Addin = args[0].AsObject();
    return {};
  }

 private:
  com::ObjectPtr& m_Addin;
};

const char kOptionsPage[] = "Parleyview.OutlookPropertiesPage";

}  // namespace

com::ObjectPtr SessionRunner::AddinObject() {
  // The applying page stands in for the control library's own for this
  // one opening; the library's comes back afterwards.
  const auto installed = com::FindClass(kOptionsPage);
  const auto reinstall = [&installed] {
    com::UnregisterClass(kOptionsPage);
    if (installed) com::RestoreClass(*installed);
  };
  com::ObjectPtr addin;
  com::RegisterClass(kOptionsPage, [&addin] { return std::make_shared<ApplyingPage>(addin); });
  try {
    m_App->ShowOptionsDialog();
    if (auto dialog = m_App->OptionsDialogShown()) dialog->SimulateCancel();
  } catch (...) {
    reinstall();
    throw;
  }
  reinstall();
  return addin;
}

void SessionRunner::ApplySettings() {
  RequireRunning("apply settings");
  const auto addin = AddinObject();
  if (!addin) throw std::runtime_error("apply settings: no add-in has a page in the Options dialog");
  auto settings = com::CreateObject("Parleyhold.RegSettings");
  com::CallByName(settings, "Read",
                  {false, OutlookUtils::IsOutlook9(*m_App), OutlookUtils::IsOutlook12OrHigher(*m_App)});
  com::CallByName(addin, "RegSettings", {settings});
}

void SessionRunner::AnswerNextMessageBox(std::int32_t answer, bool tickCheckBox) {
  win::MessageBoxes::Instance().QueueAnswer(answer, tickCheckBox);
}

void SessionRunner::FaceNextBox() {
  win::MessageBoxes::Instance().FaceNextDialog();
}

void SessionRunner::SetLanguage(std::int32_t lcid) {
  win::SetUserLanguage(lcid);
}

void SessionRunner::FinishLetter(std::string_view text) {
  std::shared_ptr<word::Document> letter;
  for (const auto& app : word::Application::Running())
    for (std::int32_t i = 1; i <= app->Documents()->Count(); ++i)
      if (auto doc = app->Documents()->Item(i); doc->LetterWizardOpen()) letter = doc;
  if (!letter) throw std::runtime_error("finish letter: no letter is open");
  letter->TypeText(std::string(text));
  letter->FinishLetter();
}

void SessionRunner::SavePicture(const std::string& path) {
  if (!forms::SaveOpenWindowPicture(path)) throw std::runtime_error("picture: no window is open");
}

void SessionRunner::Play(const Script& script, const std::function<void(const ScriptStep&)>& announce) {
  SessionScript::CheckClock(script, win::Now());
  m_Script = &script;
  m_NextStep = 0;
  m_Announce = announce;
  m_FailedStep = nullptr;
  m_Failure = nullptr;
  // Each modal dialog is played by the steps that come while it is shown.
  auto& driver = forms::ModalDriver::Instance();
  driver.SetPlayer([this](forms::Form& dialog) { PlayWhile([&dialog] { return dialog.Visible(); }); });
  struct NoPlayer {
    ~NoPlayer() { forms::ModalDriver::Instance().SetPlayer(nullptr); }
  } noPlayer;
  PlayWhile([] { return true; });
  m_Script = nullptr;
  if (m_Failure) throw StepFailed(*m_FailedStep, m_Failure);
}

void SessionRunner::PlayWhile(const std::function<bool()>& shown) {
  while (!m_Failure && m_NextStep < m_Script->size() && shown()) {
    const ScriptStep& step = (*m_Script)[m_NextStep++];
    if (m_Announce) m_Announce(step);
    try {
      step.Run(*this);
    } catch (...) {
      // Only the first failure counts: the step that opened a failed step's
      // dialog may fail in its turn as the dialog is closed under it.
      if (!m_Failure) {
        m_Failure = std::current_exception();
        m_FailedStep = &step;
      }
    }
  }
}

void SessionRunner::ShowOptions() {
  RequireRunning("options");
  m_App->ShowOptionsDialog();
}

void SessionRunner::PressOptionsButton(std::string_view button) {
  auto dialog = m_App->OptionsDialogShown();
  if (!dialog) throw std::runtime_error("press: the Options dialog is not open");
  if (button == "ok") {
    dialog->SimulateOK();
  } else if (button == "cancel") {
    dialog->SimulateCancel();
  } else if (button == "apply") {
    if (!dialog->ApplyEnabled()) throw std::runtime_error("press: Apply is not enabled");
    dialog->SimulateApply();
  } else {
    throw std::runtime_error("press: \"" + std::string(button) + "\" is not ok, cancel or apply");
  }
}

template <class C>
C& SessionRunner::FacedControl(const char* step, std::string_view name) const {
  forms::Form* faced = forms::Form::ActiveForm();
  if (!faced) throw std::runtime_error(std::string(step) + ": no window is open");
  auto* control = dynamic_cast<C*>(faced->FindControl(name));
  if (!control)
    throw std::runtime_error(std::string(step) + ": \"" + faced->Caption() +
                             "\" has no such control: " + std::string(name));
  return *control;
}

void SessionRunner::Tick(std::string_view control, bool ticked) {
  auto& box = FacedControl<forms::CheckBox>("tick", control);
  if ((box.Value() == forms::vbChecked) != ticked && !box.SimulateClick())
    throw std::runtime_error("tick: " + std::string(control) + " cannot be reached");
}

void SessionRunner::Type(std::string_view control, std::string_view text) {
  auto& box = FacedControl<forms::TextBox>("type", control);
  box.SetSelStart(0);
  box.SetSelLength(static_cast<std::int32_t>(box.Text().size()));
  if (!box.SimulateTyping(std::string(text)))
    throw std::runtime_error("type: " + std::string(control) + " cannot be reached");
}

void SessionRunner::AnswerFolderPicker(std::string_view folder) {
  RequireRunning("pick");
  m_App->Session()->QueuePickedFolder(folder.empty() ? nullptr : FolderAt(folder));
}

void SessionRunner::Unload(std::string_view progId) {
  RequireRunning("unload");
  auto addins = m_App->COMAddIns();
  for (std::int32_t i = 1; i <= addins->Count(); ++i) {
    auto addin = addins->Item(i);
    if (addin->Connect() && (progId.empty() || com::IEquals(addin->ProgID(), progId))) {
      addin->SetConnect(false);
      return;
    }
  }
  throw std::runtime_error(progId.empty() ? std::string("unload: no add-in is connected")
                                          : "unload: " + std::string(progId) + " is not connected");
}

void SessionRunner::NoteAddressCaches() {
  const std::string when = "  as the client quit at " + win::Now().ToIso() + ":";
  // What the account notes never keeps the client from quitting.
  try {
    const auto addin = AddinObject();
    if (!addin) return;
    std::ostringstream out;
    const auto tracked = com::CallByName(addin, "TrackedContacts").AsObject();
    const std::int32_t count = tracked ? com::CallByName(tracked, "FolderCount").AsLong() : 0;
    out << when << (count == 0 ? " no folderset\n" : "\n");
    for (std::int32_t i = 1; i <= count; ++i) {
      const auto folder = com::CallByName(tracked, "Folders", {i}).AsObject();
      out << "    " << com::CallByName(folder, "Name").AsString() << ": ";
      if (com::CallByName(folder, "Cached").AsBool()) {
        const std::int32_t addresses = com::CallByName(folder, "CacheCount").AsLong();
        out << addresses << (addresses == 1 ? " address\n" : " addresses\n");
      } else {
        out << "not cached\n";
      }
    }
    m_AddressCaches += out.str();
  } catch (const std::exception& e) {
    m_AddressCaches += when + " not read: " + e.what() + "\n";
  }
}

void SessionRunner::Quit() {
  RequireRunning("quit");
  NoteAddressCaches();
  m_Quit = true;
  m_App->SimulateExit();
  RunUntilIdle();
}

std::vector<std::string> SessionRunner::ClientLibraries() const {
  std::vector<std::string> libraries;
  for (const auto& [progId, file] : m_Catalogue.Libraries)
    libraries.push_back(m_Catalogue.LibraryFor(progId));
  libraries.push_back(kQuillstandLibrary);
  libraries.push_back(kControlsLibrary);
  return libraries;
}

void SessionRunner::UnloadLibraries(const std::vector<std::string>& libraries) {
  // In order: the add-ins first, which may still hold objects of the
  // programs they created, then those programs.
  for (const auto& library : libraries) {
    std::string why;
    if (!ol::UnloadAddinLibrary(library, why) && why != "it is not loaded")
      throw std::runtime_error("the library " + library + " cannot be unloaded: " + why);
  }
}

void SessionRunner::Restart(const StartOptions& options) {
  RequireRunning("restart");
  Quit();
  std::ostringstream addins;
  PrintAddins(addins);
  m_EarlierAddins.push_back("\nAdd-ins until the restart at " + win::Now().ToIso() + ":" + addins.str());
  // A new process: the client's libraries are loaded afresh, nothing of
  // their module state lives on. The keep-alive companion is a program of
  // its own, which the client's restart leaves alone.
  m_App.reset();
  UnloadLibraries(ClientLibraries());
  m_App = ol::Application::Create(m_Store);
  m_Started = m_Quit = false;
  Start(options);
}

void SessionRunner::Finish() {
  if (Running()) Quit();
}

std::vector<ErrorLog::Record> SessionRunner::ErrorLogRecords() const {
  const std::string path = ErrorLog::DatabasePath();
  if (path.empty()) return {};
  return ErrorLog::ReadAfter(path, m_LogBaseline);
}

void SessionRunner::PrintAddins(std::ostream& out) const {
  auto addins = m_App->COMAddIns();
  out << (!m_Started             ? " none, the client did not start"
          : addins->Count() == 0 ? " none named by the load keys"
                                 : "")
      << "\n";
  for (std::int32_t i = 1; i <= addins->Count(); ++i) {
    auto a = addins->Item(i);
    out << "  " << a->ProgID() << " (" << a->Description() << "): ";
    if (!a->Failure().empty())
      out << "not connected: " << a->Failure() << "\n";
    else
      out << (a->Connect() ? "connected" : "connected, then let go") << "\n";
    for (const auto& e : a->Errors()) out << "    raised into the client: " << e << "\n";
  }
}

void SessionRunner::PrintAccount(std::ostream& out) const {
  out << "Session from " << m_SessionStart.ToIso() << " to " << win::Now().ToIso()
      << " (the sandbox's clock)\n";

  for (const auto& earlier : m_EarlierAddins) out << earlier;
  out << "\nAdd-ins:";
  PrintAddins(out);

  const auto& boxes = win::MessageBoxes::Instance().Shown();
  out << "\nMessage boxes:" << (boxes.empty() ? " none" : "") << "\n";
  for (const auto& b : boxes) {
    out << "  [" << b.title << "] ";
    PrintIndented(out, "  ", b.prompt);
    if (!b.checkCaption.empty())
      out << "    \"" << b.checkCaption << "\" " << (b.checked ? "ticked" : "not ticked") << "\n";
    out << "    " << HowClosed(b) << "\n";
  }

  std::string runs;
  if (com::IsClassRegistered(kKeepAliveRuns))
    runs = com::CallByName(com::CreateObject(kKeepAliveRuns), "Runs").AsString();
  out << "\nKeep-alive companion:" << (runs.empty() ? " did not run\n" : "\n");
  std::istringstream runLines(runs);
  for (std::string line; std::getline(runLines, line);) out << "  " << line << "\n";

  const auto& rows = forms::ListedRows::Instance().Rows();
  out << "\nListed rows (the task list's are \"Tasks\"):" << (rows.empty() ? " none" : "") << "\n";
  for (const auto& r : rows) out << "  " << (r.List.empty() ? "(a list)" : r.List) << ": " << r.Text << "\n";

  PrintFiledItems(out, *m_Store);
  PrintLetters(out, *m_Store);
  out << "\nAddress caches of the tracked folders:" << (m_AddressCaches.empty() ? " none noted\n" : "\n")
      << m_AddressCaches;

  out << "\nError log:";
  try {
    const std::string path = ErrorLog::DatabasePath();
    const auto records = ErrorLogRecords();
    if (records.empty()) out << " no records of this session";
    if (!path.empty())
      out << " (" << path << ")";
    else if (ErrorLog::Loaded())
      out << " (kept nowhere: no folder of the user's own can hold the error database)";
    out << "\n";
    for (const auto& r : records) {
      out << "  " << r.Kind << std::string(8 - r.Kind.size(), ' ');
      PrintIndented(out, "  ", r.Text);
    }
  } catch (const std::exception& e) {
    out << " " << e.what() << "\n";
  }
}

}  // namespace sandbox
