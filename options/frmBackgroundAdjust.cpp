/*
 * Edits three background-processing values in the settings that the advanced dialog hands in.
 * Those values are the queue's time chunk and time interval, each 1 to 2000, and the processing
 * delay, which is 1 to 60000 while its box is ticked and is stored as 0 when it is not. The
 * constructor lays the controls out in three rows and routes every event through Handlers.
 * Form_Load sets the captions and widens the layout to fit them, and Initialize must follow it to
 * load the values and lock the controls when the settings cannot be written. Each edit re-runs
 * EnableOk, and each box's Validate keeps the focus on an out-of-range value.
 */
#include "options/frmBackgroundAdjust.h"

#include <algorithm>
#include <string>

#include "host/com/Object.h"
#include "host/forms/Screen.h"
#include "host/win/MessageBox.h"
#include "options/CheckBoxes.h"
#include "options/Handlers.h"
#include "options/TextFields.h"
#include "options/frmAdvanced.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {
constexpr char kModule[] = "frmBackgroundAdjust";
// Upper bounds of the two timing boxes and of the delay box; InRange sets the lower bound of 1 for
// all three.
constexpr double kMaxTiming = 2000;
constexpr double kMaxDelay = 60000;
// What the delay box shows while the delay is off.
constexpr std::int32_t kDelaySuggested = 2000;

float TextWidth(const forms::Control& C, const std::string& Text) {
  return forms::Screen::Metrics().TextWidth(C.GetFont(), Text);
}

// Accepts 1 through Max inclusive: with Max 2000, "2000" passes while "0" and "2001" fail. It does
// not itself test that the text is numeric.
bool InRange(const forms::TextBox& Box, double Max) {
  const double value = DecimalReading(Box.Text());
  return value >= 1 && value <= Max;
}
}  // namespace

using modResourceAccess::GetResString;

frmBackgroundAdjust::frmBackgroundAdjust() {
  SetBorderStyle(forms::vbFixedDialog);
  SetHeight(170);
  // Row tops for the three lines; labels sit 3 lower than their boxes so that their text lines up.
  // The zero widths and lefts here are set in Form_Load once the captions are known.
  const float rows[] = {15, 43, 71};
  lblInterval.Move(12, rows[0] + 3, 0, 17);
  lblTime.Move(12, rows[1] + 3, 0, 17);
  chkDelay.Move(12, rows[2], 0, 20);
  forms::TextBox* boxes[] = {&txtInterval, &txtTime, &txtDelay};
  forms::Label* units[] = {&lblMs1, &lblMs2, &lblMs3};
  for (int i = 0; i < 3; ++i) {
    boxes[i]->Move(0, rows[i], 60, 21);
    units[i]->Move(0, rows[i] + 3, 0, 17);
    units[i]->SetAutoSize(true);
  }
  cmdOk.Move(0, rows[0], 80, 24);
  cmdCancel.Move(0, rows[0] + 30, 80, 24);
  lblChanges.Move(12, 104, 0, 34);
  lblChanges.SetWordWrap(true);
  cmdOk.SetDefault(true);
  cmdCancel.SetCancel(true);
  // Lets Cancel be clicked while a box holds a refused value; otherwise that box's Validate would
  // keep the focus.
  cmdCancel.SetCausesValidation(false);

  // Every handler logs and shows its own errors.
  Handlers on(kModule, m_Events);
  // One entry per box: its upper bound, the message shown when Validate refuses it (the two timing
  // boxes share 2405), and the handler names used in logging.
  struct Box {
    forms::TextBox* box;
    double max;
    std::int32_t message;
    const char *change, *gotFocus, *validate;
  };
  for (const Box& b :
       {Box{&txtInterval, kMaxTiming, 2405, "txtInterval_Change", "txtInterval_GotFocus",
            "txtInterval_Validate"},
        Box{&txtTime, kMaxTiming, 2405, "txtTime_Change", "txtTime_GotFocus", "txtTime_Validate"},
        Box{&txtDelay, kMaxDelay, 2408, "txtDelay_Change", "txtDelay_GotFocus", "txtDelay_Validate"}}) {
    on.LoggedAndShown(b.box->Change, b.change, [this] { EnableOk(); });
    on.LoggedAndShown(b.box->GotFocus, b.gotFocus, [box = b.box] { SelectAllText(*box); });
    // b is captured by value because the initializer list it comes from ends with the loop.
    on.LoggedAndShown(b.box->Validate, b.validate,
                      [this, b](bool* Cancel) { ValidateBox(*b.box, b.max, b.message, Cancel); });
  }
  on.LoggedAndShown(chkDelay.Click, "chkDelay_Click", [this] { chkDelay_Click(); });
  on.LoggedAndShown(cmdOk.Click, "cmdOk_Click", [this] { cmdOk_Click(); });
  on.LoggedAndShown(cmdCancel.Click, "cmdCancel_Click", [this] { CloseCancelled(); });
}

