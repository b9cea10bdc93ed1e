/*
 * The constructor lays out the controls and routes every event through a logging wrapper,
 * Form_Load sets the captions, and Initialize loads the form, holds the working settings and the
 * opener, and fills the controls from those settings. Edits call SetDirty, which enables OK only
 * after Initialize has succeeded. The cache and background sub-dialogs write through a
 * StagedSettings over the working settings. OK writes the controls' values, commits the staged
 * ones and marks the opener changed. Cancel and the close box release everything held, which drops
 * the staged values.
 */
#include "options/frmAdvanced.h"

#include <array>
#include <string>
#include <variant>

#include "host/forms/Screen.h"
#include "host/win/FolderBrowser.h"
#include "host/win/MessageBox.h"
#include "options/CheckBoxes.h"
#include "options/ErrorLogReport.h"
#include "options/Handlers.h"
#include "options/StagedSettings.h"
#include "options/TextFields.h"
#include "options/frmBackgroundAdjust.h"
#include "options/frmCacheAdjust.h"
#include "support/LoggingClient.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace options {

namespace {
constexpr const char* kModule = "frmAdvanced";
// The client's load key of the add-in for every user of the machine.
const std::string kAllUsersLoadKey = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";
// The log size slider's range in megabytes; OK stores the value as kilobytes.
constexpr std::int32_t kMinSizeMB = 2;
constexpr std::int32_t kMaxSizeMB = 30;
// The largest 16-bit signed value, which also fits in the hours field's five-character limit.
constexpr std::int32_t kMaxQuickscanHours = 32767;
// Log levels from the slider's top (everything) to its bottom (nothing).
constexpr std::array<std::int32_t, 4> kLevelAt = {3, 2, 1, 0};

// Finds where a stored level sits on the slider: level 3 gives position 0 at the top, and level 1
// gives position 2.
std::int32_t LevelPosition(std::int32_t level) {
  for (std::size_t p = 0; p < kLevelAt.size(); ++p)
    if (kLevelAt[p] == level) return static_cast<std::int32_t>(p);
  return 3;  // any other level shows as "Nothing"
}

std::int32_t QuickscanHours(const forms::TextBox& box) {
  // The field's number, rounded and held within range: "12.5" gives 12, "-4" gives 0 and "99999"
  // gives 32767.
  return WholeNumber(DecimalReading(box.Text()), 0, kMaxQuickscanHours);
}
}  // namespace

using modResourceAccess::GetResString;

