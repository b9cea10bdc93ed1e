// "Fine-Tune Caching": how many records a contact-folder cache downloads at
// a time, whether caches stay in step with the server, and whether filling
// them goes on at exit. Opened by the advanced settings dialog over the
// settings it hands in; OK writes the three values there and marks the
// opener changed.
#pragma once

#include "host/com/Event.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Label.h"
#include "host/forms/TextBox.h"
#include "options/Openers.h"
#include "options/Settings.h"
#include "options/SettingsDialog.h"

namespace options {

class frmCacheAdjust : public SettingsDialog<IDirty> {
 public:
  frmCacheAdjust();

  void Initialize(const Settings& TempRegSettings, IDirty& Parent);

  forms::Label lblNumRecords{*this, "lblNumRecords"};
  forms::TextBox txtNumRecords{*this, "txtNumRecords"};
  forms::Label lblTip{*this, "lblTip"};
  forms::CheckBox chkSync{*this, "chkSync"};
  forms::CheckBox chkFillOnExit{*this, "chkFillOnExit"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Load() override;

 private:
  bool CountValid() const;
  void EnableOk();
  void txtNumRecords_Validate(bool* Cancel);
  void cmdOk_Click();

  std::vector<com::Subscription> m_Events;
};

}  // namespace options
