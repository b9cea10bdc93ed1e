#include "host/forms/MessageDialog.h"

#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/win/MessageBox.h"

namespace forms {

void ShowMessageDialog(Form& Dialog, const Label& Message, CheckBox* Check, CommandButton& Button) {
  Dialog.Show();
  const bool wasChecked = Check && Check->Value() == vbChecked;
  bool checked = wasChecked;
  win::MsgBoxWithCheck(Message.Caption(), win::vbOKOnly, Dialog.Caption(), Check ? Check->Caption() : "",
                       &checked);
  if (checked != wasChecked) Check->SimulateClick();
  Button.SimulateClick();
}

}  // namespace forms