frmAdvanced::frmAdvanced() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(490);
  SetHeight(667);
  Picture1.SetBorderStyle(0);
  Picture1.SetBackColor(forms::vbWindowBackground);
  Picture1.Move(0, 0, 484, 42);
  imgCaution.Move(8, 5, 32, 32);
  lblPlease.Move(48, 8, 420, 30);
  lblPlease.SetWordWrap(true);
  lblPlease.SetBackStyle(0);

  const float indent = 44, wide = 430;
  opsAdv.Move(8, 48, 468, 55);
  float y = 68;
  // The boxes stack downward from 68 with a two-pixel gap: the first sits at 68, the second at 90,
  // the tall unique-address box at 112 and the next at 146.
  for (forms::CheckBox* box :
       {&chkAllUsers, &chkShow, &chkAssume, &chkSearchEmail, &chkOnlySearch, &chkBypass, &chkDontEdit,
        &chkMakeWorking, &chkQuickscanHours, &chkUseEnterprise}) {
    // The unique-address box has room for two lines, which some languages need.
    const float high = box == &chkAssume ? 32 : 20;
    box->Move(indent, y, wide, high);
    y += high + 2;
  }
  // The only-if-no-links box keeps its stacked top but moves 18 pixels to the right, under the
  // search box it depends on.
  chkOnlySearch.Move(indent + 18, chkOnlySearch.Top(), wide - 18, 20);
  // The hours field shares the box's row; Form_Load sets its left edge once the caption's width is
  // known.
  txtQuickscanHours.Move(0, chkQuickscanHours.Top(), 50, 21);
  txtQuickscanHours.SetMaxLength(5);

  opsPerf.Move(8, 304, 468, 55);
  chkCache.Move(indent, 324, 300, 20);
  cmdAdjCache.Move(390, 322, 80, 24);
  chkWork.Move(indent, 350, 300, 20);
  cmdAdjBackground.Move(390, 348, 80, 24);

  opsError.Move(8, 382, 468, 55);
  lblLevel.Move(indent, 404, 50, 17);
  picLogLevel.SetBorderStyle(0);
  picLogLevel.Move(indent + 52, 400, 30, 84);
  sldLogLevel.Move(0, 0, 30, 84);
  sldLogLevel.SetOrientation(forms::ccOrientationVertical);
  sldLogLevel.SetRange(0, 3);
  y = 404;
  for (forms::Label* label : {&lblEverything, &lblErrorsAndWarnings, &lblOnlyErrors, &lblNothing}) {
    label->Move(indent + 84, y, 150, 17);
    y += 21;
  }
  lblMaxSize.Move(290, 404, 170, 17);
  sldMaxSize.Move(286, 422, 150, 30);
  sldMaxSize.SetRange(kMinSizeMB, kMaxSizeMB);
  lblLogSize.Move(438, 428, 40, 17);
  lblPath.Move(indent, 496, 50, 17);
  txtLogPath.Move(indent + 52, 493, 378, 21);
  txtLogPath.SetLocked(true);
  txtLogPath.SetBackColor(forms::vbButtonFace);
  cmdLocation.Move(236, 520, 100, 24);
  cmdEmail.Move(344, 520, 130, 24);
  chkErrReporting.Move(indent, 552, wide, 20);

  cmdDefault.Move(8, 592, 120, 26);
  cmdCancel.Move(296, 592, 85, 26);
  cmdOk.Move(389, 592, 85, 26);
  cmdCancel.SetCancel(true);
  // Cancel answers Escape and does not make the focused field validate first.
  cmdCancel.SetCausesValidation(false);

  // Every handler logs and shows its own errors.
  Handlers on(kModule, m_Events);
  const auto dirty = [this] { SetDirty(); };
  const std::pair<forms::CheckBox*, const char*> dirtying[] = {{&chkShow, "chkShow_Click"},
                                                               {&chkBypass, "chkBypass_Click"},
                                                               {&chkDontEdit, "chkDontEdit_Click"},
                                                               {&chkMakeWorking, "chkMakeWorking_Click"},
                                                               {&chkOnlySearch, "chkOnlySearch_Click"},
                                                               {&chkUseEnterprise, "chkUseEnterprise_Click"},
                                                               {&chkAllUsers, "chkAllUsers_Click"},
                                                               {&chkErrReporting, "chkErrReporting_Click"}};
  for (const auto& [box, procedure] : dirtying) on.LoggedAndShown(box->Click, procedure, dirty);
  on.LoggedAndShown(sldLogLevel.Click, "sldLogLevel_Click", dirty);
  on.LoggedAndShown(sldLogLevel.Change, "sldLogLevel_Change", dirty);
  on.LoggedAndShown(txtQuickscanHours.Change, "txtQuickscanHours_Change", dirty);
  on.LoggedAndShown(chkAssume.Click, "chkAssume_Click", [this] { chkAssume_Click(); });
  on.LoggedAndShown(chkSearchEmail.Click, "chkSearchEmail_Click", [this] { chkSearchEmail_Click(); });
  on.LoggedAndShown(chkCache.Click, "chkCache_Click", [this] { chkCache_Click(); });
  on.LoggedAndShown(chkWork.Click, "chkWork_Click", [this] { chkWork_Click(); });
  on.LoggedAndShown(chkQuickscanHours.Click, "chkQuickscanHours_Click",
                    [this] { chkQuickscanHours_Click(); });
  on.LoggedAndShown(txtQuickscanHours.GotFocus, "txtQuickscanHours_GotFocus",
                    [this] { SelectAllText(txtQuickscanHours); });
  on.LoggedAndShown(txtQuickscanHours.LostFocus, "txtQuickscanHours_LostFocus",
                    [this] { txtQuickscanHours_LostFocus(); });
  // Scroll updates the size label while the thumb moves but marks nothing; Change updates the
  // label and also marks the dialog changed.
  on.LoggedAndShown(sldMaxSize.Scroll, "sldMaxSize_Scroll", [this] { ShowLogSize(); });
  on.LoggedAndShown(sldMaxSize.Change, "sldMaxSize_Change", [this] {
    ShowLogSize();
    SetDirty();
  });
  on.LoggedAndShown(cmdAdjCache.Click, "cmdAdjCache_Click", [this] { cmdAdjCache_Click(); });
  on.LoggedAndShown(cmdAdjBackground.Click, "cmdAdjBackground_Click", [this] { cmdAdjBackground_Click(); });
  on.LoggedAndShown(cmdLocation.Click, "cmdLocation_Click", [this] { cmdLocation_Click(); });
  on.LoggedAndShown(cmdEmail.Click, "cmdEmail_Click", [this] { cmdEmail_Click(); });
  on.LoggedAndShown(cmdDefault.Click, "cmdDefault_Click", [this] { cmdDefault_Click(); });
  on.LoggedAndShown(cmdOk.Click, "cmdOk_Click", [this] { cmdOk_Click(); });
  // Cancel closes through the shared path, which releases m_Staged and so drops any sub-dialog
  // values not yet committed.
  on.LoggedAndShown(cmdCancel.Click, "cmdCancel_Click", [this] { CloseCancelled(); });
}

