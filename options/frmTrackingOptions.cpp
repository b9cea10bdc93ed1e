/*
 * Shows and edits the tracking options held in the options page's working settings, plus the
 * page's request to search on close. Two tables drive most of the work. kMethods maps option
 * buttons to method numbers, and kSettingBoxes maps check boxes to setting names. Initialize, the
 * read-only lockout and OK each walk both tables, so a row added there is loaded, locked and saved
 * without further code. The monitored-folder lists go to frmFolders through a StagedSettings copy.
 * Only OK commits that copy; Cancel, or closing the form any other way, drops it when pCloseDialog
 * resets it.
 */
#include "options/frmTrackingOptions.h"

#include <memory>

#include "host/com/Text.h"
#include "host/win/MessageBox.h"
#include "options/CheckBoxes.h"
#include "options/StagedSettings.h"
#include "options/frmFolders.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {

using modResourceAccess::GetResString;

// The monitoring methods by their option buttons.
struct MethodOption {
  forms::OptionButton frmTrackingOptions::*option;
  // The value stored under MonitorMethod. No option stands for 1, so a stored 1 selects none.
  std::int32_t method;
};
// optWindowMode is hidden but stays in this table, so it is still loaded, locked and saved like
// the others.
constexpr MethodOption kMethods[] = {
    {&frmTrackingOptions::optDefault, 0},
    {&frmTrackingOptions::optPersonal, 2},
    {&frmTrackingOptions::optCustom, 3},
    {&frmTrackingOptions::optWindowMode, 4},
};

// The check boxes that show a setting each.
struct SettingBox {
  forms::CheckBox frmTrackingOptions::*box;
  const char* setting;
};
// Each box is loaded from its setting, dirties the form when clicked, and is written back under
// the same name on OK.
constexpr SettingBox kSettingBoxes[] = {
    {&frmTrackingOptions::chkAudit, "AuditTrail"},
    {&frmTrackingOptions::chkUpdateLogged, "KeepLoggedCopiesUpToDate"},
    {&frmTrackingOptions::chkUpdateShared, "KeepSharedCopiesUpToDate"},
    {&frmTrackingOptions::chkScanInbox, "ScanInbox"},
    {&frmTrackingOptions::chkStripAttachments, "StripAttachments"},
    {&frmTrackingOptions::chkIgnoreInternal, "IgnoreItemsFromInternal"},
    {&frmTrackingOptions::chkEnableBlanketDomain, "EnableBlanketDomain"},
    {&frmTrackingOptions::chkIgnorePrivate, "IgnorePrivateContacts"},
};

// Yes, No and Cancel with the information icon.
constexpr std::int32_t kSearchQuestionStyle = win::vbYesNoCancel | win::vbInformation;

}  // namespace

frmTrackingOptions::frmTrackingOptions() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(480);
  SetHeight(520);
  // Each section's controls stand right of its header's icon; a caption
  // that takes two lines in some language has room for them in all.
  opsLoggingMethod.Move(8, 8, 456, 55);
  lblInstructions.Move(52, 30, 410, 16);
  optDefault.Move(52, 50, 300, 18);
  optPersonal.Move(52, 70, 410, 30);
  optCustom.Move(52, 102, 260, 18);
  cmdFolders.Move(374, 99, 88, 23);
  optWindowMode.Move(52, 122, 300, 18);
  optWindowMode.SetVisible(false);
  opsLoggingFeatures.Move(8, 130, 456, 55);
  chkIgnoreInternal.Move(52, 152, 410, 18);
  chkEnableBlanketDomain.Move(52, 172, 410, 18);
  chkScanInbox.Move(52, 192, 410, 18);
  chkStripAttachments.Move(52, 212, 410, 18);
  chkSearchNow.Move(52, 232, 410, 32);
  opsContactFiltering.Move(8, 272, 456, 55);
  lblContactFiltering.Move(52, 294, 410, 16);
  txtCategories.Move(52, 314, 410, 21);
  chkIgnorePrivate.Move(52, 342, 410, 18);
  opsChangeMonitoring.Move(8, 370, 456, 55);
  chkAudit.Move(52, 392, 410, 18);
  chkUpdateShared.Move(52, 412, 410, 18);
  // Hidden, yet still listed in kSettingBoxes, so OK writes back the value it was loaded with.
  chkUpdateShared.SetVisible(false);
  chkUpdateLogged.Move(52, 432, 410, 18);
  chkUpdateLogged.SetVisible(false);
  cmdOk.Move(304, 452, 75, 23);
  cmdOk.SetDefault(true);
  // Stays off until some change calls SetDirty; Initialize turns it off again after loading the
  // values.
  cmdOk.SetEnabled(false);
  cmdCancel.Move(389, 452, 75, 23);
  cmdCancel.SetCancel(true);

  m_Events.push_back(cmdOk.Click.Subscribe([this] { cmdOk_Click(); }));
  m_Events.push_back(cmdCancel.Click.Subscribe([this] { cmdCancel_Click(); }));
  m_Events.push_back(cmdFolders.Click.Subscribe([this] { cmdFolders_Click(); }));
  m_Events.push_back(optCustom.Click.Subscribe([this] { optCustom_Click(); }));
  // optCustom has its own handler, because selecting it also opens the folder dialog.
  for (auto* option : {&optDefault, &optPersonal, &optWindowMode})
    m_Events.push_back(option->Click.Subscribe([this] { OtherMethod_Click(); }));
  // The default button follows the custom method while it has the focus.
  m_Events.push_back(
      optCustom.GotFocus.Subscribe([this] { IgnoreErrors([&] { cmdFolders.SetDefault(true); }); }));
  m_Events.push_back(
      optCustom.LostFocus.Subscribe([this] { IgnoreErrors([&] { cmdOk.SetDefault(true); }); }));
  for (const auto& row : kSettingBoxes)
    m_Events.push_back((this->*row.box).Click.Subscribe([this] { SetDirty(); }));
  m_Events.push_back(chkSearchNow.Click.Subscribe([this] { chkSearchNow_Click(); }));
  m_Events.push_back(txtCategories.Change.Subscribe([this] { txtCategories_Change(); }));
  m_Events.push_back(txtCategories.LostFocus.Subscribe([this] { txtCategories_LostFocus(); }));
}

