// The session runner's steps (SessionRunner.h), but for those of the
// session's life: what the mail server and the user do to the store's
// folders and items, to the client's windows and command bars, and to its
// Options dialog and the dialogs the add-in's page opens there.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/Grid.h"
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
#include "host/win/Files.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "sandbox/FolderPath.h"
#include "sandbox/MailboxSchema.h"
#include "sandbox/ScriptItem.h"
#include "sandbox/SessionRunner.h"
#include "sandbox/WholeFile.h"
#include "support/OutlookUtils.h"
#include "support/TextLog.h"

namespace sandbox {

// Splits at the first and the last backslash: the hive comes before the first, the key between
// them and the value name after the last. For example, "HKCU\Software\A\Name" gives hive "HKCU",
// key "Software\A" and name "Name". The hive is matched without regard to case, by its short or
// its long name.
SessionRunner::RegistryPath SessionRunner::ParseRegistryPath(std::string_view path) {
  const auto firstSlash = path.find('\\');
  const auto lastSlash = path.rfind('\\');
  // This refuses a path with no backslash and a path with only one backslash, which would have no
  // key. It also refuses a path that ends in a backslash, which would leave the value name empty.
  if (firstSlash == std::string_view::npos || lastSlash == firstSlash || lastSlash + 1 == path.size())
    throw std::runtime_error("\"" + std::string(path) + "\" is not a hive, a key and a value name");
  const std::string hive(path.substr(0, firstSlash));
  // The hive starts as 0 and is set below once its name is known. An unknown hive raises, so no
  // path with hive 0 is ever returned.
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

// The key is created first, and a nonzero result raises before any value is written. The value is
// then stored, and its result is checked only after the key is closed.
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
  // Only a variant that holds a 32-bit integer counts as a whole number. Every other kind is
  // written as text through AsString.
  if (std::holds_alternative<std::int32_t>(value.value())) {
    // The number goes out as four bytes, least significant first. For example, 258 gives 02 01 00
    // 00, and -1, cast to unsigned, gives FF FF FF FF.
    const auto v = static_cast<std::uint32_t>(value.AsLong());
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    rc = registry.SetValue(key, name, reg::REG_DWORD, bytes);
  } else {
    rc = registry.SetValue(key, name, reg::REG_SZ, value.AsString());
  }
  // The key is closed before the result is checked, so a failed SetValue still releases it.
  registry.CloseKey(key);
  if (rc != reg::ERROR_SUCCESS)
    throw std::runtime_error("the value " + name + " cannot be set (result " + std::to_string(rc) + ")");
}

// The flag is set before the throw, so StoppedAtTheLastDate still reports true after the step has
// failed and play has ended.
void SessionRunner::StopTheClock() {
  m_StoppedAtTheLastDate = true;
  throw std::runtime_error("the clock stopped at " + MailboxSchema::LastDate().ToIso() +
                           ", the last time a mailbox file can hold");
}

// The room is the steady time left, in microseconds, before the last mailbox date. It is clamped
// to 0 if the clock is already there. For example, with 2,500,000 µs of room, Wait(2.5) plays in
// full, while Wait(3) advances 2500 ms and then fails.
void SessionRunner::Wait(double seconds) {
  auto& loop = win::MessageLoop::Instance();
  const std::int64_t room = std::max<std::int64_t>(m_LastSteady - win::CurrentClock().SteadyMicros(), 0);
  // AdvanceBy takes milliseconds, so the seconds are scaled by 1000. The comparison with the room
  // is made in rounded microseconds.
  if (std::llround(seconds * 1e6) <= room) return loop.AdvanceBy(seconds * 1000.0);
  loop.AdvanceBy(static_cast<double>(room) / 1000.0);
  StopTheClock();
}

// The loop is handed the last steady count as its limit. When it does not come back idle, the
// cause decides the error.
void SessionRunner::RunUntilIdle() {
  auto& loop = win::MessageLoop::Instance();
  if (loop.RunUntilIdle(100000, m_LastSteady)) return;
  // If no posted event is pending and the next timer falls past the limit, the limit is what
  // stopped play, and the clock is stopped there. Anything else is reported as a timer that never
  // lets the loop go idle.
  if (const auto next = loop.NextDue(); loop.PendingEvents() == 0 && next && *next > m_LastSteady)
    StopTheClock();
  throw std::runtime_error("the session never became idle: a timer keeps running");
}

// The path is resolved in the runner's store, and the store's own text says why no folder matched.
// The found folder is handed out wrapped as the client's folder object.
std::shared_ptr<ol::MAPIFolder> SessionRunner::FolderAt(std::string_view path) const {
  const auto found = FolderPath::Find(*m_Store, path);
  if (!found) throw std::runtime_error(FolderPath::NotFound(*m_Store, path));
  return m_App->WrapFolder(found);
}

// The first message in the folder's order whose subject is exactly equal (case counts) is the one
// taken. Contacts are not matched by full name here.
std::shared_ptr<ol::Item> SessionRunner::ItemAt(std::string_view folder, std::string_view subject) const {
  for (const auto& m : FolderAt(folder)->HeldFolder()->Messages())
    if (m->Subject() == subject) return m_App->Wrap(m);
  throw std::runtime_error("there is no item \"" + std::string(subject) + "\" in " + std::string(folder));
}

// The item text is read before anything is created, so bad JSON fails the step without touching
// the store. Creating the message and saving it both run as the mail server's, so armed faults do
// not fail the delivery.
void SessionRunner::Deliver(std::string_view folder, std::string_view itemJson) {
  const auto item = ScriptItem::Read(itemJson);
  auto target = FolderAt(folder)->HeldFolder();
  std::shared_ptr<mapi::Message> arrived;
  ByTheMailServer(nullptr, [&] { arrived = target->CreateMessage(item.Message->MessageClass()); });
  // A store that hands back no message is raised as a COM error. Without this check, the copy
  // below would have no target.
  if (!arrived) com::Raise(com::errObjectNotSet, "sandbox", "The store refused a new item.");
  // The creation time the item states is kept; the save gives it one otherwise.
  item.Message->CopyContentTo(*arrived, true, {mapi::PR_LAST_MODIFICATION_TIME});
  // It was received: no draft, whatever a new item starts as, unless it says otherwise.
  if (!item.Message->HasProp(mapi::PR_MESSAGE_FLAGS))
    arrived->SetProp(mapi::PR_MESSAGE_FLAGS,
                     arrived->Prop(mapi::PR_MESSAGE_FLAGS).AsLong() & ~mapi::MSGFLAG_UNSENT);
  // A delivery time stated by the item was copied above and is kept. Otherwise the item arrives at
  // the virtual clock's now.
  if (!arrived->HasProp(mapi::PR_MESSAGE_DELIVERY_TIME))
    arrived->SetProp(mapi::PR_MESSAGE_DELIVERY_TIME, win::Now());
  // The folder's events fire inside the save: what the add-in does there is the client's.
  ByTheMailServer(arrived.get(), [&] { arrived->Save(); });
}

// The creation and modification times are left out of the copy, so the new mail keeps its own.
// Send then goes through the client's path, where the add-in's handlers may cancel it.
void SessionRunner::Send(std::string_view itemJson) {
  RequireTheClient("send mail");
  const auto item = ScriptItem::Read(itemJson);
  auto mail = m_App->CreateItem(ol::olMailItem);
  item.Message->CopyContentTo(*mail->HeldMessage(), true,
                              {mapi::PR_CREATION_TIME, mapi::PR_LAST_MODIFICATION_TIME});
  mail->Send();
}

// The fields are parsed before the item is looked up, so bad JSON fails first. All of them are set
// before the single Save.
void SessionRunner::Change(std::string_view folder, std::string_view subject, std::string_view fieldsJson) {
  RequireTheClient("change an item");
  const auto fields = ScriptItem::ReadFields(fieldsJson);
  auto item = ItemAt(folder, subject);
  for (const auto& [field, value] : fields) item->SetField(field->Name, value);
  item->Save();
}

// Every message of the folder is wrapped and tested. A contact whose subject and full name both
// match is pushed once, and an empty result is left to the caller to refuse.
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

// Why the user's delete of what `folder` holds goes for good, as the
// client's Delete decides for an item; empty when it goes to its store's
// Deleted Items.
std::string ItemGoesForGood(const mapi::Folder& folder, bool forGood) {
  // With no store or no Deleted Items, any delete goes for good. It also goes for good from
  // Deleted Items itself. Otherwise it goes for good only when asked; the empty result means it
  // goes to Deleted Items.
  const auto store = folder.GetStore();
  const auto deleted = store ? store->DefaultFolder(mapi::olFolderDeletedItems) : nullptr;
  if (!deleted) return "its store has no Deleted Items";
  if (deleted.get() == &folder) return "it was in Deleted Items";
  return forGood ? "as asked" : "";
}

}  // namespace