frmAdvanced::~frmAdvanced() = default;

void frmAdvanced::Form_Load() {
  SetCaption(GetResString(2500));
  SetIcon(modResourceAccess::LoadResIcon(1));
  imgCaution.SetPicture(modResourceAccess::LoadResIcon(2502));
  lblPlease.SetCaption(GetResString(2501));
  opsAdv.SetCaption(GetResString(2503));
  opsAdv.SetPicture(modResourceAccess::LoadResIcon(2504));
  opsPerf.SetCaption(GetResString(2507));
  opsPerf.SetPicture(modResourceAccess::LoadResIcon(2508));
  opsError.SetCaption(GetResString(2512));
  opsError.SetPicture(modResourceAccess::LoadResIcon(2513));
  const std::pair<forms::CheckBox*, std::int32_t> boxes[] = {
      {&chkAllUsers, 2012},       {&chkShow, 2505},          {&chkAssume, 2506},   {&chkSearchEmail, 2533},
      {&chkOnlySearch, 2534},     {&chkBypass, 2536},        {&chkDontEdit, 2538}, {&chkMakeWorking, 2539},
      {&chkQuickscanHours, 2544}, {&chkUseEnterprise, 2541}, {&chkCache, 2509},    {&chkWork, 2510},
      {&chkErrReporting, 2525}};
  for (const auto& [box, id] : boxes) box->SetCaption(GetResString(id));
  const std::pair<forms::Label*, std::int32_t> labels[] = {
      {&lblLevel, 2514},      {&lblEverything, 2515}, {&lblErrorsAndWarnings, 2516},
      {&lblOnlyErrors, 2517}, {&lblNothing, 2518},    {&lblMaxSize, 2519},
      {&lblPath, 2524}};
  for (const auto& [label, id] : labels) label->SetCaption(GetResString(id));
  const std::pair<forms::CommandButton*, std::int32_t> buttons[] = {
      {&cmdAdjCache, 2511}, {&cmdAdjBackground, 2511}, {&cmdLocation, 2522}, {&cmdEmail, 2523},
      {&cmdDefault, 509},   {&cmdCancel, 501},         {&cmdOk, 500}};
  for (const auto& [button, id] : buttons) button->SetCaption(GetResString(id));
  // The hours field follows its box's caption, whatever its length in this language.
  chkQuickscanHours.SetWidth(
      forms::Screen::Metrics().TextWidth(chkQuickscanHours.GetFont(), chkQuickscanHours.Caption()) + 25);
  txtQuickscanHours.SetLeft(chkQuickscanHours.Left() + chkQuickscanHours.Width() + 3);
}

// ---------------------------------------------------------------------------
// Initialize