void frmTrackingOptions::Form_Load() {
  SetCaption(GetResString(2300));
  SetIcon(modResourceAccess::LoadResIcon(1));
  struct Section {
    OptionsSection* section;
    std::int32_t caption, icon;
  };
  // Each section header gets a resource caption and a resource icon by id.
  for (const Section& s :
       {Section{&opsLoggingMethod, 2301, 2302}, Section{&opsLoggingFeatures, 2307, 2308},
        Section{&opsContactFiltering, 2350, 2351}, Section{&opsChangeMonitoring, 2330, 2331}}) {
    s.section->SetCaption(GetResString(s.caption));
    s.section->SetPicture(modResourceAccess::LoadResIcon(s.icon));
  }
  lblInstructions.SetCaption(GetResString(2303));
  optDefault.SetCaption(GetResString(508));
  optPersonal.SetCaption(GetResString(2313));
  optCustom.SetCaption(GetResString(2305));
  cmdFolders.SetCaption(GetResString(503));
  optWindowMode.SetCaption(GetResString(2306));
  chkIgnoreInternal.SetCaption(GetResString(2316));
  chkEnableBlanketDomain.SetCaption(GetResString(2317));
  chkScanInbox.SetCaption(GetResString(2311));
  chkStripAttachments.SetCaption(GetResString(2318));
  chkSearchNow.SetCaption(GetResString(2312));
  lblContactFiltering.SetCaption(GetResString(2352));
  chkIgnorePrivate.SetCaption(GetResString(2353));
  chkAudit.SetCaption(GetResString(2332));
  chkUpdateShared.SetCaption(GetResString(2334));
  chkUpdateLogged.SetCaption(GetResString(2333));
  cmdOk.SetCaption(GetResString(500));
  cmdCancel.SetCaption(GetResString(501));
}

void frmTrackingOptions::Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings,
                                    IOptionsPage& Page) {
  // Load comes first, so the captions are set before any value is shown.
  Load();
  m_Addin = AddinApp;
  m_Settings = TempRegSettings;
  // Only these four keys are staged. The folder dialog works on them, and the rest of the working
  // settings are written directly on OK.
  m_Staged = std::make_shared<StagedSettings>(
      TempRegSettings, std::initializer_list<const char*>{"MonitorFoldersCount", "MonitorFolderEntryIDs",
                                                          "MonitorFolderStoreIDs", "MonitorFolderFlags"});
  m_Page = &Page;

  const std::int32_t method = m_Settings.Long("MonitorMethod");
  for (const auto& row : kMethods)
    if (row.method == method) (this->*row.option).SetValue(true);
  // Only the custom method has folders to select; a method the dialog does
  // not know selects no option and none.
  cmdFolders.SetEnabled(method == 3);
  for (const auto& row : kSettingBoxes) (this->*row.box).SetValue(Tick(m_Settings.Bool(row.setting)));

  // Asks the add-in by name whether a scan is running now. A running scan shows the box ticked and
  // disabled.
  const bool scanning =
      com::CallByName(com::CallByName(m_Addin, "Monitoring").AsObject(), "Scanning").AsBool();
  chkSearchNow.SetEnabled(!scanning);
  chkSearchNow.SetValue(Tick(m_Page->SearchAllOnClose() || scanning));
  // A search the page already holds keeps the answer it was asked with.
  StopScanWhenFound = m_Page->SearchAllOnClose() && m_Page->SearchAll_StopWhenFound();
  txtCategories.SetText(com::LCase(m_Settings.Text("TrackedContactCategories")));
  // Turns OK off again after all the values above are set, so any handler they triggered does not
  // leave it on.
  cmdOk.SetEnabled(false);

  m_ReadOnly = !m_Settings.HasWriteAccess();
  // chkSearchNow stays usable even here, since the search request belongs to the page and not to
  // the settings. cmdFolders keeps its enabled state under a different caption.
  if (m_ReadOnly) {
    for (const auto& row : kMethods) (this->*row.option).SetEnabled(false);
    for (const auto& row : kSettingBoxes) (this->*row.box).SetEnabled(false);
    txtCategories.SetEnabled(false);
    cmdFolders.SetCaption(GetResString(520));
  }
}