// The reason is worked out while the message is still in its folder, before the delete moves or
// removes it. When forGood is false but the store has no Deleted Items, the client's Delete runs
// and the account still records the reason.
void SessionRunner::DeleteAsTheUser(ol::Item& item, const std::string& what, std::string_view folder,
                                    bool forGood) {
  const auto held = com::Required(item.HeldMessage());
  const std::string why = ItemGoesForGood(*com::Required(held->Parent()), forGood);
  // The client's Delete takes an item to Deleted Items, or out of the
  // store as the user's delete for good does.
  if (forGood)
    held->Delete();
  else
    item.Delete();
  if (!why.empty()) m_DeletedForGood.push_back(what + " from " + std::string(folder) + ": " + why);
}

// The first item with that subject is deleted, as ItemAt finds it.
void SessionRunner::DeleteItem(std::string_view folder, std::string_view subject, bool forGood) {
  RequireTheClient("delete an item");
  DeleteAsTheUser(*ItemAt(folder, subject), "item \"" + std::string(subject) + "\"", folder, forGood);
}

// Of the items named, only a contact whose full name matches is taken. An item matched only by its
// subject is passed over, and so is a contact matched that way.
void SessionRunner::DeleteContact(std::string_view folder, std::string_view name, bool forGood) {
  RequireTheClient("delete a contact");
  for (const auto& item : ItemsNamed(folder, name))
    if (auto contact = std::dynamic_pointer_cast<ol::ContactItem>(item);
        contact && contact->FullName() == name) {
      DeleteAsTheUser(*contact, "contact \"" + std::string(name) + "\"", folder, forGood);
      return;
    }
  throw std::runtime_error("there is no contact \"" + std::string(name) + "\" in " + std::string(folder));
}

