/*
 * Shows a message-style form modally. Before showing it, decides whether the modal driver answers
 * it from the queued message-box answer or a user plays it. When a user plays it, it is recorded
 * among the shown message boxes after it closes.
 */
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
  // A script queued for the form plays it; a player only when it said it faces it.
  const bool faced =
      !boxes.AnswerQueued() && (driver.Pending() > 0 || (driver.Playing() && boxes.TakeFaced()));
  if (!faced) {
    // QueueNext puts this script ahead of any already queued, so it answers this dialog rather
    // than a later form.
    driver.QueueNext([&](Form&) {
      const bool wasChecked = ticked();
      bool checked = wasChecked;
      win::MsgBoxWithCheck(Message.Caption(), win::vbOKOnly, Dialog.Caption(), checkCaption(), &checked);
      // The check box is clicked only when the answer flips its tick, so its own Click logic runs;
      // after that the button is pressed.
      if (checked != wasChecked) Check->SimulateClick();
      Button.SimulateClick();
    });
  }
  // Notes the index that this display's ShownForms entry will take, so its closedByDriver flag can
  // be read after Show returns.
  const std::size_t entry = driver.ShownForms().size();
  Dialog.Show(vbModal, Owner);
  if (faced) {
    // A played dialog that was still shown after its script or player finished was closed by the
    // driver, and is recorded as closed by its close box.
    const bool closeBox = entry < driver.ShownForms().size() && driver.ShownForms()[entry].closedByDriver;
    // The tick is read after Show returns, so it reflects how the user left the check box.
    boxes.Record(win::ShownMessage{Message.Caption(), win::vbOKOnly, Dialog.Caption(), checkCaption(),
                                   ticked(), closeBox ? win::Closed::CloseBox : win::Closed::OnTheScreen,
                                   win::vbOK});
  }
}

}  // namespace forms