void frmTrackingOptions::SetDirty() {
  cmdOk.SetEnabled(true);
}

void frmTrackingOptions::OtherMethod_Click() {
  SetDirty();
  // Any option other than custom is now selected, so this always turns the folders button off.
  cmdFolders.SetEnabled(optCustom.Value());
}

void frmTrackingOptions::optCustom_Click() {
  cmdFolders.SetEnabled(optCustom.Value());
  // While Initialize selects the option the form is not yet visible, so no folder dialog opens
  // then. Enabling OK is left to the folder dialog's OK, through SetDirty.
  if (Visible()) cmdFolders_Click();
}

void frmTrackingOptions::cmdFolders_Click() {
  LogsAndShows("frmTrackingOptions", "cmdFolders_Click", [&] {
    auto folders = std::make_shared<frmFolders>();
    // The folder dialog sees only the staged copy and reports back through this form's SetDirty.
    folders->Initialize(m_Addin, Settings(m_Staged), *this);
    folders->Show(forms::vbModal, this);
  });
}

void frmTrackingOptions::chkSearchNow_Click() {
  // Before Show the form is not visible, so the value set in Initialize neither dirties the form
  // nor asks the question. ResettingSearchNow keeps the untick below from coming back through
  // here.
  if (!Visible() || ResettingSearchNow) return;
  SetDirty();
  if (!Ticked(chkSearchNow)) return;
  // Yes sets StopScanWhenFound and No clears it. Any other answer takes the tick back, and the
  // form stays dirty.
  switch (win::MsgBox(GetResString(2314), kSearchQuestionStyle, GetResString(2315))) {
    case win::vbYes:
      StopScanWhenFound = true;
      break;
    case win::vbNo:
      StopScanWhenFound = false;
      break;
    default:
      ResettingSearchNow = true;
      chkSearchNow.SetValue(forms::vbUnchecked);
      ResettingSearchNow = false;
  }
}

void frmTrackingOptions::txtCategories_Change() {
  // Text set by Initialize arrives before the form is visible and does not enable OK.
  if (Visible() && !ResettingSearchNow) SetDirty();
}

void frmTrackingOptions::txtCategories_LostFocus() {
  IgnoreErrors([&] { txtCategories.SetText(com::LCase(txtCategories.Text())); });
}

void frmTrackingOptions::cmdOk_Click() {
  LogsAndShows("frmTrackingOptions", "cmdOk_Click", [&] {
    // The staged folder lists go into the working settings first, even on a read-only page.
    m_Staged->Commit();
    // A read-only page writes only what its user may change: the search
    // request. Elsewhere each box is written as it shows, enabled or not.
    if (!m_ReadOnly) {
      // The first selected option wins. If none is selected, the stored method is left unchanged.
      for (const auto& row : kMethods)
        if ((this->*row.option).Value()) {
          m_Settings.Let("MonitorMethod", row.method);
          break;
        }
      for (const auto& row : kSettingBoxes) m_Settings.Let(row.setting, Ticked(this->*row.box));
      m_Settings.Let("TrackedContactCategories", com::LCase(txtCategories.Text()));
    }
    // A running scan (the box disabled) never asks for a second one.
    const bool searchAll = Ticked(chkSearchNow) && chkSearchNow.Enabled();
    m_Page->SetSearchAllOnClose(searchAll);
    // A stop-when-found answer is kept only together with an actual search request.
    m_Page->SetSearchAll_StopWhenFound(StopScanWhenFound && searchAll);
    pCloseDialog();
  });
}

void frmTrackingOptions::cmdCancel_Click() {
  pCloseDialog();
}

void frmTrackingOptions::Form_Unload(std::int16_t* /*Cancel*/) {
  // pCloseDialog clears m_Addin, so this runs only when the form closes some other way, and then
  // acts as Cancel.
  if (m_Addin) cmdCancel_Click();
}

void frmTrackingOptions::pCloseDialog() {
  m_Addin.reset();
  m_Settings = Settings();
  // Dropping the stage here is what discards folder choices that OK did not commit.
  m_Staged.reset();
  m_Page = nullptr;
  Unload();
}

}  // namespace options