// A folder that holds a default folder at any depth is refused before anything is deleted. A
// default folder itself skips that walk, because isDefault empties it, and is left to the client's
// Delete to refuse.
void SessionRunner::DeleteFolder(std::string_view folder, bool forGood) {
  RequireTheClient("delete a folder");
  auto deleted = FolderAt(folder);
  // The client refuses a default folder itself (below); one inside would go with it.
  const auto held = deleted->HeldFolder();
  const auto store = held->GetStore();
  if (store) {
    const auto& defaults = store->DefaultFolders();
    const bool isDefault = std::any_of(defaults.begin(), defaults.end(),
                                       [&](const auto& entry) { return entry.second.lock() == held; });
    for (const auto& [number, weak] : defaults) {
      const auto inside = weak.lock();
      for (auto f = inside && !isDefault ? inside->Parent() : nullptr; f; f = f->Parent())
        if (f == held)
          throw std::runtime_error(std::string(folder) + " holds the default folder " + inside->Name() +
                                   ", which cannot be deleted");
    }
  }
  // After the first delete, a folder marked deleted went straight out of the store. A folder not
  // marked deleted now sits in Deleted Items.
  deleted->Delete();
  std::string why;
  if (held->IsDeleted())
    why = store && store->DefaultFolder(mapi::olFolderDeletedItems) ? "it was in Deleted Items"
                                                                    : "its store has no Deleted Items";
  // From Deleted Items, where the first delete took it, unless it was there already.
  if (forGood && why.empty()) {
    // For example, deleting Inbox\Sub for good moves it to Deleted Items first, then removes it
    // from there, and the account records "as asked".
    deleted->Delete();
    why = "as asked";
  }
  if (!why.empty())
    m_DeletedForGood.push_back("folder " + std::string(folder) + ", with all it held: " + why);
}

// The item moves from the first subject match in the source folder. Both folders are resolved by
// path in the runner's store.
void SessionRunner::MoveItem(std::string_view folder, std::string_view subject, std::string_view to) {
  RequireTheClient("move an item");
  ItemAt(folder, subject)->Move(FolderAt(to));
}

void SessionRunner::Open(std::string_view folder, std::string_view subject) {
  RequireTheClient("open an item");
  ItemAt(folder, subject)->Display();
}

