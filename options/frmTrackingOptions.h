// The tracking options dialog behind the options page's Configure... button:
// how the add-in finds the items to log, which logging features are on, how
// contacts are filtered and whether changes are audited, all in the page's
// working settings; and whether the page's next Apply starts a search of
// every monitored folder. The folders chosen in the monitored-folders
// dialog wait in a staged copy until OK, so that Cancel takes them back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/OptionsSection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/OptionButton.h"
#include "host/forms/TextBox.h"
#include "options/Openers.h"
#include "options/Settings.h"

namespace options {

class StagedSettings;

class frmTrackingOptions : public forms::Form, public IDirty {
 public:
  frmTrackingOptions();

  // Shows the working settings and the page's search request; OK stays
  // disabled until the user changes something. Errors go to the caller.
  void Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings, IOptionsPage& Page);
  // Enables OK; also called by the monitored-folders dialog's OK.
  void SetDirty() override;

  OptionsSection opsLoggingMethod{*this, "opsLoggingMethod"};
  forms::Label lblInstructions{*this, "lblInstructions"};
  forms::OptionButton optDefault{*this, "optDefault"};
  forms::OptionButton optPersonal{*this, "optPersonal"};
  forms::OptionButton optCustom{*this, "optCustom"};
  forms::CommandButton cmdFolders{*this, "cmdFolders"};
  forms::OptionButton optWindowMode{*this, "optWindowMode"};
  OptionsSection opsLoggingFeatures{*this, "opsLoggingFeatures"};
  forms::CheckBox chkIgnoreInternal{*this, "chkIgnoreInternal"};
  forms::CheckBox chkEnableBlanketDomain{*this, "chkEnableBlanketDomain"};
  forms::CheckBox chkScanInbox{*this, "chkScanInbox"};
  forms::CheckBox chkStripAttachments{*this, "chkStripAttachments"};
  forms::CheckBox chkSearchNow{*this, "chkSearchNow"};
  OptionsSection opsContactFiltering{*this, "opsContactFiltering"};
  forms::Label lblContactFiltering{*this, "lblContactFiltering"};
  forms::TextBox txtCategories{*this, "txtCategories"};
  forms::CheckBox chkIgnorePrivate{*this, "chkIgnorePrivate"};
  OptionsSection opsChangeMonitoring{*this, "opsChangeMonitoring"};
  forms::CheckBox chkAudit{*this, "chkAudit"};
  forms::CheckBox chkUpdateShared{*this, "chkUpdateShared"};
  forms::CheckBox chkUpdateLogged{*this, "chkUpdateLogged"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Load() override;
  void Form_Unload(std::int16_t* Cancel) override;

 private:
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdFolders_Click();
  void optCustom_Click();
  void OtherMethod_Click();
  void chkSearchNow_Click();
  void txtCategories_Change();
  void txtCategories_LostFocus();
  void pCloseDialog();

  com::ObjectPtr m_Addin;
  Settings m_Settings;
  // The monitored folders chosen below, until OK.
  std::shared_ptr<StagedSettings> m_Staged;
  IOptionsPage* m_Page = nullptr;
  bool m_ReadOnly = false;
  bool StopScanWhenFound = false;
  bool ResettingSearchNow = false;
  std::vector<com::Subscription> m_Events;
};

}  // namespace options
