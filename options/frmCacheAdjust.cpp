/*
 * Edits the number of records a cache fetches at a time (GetRowChunkSize, 1 to 10000) and two
 * cache flags, in the settings handed in by the opener. The constructor fixes the layout and
 * routes each event through Handlers. Form_Load sets the captions and places the count box after
 * its label, and Initialize must follow it to load the values. Each edit re-runs EnableOk over
 * CountValid, and OK asks for confirmation above 100 records before writing all three values.
 */
#include "options/frmCacheAdjust.h"

#include "host/win/MessageBox.h"
#include "options/CheckBoxes.h"
#include "options/Handlers.h"
#include "options/TextFields.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {
constexpr char kModule[] = "frmCacheAdjust";
constexpr std::int32_t kMinRecords = 1;
constexpr std::int32_t kMaxRecords = 10000;
// Above this a cache download is slow enough to be worth a warning.
constexpr double kAdvisedRecords = 100;
}  // namespace

using modResourceAccess::GetResString;

frmCacheAdjust::frmCacheAdjust() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(490);
  SetHeight(175);
  lblNumRecords.SetAutoSize(true);
  // AutoSize makes the label take its caption's width, which Form_Load relies on to place the
  // count box.
  lblNumRecords.Move(12, 17, 0, 0);
  txtNumRecords.Move(0, 13, 60, 21);
  lblTip.Move(12, 42, 460, 17);
  chkSync.Move(12, 68, 460, 20);
  chkFillOnExit.Move(12, 92, 460, 20);
  cmdOk.Move(304, 118, 80, 24);
  cmdCancel.Move(392, 118, 80, 24);
  cmdOk.SetDefault(true);
  cmdCancel.SetCancel(true);
  // Cancel must be reachable while the count is invalid.
  cmdCancel.SetCausesValidation(false);

  // Every handler logs and shows its own errors.
  Handlers on(kModule, m_Events);
  on.LoggedAndShown(txtNumRecords.Change, "txtNumRecords_Change", [this] { EnableOk(); });
  on.LoggedAndShown(chkSync.Click, "chkSync_Click", [this] { EnableOk(); });
  on.LoggedAndShown(chkFillOnExit.Click, "chkFillOnExit_Click", [this] { EnableOk(); });
  on.LoggedAndShown(txtNumRecords.Validate, "txtNumRecords_Validate",
                    [this](bool* Cancel) { txtNumRecords_Validate(Cancel); });
  on.LoggedAndShown(txtNumRecords.GotFocus, "txtNumRecords_GotFocus",
                    [this] { SelectAllText(txtNumRecords); });
  on.LoggedAndShown(cmdOk.Click, "cmdOk_Click", [this] { cmdOk_Click(); });
  on.LoggedAndShown(cmdCancel.Click, "cmdCancel_Click", [this] { CloseCancelled(); });
}

void frmCacheAdjust::Form_Load() {
  SetCaption(GetResString(2452));
  SetIcon(modResourceAccess::LoadResIcon(1));
  lblNumRecords.SetCaption(GetResString(2453));
  // The field follows its label, whatever the label's length in this language.
  txtNumRecords.SetLeft(lblNumRecords.Left() + lblNumRecords.Width() + 4);
  lblTip.SetCaption(GetResString(2454));
  chkSync.SetCaption(GetResString(2455));
  chkFillOnExit.SetCaption(GetResString(2456));
  cmdOk.SetCaption(GetResString(500));
  cmdCancel.SetCaption(GetResString(501));
}

void frmCacheAdjust::Initialize(const Settings& TempRegSettings, IDirty& Parent) {
  Load();  // captions and layout first, then the values
  Hold(TempRegSettings, Parent);
  txtNumRecords.SetText(std::to_string(TempRegSettings.Long("GetRowChunkSize")));
  chkSync.SetValue(Tick(TempRegSettings.Bool("KeepCacheSynched")));
  // The box shows the opposite of StopFillingCachesOnExit: a stored true leaves it unticked, and
  // cmdOk_Click stores the inverse back.
  chkFillOnExit.SetValue(Tick(!TempRegSettings.Bool("StopFillingCachesOnExit")));
  // OK stays off until an edit; with read-only settings, EnableOk never turns it on.
  cmdOk.SetEnabled(false);
  if (!TempRegSettings.HasWriteAccess()) {
    txtNumRecords.SetEnabled(false);
    chkFillOnExit.SetEnabled(false);
    chkSync.SetEnabled(false);
  }
}

// "abc" and "0" fail, "1" and "10000" pass, and "10000.5" fails because it is above the bound.
bool frmCacheAdjust::CountValid() const {
  if (!IsNumeric(txtNumRecords.Text())) return false;
  const double count = DecimalReading(txtNumRecords.Text());
  return count >= kMinRecords && count <= kMaxRecords;
}

void frmCacheAdjust::EnableOk() {
  // Does nothing before Hold has supplied settings, or when they cannot be written.
  if (!m_TempRegSettings || !m_TempRegSettings.HasWriteAccess()) return;
  cmdOk.SetEnabled(CountValid());
}

void frmCacheAdjust::txtNumRecords_Validate(bool* Cancel) {
  if (CountValid()) return;
  *Cancel = true;
  win::MsgBox(GetResString(2450), win::vbCritical | win::vbOKCancel, GetResString(3));
}

void frmCacheAdjust::cmdOk_Click() {
  const double count = DecimalReading(txtNumRecords.Text());
  // For example, 250 records asks first and 100 does not. Cancel returns with the dialog open and
  // nothing written.
  if (count > kAdvisedRecords &&
      win::MsgBox(GetResString(2451), win::vbExclamation | win::vbOKCancel, GetResString(3)) == win::vbCancel)
    return;
  const Settings& settings = m_TempRegSettings;
  // 10000, the largest accepted count, fits in the 16-bit value stored here.
  settings.Let("GetRowChunkSize", static_cast<std::int16_t>(WholeNumber(count, kMinRecords, kMaxRecords)));
  settings.Let("KeepCacheSynched", Ticked(chkSync));
  settings.Let("StopFillingCachesOnExit", !Ticked(chkFillOnExit));
  CloseWritten();
}

}  // namespace options