// Fields are applied only when saving, so fields given with save false are ignored. They are set
// on the inspector's current item before Close saves it.
void SessionRunner::CloseInspector(bool save, std::string_view fieldsJson) {
  RequireTheClient("close an inspector");
  auto inspector = m_App->ActiveInspector();
  if (!inspector) throw std::runtime_error("no inspector is open");
  if (save && !fieldsJson.empty())
    for (const auto& [field, value] : ScriptItem::ReadFields(fieldsJson))
      com::Required(inspector->CurrentItem())->SetField(field->Name, value);
  inspector->Close(save ? ol::olSave : ol::olDiscard);
}

// Explorers are numbered from 1. With none active, the first one is closed.
void SessionRunner::CloseExplorer() {
  RequireTheClient("close an explorer");
  auto explorer = m_App->ActiveExplorer();
  if (!explorer && m_App->Explorers()->Count() > 0) explorer = m_App->Explorers()->Item(1);
  if (!explorer) throw std::runtime_error("no explorer is open");
  explorer->Close();
}

// A form in front takes the step over before RequireTheClient, which would refuse while a dialog
// is shown. In that case the folder argument names the control.
void SessionRunner::Select(std::string_view folder, const std::vector<std::string>& names) {
  if (forms::Form::ActiveForm()) {
    if (names.size() != 1) throw std::runtime_error("in a form it takes a control and one text");
    SelectInForm(folder, names[0]);
    return;
  }
  RequireTheClient("select items");
  auto shown = FolderAt(folder);
  std::vector<std::shared_ptr<ol::Item>> selection;
  // Every name is resolved before the explorer is touched, so a missing name fails the step with
  // the selection unchanged.
  for (const auto& name : names) {
    const auto named = ItemsNamed(folder, name);
    if (named.empty())
      throw std::runtime_error("there is no item \"" + name + "\" in " + std::string(folder));
    selection.insert(selection.end(), named.begin(), named.end());
  }
  auto explorer = m_App->ActiveExplorer();
  if (!explorer && m_App->Explorers()->Count() > 0) explorer = m_App->Explorers()->Item(1);
  if (!explorer) throw std::runtime_error("no explorer is open");
  // The folder is switched only when its entry ID differs, so selecting in the shown folder does
  // not switch it again.
  if (explorer->CurrentFolder()->EntryID() != shown->EntryID()) explorer->SetCurrentFolder(shown);
  explorer->SetSelection(std::move(selection));
  explorer->Display();
}

// The caller guarantees a form in front. A control that is neither a grid nor a tree view, or that
// is not there, falls through to the last error.
void SessionRunner::SelectInForm(std::string_view control, std::string_view text) {
  forms::Form* faced = forms::Form::ActiveForm();
  forms::Control* found = faced->FindControl(control);
  const std::string what(control);
  if (auto* grid = dynamic_cast<forms::Grid*>(found)) {
    // Rows are searched from the first non-fixed row, row by row and every column. The first cell
    // whose text matches wins.
    for (std::int32_t row = grid->FixedRows(); row < grid->Rows(); ++row)
      for (std::int32_t col = 0; col < grid->Cols(); ++col) {
        if (grid->TextMatrix(row, col) != text) continue;
        // A match in a fixed column clicks the row's first non-fixed cell. For example, with
        // FixedCols 1, a match in column 0 clicks column 1.
        if (!grid->SimulateClick(row, std::max(col, grid->FixedCols())))
          throw std::runtime_error(what + " cannot be reached");
        return;
      }
    throw std::runtime_error(what + " has no row \"" + std::string(text) + "\"");
  }
  if (auto* tree = dynamic_cast<forms::TreeView*>(found)) {
    forms::Node* node = nullptr;
    for (const auto& name : FolderPath::Names(text)) {
      // A node that is not yet expanded is expanded before its children are searched, as the user
      // would. A node already open is not expanded again.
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
  throw std::runtime_error("\"" + faced->Caption() + "\" has no grid or tree view " + std::string(control));
}

// With a form in front, an option button of that name is clicked. Otherwise it must be a command
// button, and FacedControl raises with the form's caption.
void SessionRunner::Click(std::string_view name) {
  if (forms::Form::ActiveForm()) {
    // A command button or an option button: the user clicks either.
    auto* option = dynamic_cast<forms::OptionButton*>(forms::Form::ActiveForm()->FindControl(name));
    if (!(option ? option->SimulateClick() : FacedControl<forms::CommandButton>(name).SimulateClick()))
      throw std::runtime_error(std::string(name) + " cannot be reached");
    return;
  }
  const std::string_view tag = name;
  RequireTheClient("take a command-bar button");
  const auto window = m_App->ActiveWindow();
  std::shared_ptr<office::CommandBars> bars;
  // Only an explorer or an inspector as the active window has command bars to search.
  if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window)) bars = explorer->CommandBars();
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) bars = inspector->CommandBars();
  if (!bars) throw std::runtime_error("no window is open");
  office::ControlCriteria byTag;
  byTag.Tag = std::string(tag);
  auto found = bars->FindControls(byTag);
  if (!found || found->Count() == 0)
    throw std::runtime_error("the active window has no button " + std::string(tag));
  // The first control with the tag is taken. Both it and the bar holding it must be visible.
  auto button = found->Item(1);
  if (!button->Visible() || !button->Parent()->Visible())
    throw std::runtime_error("the button " + std::string(tag) + " is not shown");
  button->Execute();
}

