#include "host/forms/MessageDialog.h"

#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/ModalDriver.h"
#include "host/win/MessageBox.h"

namespace forms {

void ShowMessageDialog(Form& Dialog, const Label& Message, CheckBox* Check, CommandButton& Button,
                       Container* Owner) {
  auto& boxes = win::MessageBoxes::Instance();
  auto& driver = ModalDriver::Instance();
  const auto checkCaption = [&] { return Check ? Check->Caption() : std::string(); };
  const auto ticked = [&] { return Check && Check->Value() == vbChecked; };
  const bool answeredAsBox = boxes.AnswerQueued() || !driver.Playing();
  if (answeredAsBox) {
    driver.QueueNext([&](Form&) {
      const bool wasChecked = ticked();
      bool checked = wasChecked;
      win::MsgBoxWithCheck(Message.Caption(), win::vbOKOnly, Dialog.Caption(), checkCaption(), &checked);
      if (checked != wasChecked) Check->SimulateClick();
      Button.SimulateClick();
    });
  }
  Dialog.Show(vbModal, Owner);
  if (!answeredAsBox)
    boxes.Record(
        win::ShownMessage{Message.Caption(), win::vbOKOnly, Dialog.Caption(), checkCaption(), ticked()});
}

}  // namespace forms
