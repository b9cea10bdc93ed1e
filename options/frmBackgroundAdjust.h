// "Fine-Tune Background Processing": the job queue's timer interval, the
// least time each tick works, and the delay before new items of a watched
// folder are handled. Opened by the advanced settings dialog over the
// settings it hands in; OK writes the three values there and marks the
// opener changed.
#pragma once

#include <vector>

#include "host/com/Event.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Label.h"
#include "host/forms/TextBox.h"
#include "options/Settings.h"
#include "options/SettingsDialog.h"

namespace options {

class frmAdvanced;

class frmBackgroundAdjust : public SettingsDialog<frmAdvanced> {
 public:
  frmBackgroundAdjust();

  // The client's version comes from the add-in that Parent holds.
  void Initialize(const Settings& TempRegSettings, frmAdvanced& Parent);

  forms::Label lblInterval{*this, "lblInterval"};
  forms::TextBox txtInterval{*this, "txtInterval"};
  forms::Label lblMs1{*this, "lblMs1"};
  forms::Label lblTime{*this, "lblTime"};
  forms::TextBox txtTime{*this, "txtTime"};
  forms::Label lblMs2{*this, "lblMs2"};
  forms::CheckBox chkDelay{*this, "chkDelay"};
  forms::TextBox txtDelay{*this, "txtDelay"};
  forms::Label lblMs3{*this, "lblMs3"};
  forms::Label lblChanges{*this, "lblChanges"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Load() override;

 private:
  void EnableOk();
  void ValidateBox(forms::TextBox& Box, double Max, std::int32_t MessageID, bool* Cancel);
  void chkDelay_Click();
  void cmdOk_Click();

  bool m_CanWrite = false;
  std::vector<com::Subscription> m_Events;
};

}  // namespace options