namespace {

// The add-in's options page is not part of the sandbox. This page takes its
// place in the client's Options dialog for one opening: it is handed the
// add-in's application object, as the page is.
class ApplyingPage : public com::Object {
 public:
  // The page keeps a reference to the caller's pointer, so that pointer must outlive every page
  // made from it. AddinObject's local pointer does, because the dialog is closed before it
  // returns.
  explicit ApplyingPage(com::ObjectPtr& addin) : m_Addin(addin) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // Only Initialize with one argument is caught, and that argument is the add-in's object. Every
    // other call goes to the base object.
    if (!com::IEquals(name, "Initialize") || args.size() != 1) return com::Object::Invoke(name, args);
    m_Addin = args[0].AsObject();
    return {};
  }

 private:
  com::ObjectPtr& m_Addin;
};

// This is the class name that AddinObject registers the applying page under, in place of the one
// installed.
const char kOptionsPage[] = "Parleyview.OutlookPropertiesPage";

}  // namespace

// The existing registration is saved, replaced and put back on both paths, before the local
// pointer the factory captured goes out of scope. If no page is ever initialized, the result is
// null.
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
    // The dialog is cancelled, so opening it to reach the add-in applies nothing.
    if (auto dialog = m_App->OptionsDialogShown()) dialog->SimulateCancel();
  } catch (...) {
    reinstall();
    throw;
  }
  reinstall();
  return addin;
}

// A new settings object reads the registry as it stands now, told which client version it runs in,
// and is then handed to the add-in.
void SessionRunner::ApplySettings() {
  RequireTheClient("apply settings");
  const auto addin = AddinObject();
  if (!addin) throw std::runtime_error("no add-in has a page in the Options dialog");
  auto settings = com::CreateObject("Parleyhold.RegSettings");
  com::CallByName(settings, "Read",
                  {false, OutlookUtils::IsOutlook9(*m_App), OutlookUtils::IsOutlook12OrHigher(*m_App)});
  com::CallByName(addin, "RegSettings", {settings});
}

void SessionRunner::AnswerNextMessageBox(std::int32_t answer, bool tickCheckBox) {
  // Given by the step being played, which a refusal fails.
  const std::int32_t line = m_Script && m_NextStep > 0 ? (*m_Script)[m_NextStep - 1].Line : 0;
  win::MessageBoxes::Instance().QueueAnswer(answer, tickCheckBox, line);
}

void SessionRunner::FaceNextBox() {
  win::MessageBoxes::Instance().FaceNextDialog();
}

void SessionRunner::SetLanguage(std::int32_t lcid) {
  win::SetUserLanguage(lcid);
}

// Every document of every running word processor is scanned, from index 1. The last one found with
// its letter wizard open is taken.
void SessionRunner::FinishLetter(std::string_view text) {
  std::shared_ptr<word::Document> letter;
  for (const auto& app : word::Application::Running())
    for (std::int32_t i = 1; i <= app->Documents()->Count(); ++i)
      if (auto doc = app->Documents()->Item(i); doc->LetterWizardOpen()) letter = doc;
  if (!letter) throw std::runtime_error("no letter is open");
  letter->TypeText(std::string(text));
  letter->FinishLetter();
}