void frmAdvanced::Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings,
                             IDirty& Parent) {
  // The flag is set before the work and cleared only after the work succeeds. A failure therefore
  // leaves OK unable to be enabled, and cmdOk_Click returns at once.
  m_InitFailed = true;
  Logs(kModule, "Initialize", [&] {
    InitializeDialog(AddinApp, TempRegSettings, Parent);
    m_InitFailed = false;
  });
  // OK starts disabled either way; handlers that fire while the controls are being filled cannot
  // enable it, because m_InitFailed is still true at that point.
  cmdOk.SetEnabled(false);
}

void frmAdvanced::InitializeDialog(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings,
                                   IDirty& Parent) {
  Load();  // captions and layout first, then the values
  m_AddinApp = AddinApp;
  Hold(TempRegSettings, Parent);
  // The six names the cache and background values use are staged, so changes to them reach the
  // working settings only when this dialog's OK commits them.
  m_Staged = std::make_shared<StagedSettings>(
      TempRegSettings,
      std::initializer_list<const char*>{"GetRowChunkSize", "KeepCacheSynched", "StopFillingCachesOnExit",
                                         "QueuedWorkTimechunk", "QueuedWorkTimeInterval", "ProcessingDelay"});
  const Settings& s = TempRegSettings;

  chkShow.SetValue(Tick(s.Bool("ShowPLH2Buttons")));
  chkAssume.SetValue(Tick(s.Bool("UniqueEmailAddresses")));
  chkSearchEmail.SetValue(Tick(s.Bool("SearchEmailAddresses")));
  chkOnlySearch.SetValue(Tick(s.Bool("OnlySearchIfNoLinks")));
  chkOnlySearch.SetEnabled(Ticked(chkSearchEmail));
  const bool outlook9 = Outlook9();
  // When Outlook9 reports true, the bypass is shown off and locked, whatever is stored.
  chkBypass.SetValue(Tick(s.Bool("UseRedemptionCopy") && !outlook9));
  chkBypass.SetEnabled(!outlook9);
  chkDontEdit.SetValue(Tick(!s.Bool("EditFolderFields")));
  chkMakeWorking.SetValue(Tick(s.Bool("MakeWorkingCopy")));
  chkCache.SetValue(Tick(s.Bool("CacheContactFolders")));
  // This runs after the assume, search and cache boxes are set, because it reads the first two and
  // may untick the third.
  FollowCacheBoxes();
  chkWork.SetValue(Tick(s.Bool("RunJobsAsync")));
  cmdAdjBackground.SetEnabled(Ticked(chkWork));

  sldLogLevel.SetValue(LevelPosition(s.Long("LogLevel")));
  // A stored size outside the slider's range shows at its nearer end.
  sldMaxSize.SetValue(WholeNumber(s.Long("LogMaxSizeKB") / 1024.0, kMinSizeMB, kMaxSizeMB));
  ShowLogSize();
  SetLogPath(s.Text("LogPath"));
  chkErrReporting.SetValue(Tick(s.Bool("LogReporting")));

  const bool canWrite = s.HasWriteAccess();
  // Zero or a negative count shows as an unticked box with 0 in the field.
  const std::int32_t hours = s.Long("QuickscanOverlapHours");
  chkQuickscanHours.SetValue(Tick(hours > 0));
  txtQuickscanHours.SetText(std::to_string(hours > 0 ? hours : 0));
  txtQuickscanHours.SetEnabled(Ticked(chkQuickscanHours) && canWrite);

  const bool allowLocal = s.Bool("AllowLocalOverride");
  // Ticked unless the local override is allowed and also turned on; without the override, the box
  // is ticked and locked.
  chkUseEnterprise.SetValue(Tick(!(allowLocal && s.Bool("DontUseEnterpriseSettings"))));
  chkUseEnterprise.SetEnabled(allowLocal);
  chkAllUsers.SetValue(Tick(s.Bool("MultiUser")));
  // The all-users box can be changed only where the machine-wide load key can be written.
  chkAllUsers.SetEnabled(modRegistry::HasWriteAccess(modRegistry::HKEY_LOCAL_MACHINE, kAllUsersLoadKey) ==
                         true);

  // Without write access these controls are locked and the adjust buttons get another caption; the
  // adjust buttons are not disabled here, so the sub-dialogs can still open.
  if (!canWrite) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &chkShow, &chkAssume, &chkSearchEmail, &chkOnlySearch, &chkBypass, &chkDontEdit, &chkMakeWorking,
             &chkQuickscanHours, &txtQuickscanHours, &chkCache, &chkWork})
      c->SetEnabled(false);
    cmdAdjCache.SetCaption(GetResString(520));
    cmdAdjBackground.SetCaption(GetResString(520));
  }
}

