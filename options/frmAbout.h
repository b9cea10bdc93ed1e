// The about box the options page opens: the product's name, the add-in's
// version and icon, the enterprise settings file when the settings come
// from one, and a button that starts the system information program.
#pragma once

#include <cstdint>
#include <string>

#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Image.h"
#include "host/forms/Label.h"
#include "host/forms/Line.h"
#include "host/forms/PictureBox.h"
#include "host/forms/TextBox.h"
#include "host/registry/Constants.h"
#include "options/Settings.h"

namespace options {

class frmAbout : public forms::Form {
 public:
  frmAbout();

  // Set before Initialize.
  void SetAppVersion(std::string Version) { m_AppVersion = std::move(Version); }
  // Shows the enterprise settings path, or takes its room away.
  void Initialize(const Settings& TempRegSettings);

  // Starts the system information program found through the machine's
  // registry, or tells the user that it is unavailable.
  void StartSysInfo();
  // One registry value as text (a string, or a 32-bit number in decimal),
  // read with read rights only; false, and KeyVal empty, when it cannot be
  // read.
  static bool GetKeyValue(reg::HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                          std::string& KeyVal);

  forms::Image picIcon{*this, "picIcon"};
  forms::Label lblTitle{*this, "lblTitle"};
  forms::Label lblVersion{*this, "lblVersion"};
  forms::PictureBox Picture1{*this, "Picture1"};
  forms::Line Line1{*this, "Line1"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdSysInfo{*this, "cmdSysInfo"};
  forms::Line Line2{*this, "Line2"};
  forms::Label lblSettings{*this, "lblSettings"};
  forms::TextBox txtEntSettingsPath{*this, "txtEntSettingsPath"};

 protected:
  void Form_Load() override;

 private:
  std::string m_AppVersion;
  com::Subscription m_OkClick;
  com::Subscription m_SysInfoClick;
};

}  // namespace options