// Every log file is collected first: the text log and each file of both error databases.
void SessionRunner::SavePicture(const std::string& path) {
  // Replacing one would cut the error-log server off from the file it
  // writes: the records after it would be lost, or refused; and the server
  // removes the journal beside its database once a record is in. The
  // default folder's database keeps the records of every session, wherever
  // this one logs now.
  std::vector<std::pair<const char*, std::string>> logFiles = {{"the text log", TextLog::Path()}};
  for (const auto& database : {ErrorLog::DatabasePath(), ErrorLog::DatabaseIn("")})
    for (auto& file : ErrorLog::FilesOf(database))
      logFiles.emplace_back("the error database", std::move(file));
  // Empty paths are skipped. SameFile compares the files themselves, so another spelling of a log
  // file's path is still refused.
  for (const auto& [what, file] : logFiles)
    if (!file.empty() && win::SameFile(path, file))
      throw std::runtime_error(path + " would be written over " + what + " " + file);
  const auto drawn = forms::DrawOpenWindow();
  if (!drawn) throw std::runtime_error("no window is open");
  WholeFile::Write(path, drawn->Png());
}

void SessionRunner::ShowOptions() {
  RequireTheClient("open its Options dialog");
  m_App->ShowOptionsDialog();
}

// Only a dialog of the Options page blocks this step, because false leaves the Options dialog
// itself out of the check. Apply is refused while it is disabled.
void SessionRunner::PressOptionsButton(std::string_view button) {
  auto dialog = m_App->OptionsDialogShown();
  if (!dialog) throw std::runtime_error("the Options dialog is not open");
  // A dialog of the Options dialog's page waits for its user in front of it.
  RequireNothingInFront("take the Options dialog's buttons", false);
  if (button == "ok") {
    dialog->SimulateOK();
  } else if (button == "cancel") {
    dialog->SimulateCancel();
  } else if (button == "apply") {
    if (!dialog->ApplyEnabled()) throw std::runtime_error("Apply is not enabled");
    dialog->SimulateApply();
  } else {
    throw std::runtime_error("\"" + std::string(button) + "\" is not ok, cancel or apply");
  }
}

template <class C>
C& SessionRunner::FacedControl(std::string_view name) const {
  forms::Form* faced = forms::Form::ActiveForm();
  if (!faced) throw std::runtime_error("no window is open");
  // A control of another kind under that name gives the same "no such control" error as a missing
  // one.
  auto* control = dynamic_cast<C*>(faced->FindControl(name));
  if (!control)
    throw std::runtime_error("\"" + faced->Caption() + "\" has no such control: " + std::string(name));
  return *control;
}

void SessionRunner::Tick(std::string_view control, bool ticked) {
  auto& box = FacedControl<forms::CheckBox>(control);
  // The box is clicked only when its state differs. Ticking a box already ticked does nothing and
  // fires no click.
  if ((box.Value() == forms::vbChecked) != ticked && !box.SimulateClick())
    throw std::runtime_error(std::string(control) + " cannot be reached");
}

void SessionRunner::Type(std::string_view control, std::string_view text) {
  auto& box = FacedControl<forms::TextBox>(control);
  // The whole text is selected first, so the typed text replaces it rather than being inserted.
  box.SetSelStart(0);
  box.SetSelLength(static_cast<std::int32_t>(box.Text().size()));
  if (!box.SimulateTyping(std::string(text)))
    throw std::runtime_error(std::string(control) + " cannot be reached");
}

void SessionRunner::AnswerFolderPicker(std::string_view folder) {
  // This needs only a running client, not an empty front, so the answer can be queued while a
  // dialog is shown. The folder is resolved now, so a wrong path fails this step.
  RequireRunning();
  m_App->Session()->QueuePickedFolder(folder.empty() ? nullptr : FolderAt(folder));
}

void SessionRunner::Unload(std::string_view progId) {
  RequireTheClient("unload an add-in");
  auto addins = m_App->COMAddIns();
  // Add-ins are numbered from 1, and ProgIDs are compared without regard to case. Only the first
  // connected add-in that matches is disconnected.
  for (std::int32_t i = 1; i <= addins->Count(); ++i) {
    auto addin = addins->Item(i);
    if (addin->Connect() && (progId.empty() || com::IEquals(addin->ProgID(), progId))) {
      addin->SetConnect(false);
      return;
    }
  }
  throw std::runtime_error(progId.empty() ? std::string("no add-in is connected")
                                          : std::string(progId) + " is not connected");
}

}  // namespace sandbox