bool frmAdvanced::Outlook9() const {
  return com::CallByName(AddinUtils(), "Outlook9").AsBool();
}

com::ObjectPtr frmAdvanced::AddinUtils() const {
  return com::Required(com::CallByName(m_AddinApp, "Utils").AsObject());
}

void frmAdvanced::SetDirty() {
  if (!m_InitFailed) cmdOk.SetEnabled(true);
}

// Caching needs both boxes it builds on; a cache box that cannot be on is off.
void frmAdvanced::FollowCacheBoxes() {
  const bool possible = Ticked(chkAssume) && Ticked(chkSearchEmail);
  chkCache.SetEnabled(possible);
  if (!possible) chkCache.SetValue(forms::vbUnchecked);
  // The adjust button needs the cache box to be both ticked and enabled.
  cmdAdjCache.SetEnabled(Ticked(chkCache) && chkCache.Enabled());
}

void frmAdvanced::ShowLogSize() {
  lblLogSize.SetCaption(std::to_string(sldMaxSize.Value()) + GetResString(2521));
}

void frmAdvanced::SetLogPath(const std::string& Folder) {
  // The database the log writes to from that folder (a blank one is the
  // default folder), which is the one the Email button sends.
  txtLogPath.SetText(LoggingClient::DatabasePathFor(Folder));
  cmdEmail.SetEnabled(modUtils::FileExists(txtLogPath.Text()));
}

// ---------------------------------------------------------------------------
// The controls

void frmAdvanced::chkAssume_Click() {
  // Setting chkAssume's value below fires this handler again; the flag makes that inner call
  // return at once.
  if (m_InAssume) return;
  m_InAssume = true;
  // The user is asked only when unticking assume while caching is on: OK unticks caching, and
  // Cancel ticks assume back.
  if (Advising() && !Ticked(chkAssume) && Ticked(chkCache)) {
    if (win::MsgBox(GetResString(2531), win::vbExclamation | win::vbOKCancel, GetResString(3)) == win::vbOK)
      chkCache.SetValue(forms::vbUnchecked);
    else
      chkAssume.SetValue(forms::vbChecked);
  }
  FollowCacheBoxes();
  m_InAssume = false;
  SetDirty();
}

void frmAdvanced::chkSearchEmail_Click() {
  // Ticking search while caching is off offers to turn caching on; a yes also ticks assume, which
  // caching needs.
  if (Advising() && Ticked(chkSearchEmail) && !Ticked(chkCache) &&
      win::MsgBox(GetResString(2535), win::vbQuestion | win::vbYesNo, GetResString(2)) == win::vbYes) {
    chkCache.SetEnabled(true);
    chkCache.SetValue(forms::vbChecked);
    chkAssume.SetValue(forms::vbChecked);
  }
  FollowCacheBoxes();
  chkOnlySearch.SetEnabled(Ticked(chkSearchEmail));
  SetDirty();
}

void frmAdvanced::chkCache_Click() {
  cmdAdjCache.SetEnabled(Ticked(chkCache));
  SetDirty();
}

void frmAdvanced::chkWork_Click() {
  if (Advising()) win::MsgBox(GetResString(2532), win::vbInformation | win::vbOKOnly, GetResString(3));
  cmdAdjBackground.SetEnabled(Ticked(chkWork));
  SetDirty();
}

