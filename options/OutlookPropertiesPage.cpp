#include "options/OutlookPropertiesPage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/forms/Screen.h"
#include "host/win/MessageBox.h"
#include "host/win/Shell.h"
#include "options/FoldersetTable.h"
#include "options/Handlers.h"
#include "options/frmAbout.h"
#include "options/frmAdvanced.h"
#include "options/frmEditFolderset.h"
#include "options/frmTrackingOptions.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace options {

namespace {

constexpr char kModule[] = "OutlookPropertiesPage";
constexpr char kProgID[] = "Parleyview.OutlookPropertiesPage";
constexpr char kClassID[] = "{6C170E5D-2191-46D4-BE28-CB231BD41B5E}";
constexpr char kHelpFile[] = "PLH3.chm";

std::string Res(std::int32_t id) {
  return modResourceAccess::GetResString(id);
}

// The footer for the fresh settings' state; 0 for none.
std::int32_t FooterString(bool Enterprise, bool WriteAccess, bool MultiUser) {
  if (Enterprise) return WriteAccess ? 2017 : 2018;
  if (!WriteAccess) return 2020;
  return MultiUser ? 2019 : 0;
}

// The shell's failure code as text; empty for success.
std::string ShellErrorText(std::intptr_t Code) {
  struct Known {
    std::intptr_t code;
    const char* text;
  };
  static constexpr Known kTexts[] = {
      {0, "System out of memory, executable file corrupt, or relocations invalid"},
      {2, "File not found"},
      {3, "Path not found"},
      {5,
       "Access denied (attempt was made to dynamically link to a task, or there was a sharing or "
       "network-protection error)"},
      {6, "Library required separate data segments for each task"},
      {8, "Out of memory"},
      {10, "Windows version incorrect"},
      {11,
       "Executable file invalid (either it is not a Windows application, or there is an error in the .exe "
       "image)"},
      {12, "Application is designed for a different operating system"},
      {13, "Application is designed for MS-DOS 4.0"},
      {14, "Type of executable file is unknown"},
      {15, "Attempt made to load a real-mode application (developed for an earlier version of Windows)"},
      {16,
       "Attempt made to load a second instance of an executable file containing multiple data segments that "
       "are not marked read-only"},
      {19,
       "Attempt made to load a compressed executable file (the file must be decompressed before it can be "
       "loaded)"},
      {20, "One of the DLLs required to run this application is corrupt"},
      {21, "Application requires Microsoft Windows 32-bit extensions"},
      {26, "A sharing violation occurred"},
      {27, "Incomplete or invalid file association"},
      {28, "DDE Time out"},
      {29, "DDE transaction failed"},
      {30, "DDE busy"},
      {31, "No association for file extension"},
      {32, "DLL not found"},
  };
  if (Code > 32) return {};
  for (const auto& k : kTexts)
    if (k.code == Code) return k.text;
  return "Unknown error";
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

OutlookPropertiesPage::OutlookPropertiesPage(forms::Container& Parent, std::string Name)
    : UserControl(Parent, std::move(Name)) {
  // As designed: 6180 by 5370 twips.
  Move(0, 0, 412, 358);
  opsTrackedContacts.Move(4, 4, 404, 55);
  lblTrackedContacts.Move(44, 22, 364, 28);
  lblTrackedContacts.SetWordWrap(true);
  gd.Move(44, 52, 364, 96);
  gd.SetFixedCols(0);
  gd.SetCol(0);
  cmdRemove.Move(173, 152, 75, 23);
  cmdChange.Move(253, 152, 75, 23);
  cmdAdd.Move(333, 152, 75, 23);
  opsTrackingOptions.Move(4, 182, 404, 55);
  lblTrackingOptions.Move(44, 200, 280, 28);
  lblTrackingOptions.SetWordWrap(true);
  cmdTracking.Move(333, 204, 75, 23);
  opsOther.Move(4, 238, 404, 55);
  cmdAdvanced.Move(44, 258, 140, 23);
  cmdAbout.Move(190, 258, 110, 23);
  cmdRestoreDialogs.Move(44, 286, 140, 23);
  cmdHelp.Move(318, 258, 90, 51);
  lblFooter.Move(4, 326, 404, 22);
  lblFooter.SetBackColor(forms::vbInfoBackground);
  lblFooter.SetForeColor(forms::vbInfoText);
  lblFooter.SetBackStyle(1);
  lblFooter.SetBorderStyle(1);
  lblFooter.SetAlignment(forms::vbCenter);
  lblFooter.SetVisible(false);
  cmdIDEApply.Move(4, 326, 75, 23);
  cmdIDEApply.SetVisible(false);
  SetCanGetFocus(false);

  // The buttons whose work can fail log and show their errors with the
  // page's trail: left to the click, an error would be dropped unrecorded.
  // Help only logs: a missing help file is no news to show. Add, the
  // development Apply and the grid's handlers deal with their own errors.
  Handlers buttons(kModule, m_Sinks);
  const auto shown = [&](forms::CommandButton& button, const char* procedure,
                         void (OutlookPropertiesPage::*handler)()) {
    buttons.LoggedAndShown(button.Click, procedure, [this, handler] { (this->*handler)(); });
  };
  shown(cmdAbout, "cmdAbout_Click", &OutlookPropertiesPage::cmdAbout_Click);
  shown(cmdAdvanced, "cmdAdvanced_Click", &OutlookPropertiesPage::cmdAdvanced_Click);
  shown(cmdRestoreDialogs, "cmdRestoreDialogs_Click", &OutlookPropertiesPage::cmdRestoreDialogs_Click);
  shown(cmdTracking, "cmdTracking_Click", &OutlookPropertiesPage::cmdTracking_Click);
  shown(cmdChange, "cmdChange_Click", &OutlookPropertiesPage::cmdChange_Click);
  shown(cmdRemove, "cmdRemove_Click", &OutlookPropertiesPage::cmdRemove_Click);
  buttons.Logged(cmdHelp.Click, "cmdHelp_Click", [this] { cmdHelp_Click(); });

  const auto on = [this](com::Event<>& e, void (OutlookPropertiesPage::*handler)()) {
    m_Sinks.push_back(e.Subscribe([this, handler] { (this->*handler)(); }));
  };
  on(cmdIDEApply.Click, &OutlookPropertiesPage::cmdIDEApply_Click);
  on(cmdAdd.Click, &OutlookPropertiesPage::cmdAdd_Click);
  on(gd.RowColChange, &OutlookPropertiesPage::gd_RowColChange);
  on(gd.SelChange, &OutlookPropertiesPage::gd_SelChange);
  on(gd.GotFocus, &OutlookPropertiesPage::gd_GotFocus);
  on(gd.LostFocus, &OutlookPropertiesPage::gd_LostFocus);
  on(gd.DblClick, &OutlookPropertiesPage::gd_DblClick);
}

void OutlookPropertiesPage::UserControl_Initialize() {
  opsTrackedContacts.SetCaption(Res(2000));
  opsTrackedContacts.SetPicture(modResourceAccess::LoadResIcon(2008));
  lblTrackedContacts.SetCaption(Res(2009));
  cmdRemove.SetCaption(Res(515));
  cmdChange.SetCaption(Res(514));
  cmdAdd.SetCaption(Res(513));
  opsTrackingOptions.SetCaption(Res(2300));
  opsTrackingOptions.SetPicture(modResourceAccess::LoadResIcon(2302));
  lblTrackingOptions.SetCaption(Res(2010));
  cmdTracking.SetCaption(Res(516));
  opsOther.SetCaption(Res(517));
  opsOther.SetPicture(modResourceAccess::LoadResIcon(2011));
  cmdAdvanced.SetCaption(Res(518));
  cmdAbout.SetCaption(Res(2013));
  cmdRestoreDialogs.SetCaption(Res(2014));
  cmdHelp.SetCaption(Res(2015));
  cmdHelp.SetPicture(modResourceAccess::LoadResIcon(2016));
  cmdHelp.SetToolTipText("Help");
  cmdIDEApply.SetCaption("IDE_Apply");
}

// ---------------------------------------------------------------------------
// Binding

void OutlookPropertiesPage::PauseJobQueue(const com::ObjectPtr& AddinApp, bool State) {
  com::CallByName(AddinApp, "PauseJobQueue", {State});
}

com::ObjectPtr OutlookPropertiesPage::Utils() const {
  return com::Required(com::CallByName(m_Addin, "Utils").AsObject());
}

void OutlookPropertiesPage::Initialize(const com::ObjectPtr& AddinApp, bool Reinitialize) {
  if (!Reinitialize) PauseJobQueue(AddinApp, true);
  try {
    SetEnabled(false);
    if (!Reinitialize) m_Addin = AddinApp;
    Settings fresh = Settings::New();
    auto utils = Utils();
    fresh.Read(com::CallByName(utils, "Outlook9").AsBool(),
               com::CallByName(utils, "Outlook12OrHigher").AsBool());
    m_RegSettings = fresh;
    FillGrid();
    // Both are decided afresh on every binding: an Apply that moved the
    // settings (to all users, say) shows where the next change goes.
    const bool readOnly = !m_RegSettings.HasWriteAccess();
    ShowReadOnlyState(readOnly);
    ShowFooter(readOnly);
    cmdIDEApply.SetVisible(modUtils::InIDE());
    SetEnabled(true);
  } catch (...) {
    // The add-in drops a page that fails here; its queue must not stay
    // paused for the rest of the session.
    if (!Reinitialize) IgnoreErrors([&] { PauseJobQueue(AddinApp, false); });
    throw;
  }
}

void OutlookPropertiesPage::ShowReadOnlyState(bool ReadOnly) {
  cmdRemove.SetEnabled(!ReadOnly);
  cmdAdd.SetEnabled(!ReadOnly);
  cmdChange.SetCaption(Res(ReadOnly ? 520 : 514));
  cmdTracking.SetCaption(Res(ReadOnly ? 520 : 516));
  // The grid's own rule for Remove (a folderset row, write access) holds too.
  gd_RowColChange();
}

void OutlookPropertiesPage::ShowFooter(bool ReadOnly) {
  const std::int32_t id =
      FooterString(m_RegSettings.Bool("UsingEnterpriseSettings"), !ReadOnly, m_RegSettings.Bool("MultiUser"));
  lblFooter.SetCaption(id ? Res(id) : std::string());
  lblFooter.SetVisible(id != 0);
}

void OutlookPropertiesPage::GetPageInfo(std::string& /*HelpFile*/, std::int32_t& /*HelpContext*/) const {
  // The page has no help of its own for the client.
}

std::string OutlookPropertiesPage::Name() const {
  return Res(2);
}

void OutlookPropertiesPage::PropertyPage_Apply() {
  if (!Enabled() || !m_Dirty) return;
  LogsAndShows(kModule, "PropertyPage_Apply", [&] {
    // Each step runs whatever failed before it: a refused write of the
    // settings must not cost the scan the user asked for. The first failure
    // is the one shown.
    std::exception_ptr failed;
    const auto step = [&](const std::function<void()>& statement) {
      try {
        statement();
      } catch (...) {
        if (!failed) failed = std::current_exception();
      }
    };
    // Also on a read-only page: its dialogs leave every shared setting as it
    // was read and change only what is the user's own (the logging settings,
    // the choice of the enterprise file), which the add-in saves where it
    // can.
    step([&] { com::CallByName(m_Addin, "RegSettings", {com::Variant(m_RegSettings.Object())}); });
    step([&] {
      if (!m_SearchAllOnClose) return;
      auto monitoring = com::Required(com::CallByName(m_Addin, "Monitoring").AsObject());
      com::CallByName(monitoring, "ScanAll", {m_SearchAll_StopWhenFound});
      m_SearchAllOnClose = false;
    });
    // The copy handed over is the add-in's live settings now, whether or not
    // it took them: the page never edits it again, but binds to a fresh one,
    // with nothing left to apply. A refusal is thus reported once, not again
    // by the dialog's OK.
    m_RegSettings = Settings();
    m_Dirty = false;
    if (failed) {
      // The failure shown is the one that stopped Apply; one of binding
      // again is logged on its own.
      Logs(kModule, "PropertyPage_Apply", [&] { Initialize(nullptr, true); });
      std::rethrow_exception(failed);
    }
    Initialize(nullptr, true);
  });
}

void OutlookPropertiesPage::SetDirty() {
  m_Dirty = true;
  IgnoreErrors([&] {
    if (m_Site) m_Site->OnStatusChange();
  });
  IgnoreErrors([&] {
    if (modUtils::InIDE()) cmdIDEApply.SetEnabled(true);
  });
}

void OutlookPropertiesPage::UserControl_Hide() {
  IgnoreErrors([&] { Unbind(); });
  IgnoreErrors([&] { SetEnabled(false); });
}

void OutlookPropertiesPage::Unbind() {
  IgnoreErrors([&] {
    if (m_Addin) PauseJobQueue(m_Addin, false);
  });
  m_Addin = nullptr;
  m_RegSettings = Settings();
}

void OutlookPropertiesPage::UserControl_KeyDown(std::int16_t* KeyCode, std::int16_t /*Shift*/) {
  if (KeyCode && *KeyCode == forms::vbKeyF5) RefreshAll();
}

void OutlookPropertiesPage::RefreshAll() {
  IgnoreErrors([&] { Refresh(); });
  for (forms::Control* c : Controls())
    if (auto* drawn = dynamic_cast<forms::UserControl*>(c)) IgnoreErrors([&] { drawn->Refresh(); });
}

// ---------------------------------------------------------------------------
// The buttons

void OutlookPropertiesPage::cmdTracking_Click() {
  auto dialog = std::make_shared<frmTrackingOptions>();
  dialog->Initialize(m_Addin, m_RegSettings, *this);
  dialog->Show(forms::vbModal);
  IgnoreErrors([&] { dialog->Unload(); });
  // Whichever button closed it: it may have asked for a scan on Apply.
  SetDirty();
}

void OutlookPropertiesPage::cmdAdvanced_Click() {
  // Its OK marks the page changed itself; Cancel leaves it as it was.
  auto dialog = std::make_shared<frmAdvanced>();
  dialog->Initialize(m_Addin, m_RegSettings, *this);
  dialog->Show(forms::vbModal);
  IgnoreErrors([&] { dialog->Unload(); });
}

void OutlookPropertiesPage::cmdAbout_Click() {
  auto about = std::make_shared<frmAbout>();
  about->SetAppVersion(com::CallByName(Utils(), "Version").AsString());
  about->Initialize(m_RegSettings);
  about->Show(forms::vbModal, &ParentForm());
  about->Unload();
}

void OutlookPropertiesPage::cmdRestoreDialogs_Click() {
  if (win::MsgBox(Res(2006), win::vbOKCancel, Res(2)) == win::vbOK)
    com::CallByName(m_RegSettings.Object(), "DialogSuppressReset");
}

std::string OutlookPropertiesPage::HelpFilePath() const {
  // Beside the add-in's library.
  const auto app = com::Required(com::CallByName(Utils(), "VBAppObject").AsObject());
  return com::CallByName(app, "Path").AsString() + "/" + kHelpFile;
}

void OutlookPropertiesPage::cmdHelp_Click() {
  OpenDocument(HelpFilePath());
}

void OutlookPropertiesPage::OpenDocument(const std::string& Path) {
  const std::intptr_t result =
      win::ShellExecute(win::GetDesktopWindow(), "Open", Path, "", "C:\\", win::SW_SHOWNORMAL);
  if (result <= 32)
    com::Raise(com::errPathFileAccess, kModule,
               "\"" + ShellErrorText(result) + "\", while trying to open " + Path);
}

void OutlookPropertiesPage::cmdIDEApply_Click() {
  PropertyPage_Apply();
  cmdIDEApply.SetEnabled(false);
}

// ---------------------------------------------------------------------------
// The folderset grid

void OutlookPropertiesPage::FillGrid() {
  gd.Clear();
  gd.SetRows(3);
  gd.SetCols(3);
  gd.SetFixedRows(1);
  for (std::int32_t c = 0; c < 3; ++c) gd.SetTextMatrix(0, c, Res(2001 + c));
  // The columns share the room beside the vertical scroll bar, so that the
  // headers show whole also once there are more foldersets than rows in
  // view: each is as wide as its header needs, and what is left goes to the
  // three in equal parts.
  constexpr double kTwips = forms::Screen::TwipsPerPixelX;
  constexpr float kHeaderMargin = 8;  // pixels beside a cell's text
  const double room = (gd.Width() - forms::Screen::VerticalScrollBarWidth) * kTwips - 3 * 40;
  std::array<double, 3> need{};
  for (std::int32_t c = 0; c < 3; ++c)
    need[c] =
        (forms::Screen::Metrics().TextWidth(gd.GetFont(), gd.TextMatrix(0, c)) + kHeaderMargin) * kTwips;
  const double spare = std::max(0.0, (room - need[0] - need[1] - need[2]) / 3);
  for (std::int32_t c = 0; c < 3; ++c)
    gd.SetColWidth(c, static_cast<std::int32_t>(std::lround(need[c] + spare)));
  for (std::int32_t c = 0; c < 3; ++c) gd.SetColAlignment(c, forms::flexAlignLeftCenter);
  const std::int32_t count = m_RegSettings.Long("FoldersetCount");
  for (std::int16_t i = 1; i <= count; ++i) ShowFoldersetRow(i);
  gd_RowColChange();
}

void OutlookPropertiesPage::ShowFoldersetRow(std::int16_t i) {
  const auto utils = Utils();
  const auto entry = [&](const char* list) { return m_RegSettings.List(list).Item(i).AsString(); };
  const auto name = [&](const char* entryIds, const char* storeIds) {
    const std::string found =
        com::CallByName(utils, "Foldername", {entry(entryIds), entry(storeIds)}).AsString();
    return found.empty() ? Res(2004) : found;
  };
  const std::string contact = name("ContactFolderEntryIDs", "ContactFolderStoreIDs");
  const std::string journal = name("JournalFolderEntryIDs", "JournalFolderStoreIDs");
  const std::string email =
      entry("EmailFolderEntryIDs").empty() ? Res(2005) : name("EmailFolderEntryIDs", "EmailFolderStoreIDs");
  if (gd.Rows() - 1 >= i) {
    gd.SetTextMatrix(i, 0, contact);
    gd.SetTextMatrix(i, 1, journal);
    gd.SetTextMatrix(i, 2, email);
  } else {
    gd.AddItem(contact + "\t" + journal + "\t" + email, i);
  }
}

void OutlookPropertiesPage::gd_RowColChange() {
  IgnoreErrors([&] { gd.SetScrollBars(forms::flexScrollBarVertical); });
  IgnoreErrors([&] { cmdRemove.SetEnabled(!gd.Text().empty() && m_RegSettings.HasWriteAccess()); });
  IgnoreErrors([&] { cmdChange.SetEnabled(!gd.Text().empty()); });
}

void OutlookPropertiesPage::gd_SelChange() {
  IgnoreErrors([&] { gd.SetRowSel(gd.Row()); });
}

forms::CommandButton& OutlookPropertiesPage::GridDefaultButton() {
  return gd.Text().empty() ? cmdAdd : cmdChange;
}

void OutlookPropertiesPage::gd_GotFocus() {
  IgnoreErrors([&] { GridDefaultButton().SetDefault(true); });
}

void OutlookPropertiesPage::gd_LostFocus() {
  IgnoreErrors([&] { GridDefaultButton().SetDefault(false); });
}

void OutlookPropertiesPage::gd_DblClick() {
  IgnoreErrors([&] {
    if (cmdChange.Enabled()) cmdChange.SetValue(true);
  });
}

bool OutlookPropertiesPage::EditFolderset(std::int16_t i, bool Edit) {
  auto editor = std::make_shared<frmEditFolderset>();
  editor->Initialize(m_Addin, m_RegSettings, i, Edit);
  editor->Show(forms::vbModal);
  const bool kept = !editor->Cancelled();
  IgnoreErrors([&] { editor->Unload(); });
  return kept;
}

void OutlookPropertiesPage::cmdAdd_Click() {
  const auto i = static_cast<std::int16_t>(m_RegSettings.Long("FoldersetCount") + 1);
  bool saved = false;
  IgnoreErrors([&] { saved = EditFolderset(i, false); });
  if (!saved) return;
  IgnoreErrors([&] { ShowFoldersetRow(i); });
  IgnoreErrors([&] { gd_RowColChange(); });
  IgnoreErrors([&] { SetDirty(); });
}

void OutlookPropertiesPage::cmdChange_Click() {
  const auto i = static_cast<std::int16_t>(gd.Row());
  if (!EditFolderset(i, true)) return;
  ShowFoldersetRow(static_cast<std::int16_t>(gd.Row()));
  SetDirty();
}

void OutlookPropertiesPage::cmdRemove_Click() {
  const std::int32_t row = gd.Row();
  // The thirteen lists change together or not at all.
  FoldersetTable table = ReadFoldersets(m_RegSettings);
  if (row < 1 || row > static_cast<std::int32_t>(table.size())) com::Raise(com::errSubscript);
  table.erase(table.begin() + (row - 1));
  WriteFoldersets(m_RegSettings, table);
  if (gd.Rows() == 2) {
    for (std::int32_t c = 0; c < 3; ++c) gd.SetTextMatrix(1, c, "");
  } else {
    gd.RemoveItem(row);
  }
  SetDirty();
  gd_RowColChange();
}

// ---------------------------------------------------------------------------
// The page as the client holds it

class OutlookPropertiesPageObject::PageWindow : public forms::Form {
 public:
  PageWindow() {
    SetBorderStyle(forms::vbBSNone);
    SetWidth(page.Width());
    SetHeight(page.Height());
  }
  OutlookPropertiesPage page{*this};
};

OutlookPropertiesPageObject::OutlookPropertiesPageObject() : m_Window(std::make_shared<PageWindow>()) {
  m_Window->SetCaption(Res(2));
  // Creating the page's window creates the page: its captions are set now.
  m_Window->Load();
}

OutlookPropertiesPageObject::~OutlookPropertiesPageObject() {
  IgnoreErrors([&] { m_Window->Unload(); });
}

OutlookPropertiesPage& OutlookPropertiesPageObject::Page() {
  return m_Window->page;
}

forms::Form& OutlookPropertiesPageObject::Window() {
  return *m_Window;
}

void OutlookPropertiesPageObject::GetPageInfo(std::string& HelpFile, std::int32_t& HelpContext) {
  Page().GetPageInfo(HelpFile, HelpContext);
}

bool OutlookPropertiesPageObject::Dirty() {
  return Page().Dirty();
}

void OutlookPropertiesPageObject::Apply() {
  Page().PropertyPage_Apply();
}

void OutlookPropertiesPageObject::SetPageSite(ol::PropertyPageSite* Site) {
  Page().SetPageSite(Site);
}

void OutlookPropertiesPageObject::ShowPage() {
  Page().SetVisible(true);
  m_Window->Show();
}

void OutlookPropertiesPageObject::HidePage() {
  // Hiding the control is what tells the page it is no longer shown.
  Page().SetVisible(false);
  m_Window->Hide();
}

com::Variant OutlookPropertiesPageObject::Invoke(std::string_view name, com::Args& args) {
  auto& page = Page();
  const auto flag = [&](bool (OutlookPropertiesPage::*get)() const,
                        void (OutlookPropertiesPage::*set)(bool)) {
    return com::Property(
        args, [&] { return com::Variant((page.*get)()); },
        [&](const com::Variant& v) { (page.*set)(v.AsBool()); });
  };
  if (com::IEquals(name, "Initialize")) {
    if (args.empty() || args.size() > 2) com::Raise(com::errWrongArgCount);
    page.Initialize(args[0].AsObject(), args.size() == 2 && args[1].AsBool());
    return {};
  }
  if (com::IEquals(name, "Addin"))
    return com::Property(
        args, [&] { return com::Variant(page.Addin()); },
        [&](const com::Variant& v) { page.SetAddin(v.AsObject()); });
  if (com::IEquals(name, "RegSettings"))
    return com::Property(
        args, [&] { return com::Variant(page.RegSettings().Object()); },
        [&](const com::Variant& v) { page.SetRegSettings(Settings(v.AsObject())); });
  if (com::IEquals(name, "SearchAllOnClose"))
    return flag(&OutlookPropertiesPage::SearchAllOnClose, &OutlookPropertiesPage::SetSearchAllOnClose);
  if (com::IEquals(name, "SearchAll_StopWhenFound"))
    return flag(&OutlookPropertiesPage::SearchAll_StopWhenFound,
                &OutlookPropertiesPage::SetSearchAll_StopWhenFound);
  if (com::IEquals(name, "Name")) {
    com::ExpectArgs(args, 0);
    return page.Name();
  }
  if (com::IEquals(name, "GetPageInfo") || com::IEquals(name, "PropertyPage_GetPageInfo")) {
    // Both arguments are passed by reference and left as they came.
    com::ExpectArgs(args, 2);
    return {};
  }
  if (com::IEquals(name, "Dirty")) {
    com::ExpectArgs(args, 0);
    return page.Dirty();
  }
  if (com::IEquals(name, "Apply")) {
    com::ExpectArgs(args, 0);
    page.PropertyPage_Apply();
    return {};
  }
  return com::Object::Invoke(name, args);
}

void RegisterOutlookPropertiesPage() {
  com::RegisterClass(
      kProgID, [] { return std::make_shared<OutlookPropertiesPageObject>(); }, kClassID);
}

}  // namespace options