void frmBackgroundAdjust::Form_Load() {
  SetCaption(GetResString(2400));
  SetIcon(modResourceAccess::LoadResIcon(1));
  lblInterval.SetCaption(GetResString(2402));
  lblTime.SetCaption(GetResString(2403));
  chkDelay.SetCaption(GetResString(2407));
  for (auto* label : {&lblMs1, &lblMs2, &lblMs3}) label->SetCaption(GetResString(2404));
  cmdOk.SetCaption(GetResString(500));
  cmdCancel.SetCaption(GetResString(501));

  // The fields line up after the longest of the three captions, and the
  // window grows to hold them, whatever their length in this language.
  float labels =
      std::max(TextWidth(lblInterval, lblInterval.Caption()), TextWidth(lblTime, lblTime.Caption()));
  // The check box gets 20 more for its tick square. For example, widths 120, 140 and 110 give
  // labels = max(120, 140, 130) = 140.
  labels = std::max(labels, TextWidth(chkDelay, chkDelay.Caption()) + 20);
  for (forms::Control* c : {static_cast<forms::Control*>(&lblInterval),
                            static_cast<forms::Control*>(&lblTime), static_cast<forms::Control*>(&chkDelay)})
    c->SetWidth(labels);
  lblInterval.SetAlignment(forms::vbRightJustify);
  lblTime.SetAlignment(forms::vbRightJustify);
  // With lblInterval at 12 and labels 140, the boxes start at 156, the "ms" labels at 156 + 60 + 4
  // = 220, and the buttons 15 past the end of lblMs1.
  const float boxes = lblInterval.Left() + labels + 4;
  for (auto* box : {&txtInterval, &txtTime, &txtDelay}) box->SetLeft(boxes);
  chkDelay.SetLeft(lblInterval.Left());
  const float units = boxes + txtInterval.Width() + 4;
  for (auto* label : {&lblMs1, &lblMs2, &lblMs3}) label->SetLeft(units);
  const float buttons = units + lblMs1.Width() + 15;
  cmdOk.SetLeft(buttons);
  cmdCancel.SetLeft(buttons);
  SetWidth(cmdCancel.Left() + cmdCancel.Width() + 10);
  lblChanges.SetWidth(Width() - 2 * lblChanges.Left());
  lblChanges.SetCaption(GetResString(2406));
}