void frmAdvanced::chkQuickscanHours_Click() {
  // Write access is asked again on each click, and the held settings are checked first because
  // they are empty after release.
  txtQuickscanHours.SetEnabled(Ticked(chkQuickscanHours) && m_TempRegSettings &&
                               m_TempRegSettings.HasWriteAccess());
  SetDirty();
}

// The field is rewritten as the whole number it reads as: "1e3" becomes "1000" and "7.5" becomes
// "8".
void frmAdvanced::txtQuickscanHours_LostFocus() {
  // More hours than the setting holds are cut to the most it holds.
  txtQuickscanHours.SetText(std::to_string(QuickscanHours(txtQuickscanHours)));
}

void frmAdvanced::cmdAdjCache_Click() {
  auto dialog = std::make_shared<frmCacheAdjust>();
  // The sub-dialog gets a Settings over m_Staged, so its writes to the staged names wait there,
  // while other names pass straight through to the working settings.
  dialog->Initialize(Settings(m_Staged), *this);
  // The dialog is shown modal and owned by this one, so this handler resumes only after it closes.
  dialog->Show(forms::vbModal, this);
}

void frmAdvanced::cmdAdjBackground_Click() {
  auto dialog = std::make_shared<frmBackgroundAdjust>();
  dialog->Initialize(Settings(m_Staged), *this);
  dialog->Show(forms::vbModal, this);
}

void frmAdvanced::cmdLocation_Click() {
  std::unique_ptr<win::FolderBrowseDialog> browser;
  if (!IgnoreErrors([&] { browser = win::FolderBrowseDialog::Create(); })) {
    modErrorHandling::LogWarning("Could not create browse dialog in cmdLocation_Click");
    return;
  }
  // Each property is set under its own error guard, so one failure does not stop the browser from
  // showing.
  IgnoreErrors([&] { browser->Owner = hWnd(); });
  IgnoreErrors([&] {
    std::string start = modUtils::FolderOf(txtLogPath.Text());
    // A bare drive or root starts at its top folder.
    if (start.empty() || start.back() == ':') start += "/";
    browser->StartFolder = start;
  });
  IgnoreErrors([&] { browser->Prompt = GetResString(2529); });
  std::string chosen;
  IgnoreErrors([&] { chosen = browser->Show(); });
  // An empty answer, from a cancelled or failed browse, leaves the path and the dirty state
  // unchanged.
  if (chosen.empty()) return;
  IgnoreErrors([&] { SetLogPath(chosen); });
  SetDirty();
}

void frmAdvanced::cmdEmail_Click() {
  SendErrorLogReport(*this, m_AddinApp, txtLogPath.Text());
}

void frmAdvanced::cmdDefault_Click() {
  // The flag is raised for the whole restore and lowered afterwards, even when the user cancels or
  // a step fails.
  m_RestoringDefaults = true;
  // A failure leaves the controls as far as they got; nothing is reported.
  IgnoreErrors([&] {
    // Returning here leaves only the guarded block, so the flag is still lowered below.
    if (win::MsgBox(GetResString(2540), win::vbOKCancel, GetResString(2)) == win::vbCancel) return;
    // These defaults apply only where the settings can be written; the ones after this block apply
    // either way.
    if (m_TempRegSettings.HasWriteAccess()) {
      chkShow.SetValue(forms::vbUnchecked);
      chkAssume.SetValue(forms::vbChecked);
      chkSearchEmail.SetValue(forms::vbChecked);
      chkOnlySearch.SetValue(forms::vbUnchecked);
      chkBypass.SetValue(Tick(!Outlook9()));
      chkDontEdit.SetValue(forms::vbUnchecked);
      chkMakeWorking.SetValue(forms::vbUnchecked);
      chkQuickscanHours.SetValue(forms::vbUnchecked);
      txtQuickscanHours.SetText("0");
      chkCache.SetValue(forms::vbChecked);
      // The sub-dialogs' values go through StageDefault, which marks the dialog changed only when
      // a value actually differs.
      StageDefault("GetRowChunkSize", 100);
      StageDefault("KeepCacheSynched", true);
      StageDefault("StopFillingCachesOnExit", false);
      chkWork.SetValue(forms::vbChecked);
      StageDefault("QueuedWorkTimechunk", 10);
      StageDefault("QueuedWorkTimeInterval", 10);
    }
    chkUseEnterprise.SetValue(forms::vbChecked);
    sldLogLevel.SetValue(LevelPosition(0));
    sldMaxSize.SetValue(kMinSizeMB);
    // The path field tells nobody of its changes: a restored path is one.
    const std::string shownPath = txtLogPath.Text();
    SetLogPath(PLHGlobal::DefaultLogFolder());
    if (txtLogPath.Text() != shownPath) SetDirty();
    chkErrReporting.SetValue(forms::vbUnchecked);
  });
  m_RestoringDefaults = false;
}

