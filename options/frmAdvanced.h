// "Advanced Settings": the rarely changed settings of the page's working
// copy in three sections (advanced options, performance tuning, error
// logging), with the cache and background sub-dialogs, the log location,
// the error-log report by mail and Defaults. OK writes the controls into the
// working settings and marks the page changed; Cancel, Escape and the close
// box leave the working settings as they were, the sub-dialogs' values and
// Defaults included: those wait in a staged copy until OK.
#pragma once

#include <memory>
#include <vector>

#include "controls/OptionsSection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Image.h"
#include "host/forms/Label.h"
#include "host/forms/PictureBox.h"
#include "host/forms/Slider.h"
#include "host/forms/TextBox.h"
#include "options/Openers.h"
#include "options/Settings.h"
#include "options/SettingsDialog.h"

namespace options {

class StagedSettings;

class frmAdvanced : public SettingsDialog<IDirty>, public IDirty {
 public:
  frmAdvanced();
  ~frmAdvanced() override;

  // Loads the controls from the working settings; an error is logged and
  // leaves the dialog unable to write (OK stays disabled).
  void Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings, IDirty& Parent);
  // A change in this dialog or one of its sub-dialogs: enables OK.
  void SetDirty() override;
  // The add-in's utilities object, for the sub-dialogs' client-version tests.
  com::ObjectPtr AddinUtils() const;

  forms::PictureBox Picture1{*this, "Picture1"};
  forms::Image imgCaution{Picture1, "imgCaution"};
  forms::Label lblPlease{Picture1, "lblPlease"};

  OptionsSection opsAdv{*this, "opsAdv"};
  forms::CheckBox chkAllUsers{*this, "chkAllUsers"};
  forms::CheckBox chkShow{*this, "chkShow"};
  forms::CheckBox chkAssume{*this, "chkAssume"};
  forms::CheckBox chkSearchEmail{*this, "chkSearchEmail"};
  forms::CheckBox chkOnlySearch{*this, "chkOnlySearch"};
  forms::CheckBox chkBypass{*this, "chkBypass"};
  forms::CheckBox chkDontEdit{*this, "chkDontEdit"};
  forms::CheckBox chkMakeWorking{*this, "chkMakeWorking"};
  forms::CheckBox chkQuickscanHours{*this, "chkQuickscanHours"};
  forms::TextBox txtQuickscanHours{*this, "txtQuickscanHours"};
  forms::CheckBox chkUseEnterprise{*this, "chkUseEnterprise"};

  OptionsSection opsPerf{*this, "opsPerf"};
  forms::CheckBox chkCache{*this, "chkCache"};
  forms::CommandButton cmdAdjCache{*this, "cmdAdjCache"};
  forms::CheckBox chkWork{*this, "chkWork"};
  forms::CommandButton cmdAdjBackground{*this, "cmdAdjBackground"};

  OptionsSection opsError{*this, "opsError"};
  forms::Label lblLevel{*this, "lblLevel"};
  forms::PictureBox picLogLevel{*this, "picLogLevel"};
  forms::Slider sldLogLevel{picLogLevel, "sldLogLevel"};
  // Beside the level slider's positions 0 to 3, top to bottom.
  forms::Label lblEverything{*this, "lblEverything"};
  forms::Label lblErrorsAndWarnings{*this, "lblErrorsAndWarnings"};
  forms::Label lblOnlyErrors{*this, "lblOnlyErrors"};
  forms::Label lblNothing{*this, "lblNothing"};
  forms::Label lblMaxSize{*this, "lblMaxSize"};
  forms::Slider sldMaxSize{*this, "sldMaxSize"};
  forms::Label lblLogSize{*this, "lblLogSize"};
  forms::Label lblPath{*this, "lblPath"};
  forms::TextBox txtLogPath{*this, "txtLogPath"};
  forms::CommandButton cmdLocation{*this, "cmdLocation"};
  forms::CommandButton cmdEmail{*this, "cmdEmail"};
  forms::CheckBox chkErrReporting{*this, "chkErrReporting"};

  forms::CommandButton cmdDefault{*this, "cmdDefault"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};
  forms::CommandButton cmdOk{*this, "cmdOk"};

 protected:
  void Form_Load() override;

 private:
  void InitializeDialog(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings, IDirty& Parent);
  bool Outlook9() const;
  // The advice messages speak only to a user facing the dialog.
  bool Advising() const { return Visible() && !m_RestoringDefaults; }
  void FollowCacheBoxes();
  void ShowLogSize();
  void SetLogPath(const std::string& Folder);

  void chkAssume_Click();
  void chkSearchEmail_Click();
  void chkCache_Click();
  void chkWork_Click();
  void chkQuickscanHours_Click();
  void txtQuickscanHours_LostFocus();
  void cmdAdjCache_Click();
  void cmdAdjBackground_Click();
  void cmdLocation_Click();
  void cmdEmail_Click();
  void cmdDefault_Click();
  void StageDefault(const char* Name, const com::Variant& Value);
  void cmdOk_Click();
  // Lets go of the add-in and the staged values too.
  void Release() override;

  com::ObjectPtr m_AddinApp;
  // What the sub-dialogs and Defaults write, until OK.
  std::shared_ptr<StagedSettings> m_Staged;
  bool m_RestoringDefaults = false;
  bool m_InAssume = false;
  // A failed Initialize leaves controls that do not show the settings: OK
  // would write them, so it stays disabled.
  bool m_InitFailed = false;
  std::vector<com::Subscription> m_Events;
};

}  // namespace options