void frmBackgroundAdjust::Initialize(const Settings& TempRegSettings, frmAdvanced& Parent) {
  Load();  // captions and layout first, then the values
  Hold(TempRegSettings, Parent);
  // Read later by EnableOk and chkDelay_Click, so a read-only dialog never enables OK or the delay
  // box.
  m_CanWrite = TempRegSettings.HasWriteAccess();
  txtTime.SetText(std::to_string(TempRegSettings.Long("QueuedWorkTimechunk")));
  txtInterval.SetText(std::to_string(TempRegSettings.Long("QueuedWorkTimeInterval")));
  const std::int32_t delay = TempRegSettings.Long("ProcessingDelay");
  // A stored 0 means the delay is off: the box then shows 2000, unticked and disabled. A stored
  // 5000 shows 5000, ticked.
  txtDelay.SetText(std::to_string(delay != 0 ? delay : kDelaySuggested));
  chkDelay.SetValue(Tick(delay != 0));
  txtDelay.SetEnabled(delay != 0);
  if (!m_CanWrite) {
    for (forms::Control* c :
         {static_cast<forms::Control*>(&txtInterval), static_cast<forms::Control*>(&txtTime),
          static_cast<forms::Control*>(&txtDelay), static_cast<forms::Control*>(&chkDelay)})
      c->SetEnabled(false);
  }
  // When the add-in's utilities report Outlook9, the delay is forced off and cannot be switched
  // on.
  if (com::CallByName(Parent.AddinUtils(), "Outlook9").AsBool()) {
    chkDelay.SetEnabled(false);
    chkDelay.SetValue(forms::vbUnchecked);
    txtDelay.SetText("0");
    txtDelay.SetEnabled(false);
  }
  // Done last because setting the texts above may fire Change, and EnableOk could have enabled OK
  // before anything was edited.
  cmdOk.SetEnabled(false);
}

void frmBackgroundAdjust::EnableOk() {
  if (!m_CanWrite) return;
  // The delay counts only while it is switched on: a switched-off box may
  // show anything (0 on the 2000 client), and OK stores 0 for it then.
  const bool delayOk = !Ticked(chkDelay) || InRange(txtDelay, kMaxDelay);
  cmdOk.SetEnabled(IsNumeric(txtInterval.Text()) && InRange(txtInterval, kMaxTiming) &&
                   InRange(txtTime, kMaxTiming) && delayOk);
}

void frmBackgroundAdjust::ValidateBox(forms::TextBox& Box, double Max, std::int32_t MessageID, bool* Cancel) {
  // A value is kept only when it is numeric and between 1 and Max; otherwise focus stays in the
  // box and the box's message is shown.
  if (IsNumeric(Box.Text()) && InRange(Box, Max)) return;
  *Cancel = true;
  win::MsgBox(GetResString(MessageID), win::vbCritical | win::vbOKOnly, GetResString(3));
}

void frmBackgroundAdjust::chkDelay_Click() {
  const bool ticked = Ticked(chkDelay);
  // Only a user facing the dialog is asked: loading the stored delay ticks
  // the box too.
  if (ticked && Visible() && m_Parent &&
      com::CallByName(m_Parent->AddinUtils(), "Outlook12OrHigher").AsBool() &&
      win::MsgBox(GetResString(2409), win::vbExclamation | win::vbOKCancel) == win::vbCancel) {
    chkDelay.SetValue(forms::vbUnchecked);  // its own click leaves the delay box disabled
    return;
  }
  // The delay box stays disabled when unticked or read-only; EnableOk then rechecks, because
  // ticking makes the delay's range count.
  txtDelay.SetEnabled(ticked && m_CanWrite);
  EnableOk();
}

void frmBackgroundAdjust::cmdOk_Click() {
  const Settings& settings = m_TempRegSettings;
  auto whole = [](const forms::TextBox& Box, double Max) {
    return WholeNumber(DecimalReading(Box.Text()), 0, static_cast<std::int32_t>(Max));
  };
  settings.Let("QueuedWorkTimechunk", whole(txtTime, kMaxTiming));
  settings.Let("QueuedWorkTimeInterval", whole(txtInterval, kMaxTiming));
  // An unticked delay is stored as 0, whatever the box shows.
  settings.Let("ProcessingDelay", Ticked(chkDelay) ? whole(txtDelay, kMaxDelay) : 0);
  CloseWritten();
}

}  // namespace options