// A sub-dialog's value put back: a change like any other, kept until OK.
// The stored value is compared as the kind of the default: a stored True
// reads as -1 when read as a number.
void frmAdvanced::StageDefault(const char* Name, const com::Variant& Value) {
  // Reads through m_Staged see a kept value before the one beneath, so a value already staged by a
  // sub-dialog is the one compared.
  const Settings staged(m_Staged);
  const bool same = std::holds_alternative<bool>(Value.value()) ? staged.Bool(Name) == Value.AsBool()
                                                                : staged.Long(Name) == Value.AsLong();
  // An equal value stages nothing and leaves the dialog clean: a stored chunk size of 100 against
  // the default 100 returns here.
  if (same) return;
  staged.Let(Name, Value);
  SetDirty();
}

void frmAdvanced::cmdOk_Click() {
  // After a failed Initialize, OK does nothing and the dialog stays open.
  if (m_InitFailed) return;
  const Settings& s = m_TempRegSettings;
  if (s.HasWriteAccess()) {
    s.Let("ShowPLH2Buttons", Ticked(chkShow));
    s.Let("UniqueEmailAddresses", Ticked(chkAssume));
    s.Let("SearchEmailAddresses", Ticked(chkSearchEmail));
    s.Let("OnlySearchIfNoLinks", Ticked(chkOnlySearch));
    // A disabled box stores false even when ticked, so a locked bypass never turns the setting on.
    s.Let("UseRedemptionCopy", Ticked(chkBypass) && chkBypass.Enabled());
    s.Let("EditFolderFields", !Ticked(chkDontEdit));
    s.Let("MakeWorkingCopy", Ticked(chkMakeWorking));
    // An unticked box stores 0, whatever the field holds.
    s.Let("QuickscanOverlapHours", Ticked(chkQuickscanHours) ? QuickscanHours(txtQuickscanHours) : 0);
    s.Let("CacheContactFolders", Ticked(chkCache) && chkCache.Enabled());
    s.Let("RunJobsAsync", Ticked(chkWork) && chkWork.Enabled());
  }
  s.Let("MultiUser", Ticked(chkAllUsers));
  // Not using the enterprise settings can be stored only where the local override is allowed.
  s.Let("DontUseEnterpriseSettings", !Ticked(chkUseEnterprise) && s.Bool("AllowLocalOverride"));
  // The slider position is turned back into a level: position 1 gives 2, and at throws for a
  // position outside 0 to 3.
  s.Let("LogLevel", kLevelAt.at(static_cast<std::size_t>(sldLogLevel.Value())));
  // Megabytes become kilobytes as a 16-bit value: the top, 30, gives 30720, which is within range.
  s.Let("LogMaxSizeKB", static_cast<std::int16_t>(sldMaxSize.Value() * 1024));
  // The folder of the database path is stored, without its trailing backslash.
  s.Let("LogPath", modUtils::StripTrailingBackslash(modUtils::FolderOf(txtLogPath.Text())));
  s.Let("LogReporting", Ticked(chkErrReporting));
  // Staged sub-dialog values reach the working settings only here, after the dialog's own values;
  // Cancel never reaches this line, so they are dropped.
  m_Staged->Commit();
  CloseWritten();
}

void frmAdvanced::Release() {
  // Releases the add-in object first, then the settings and the opener through the base, and last
  // the staged settings, discarding any values still kept.
  m_AddinApp.reset();
  SettingsDialog::Release();
  m_Staged.reset();
}

}  // namespace options
