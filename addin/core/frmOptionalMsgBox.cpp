#include "addin/core/frmOptionalMsgBox.h"

#include "host/forms/MessageDialog.h"

frmOptionalMsgBox::frmOptionalMsgBox() : m_cmdOkClick(cmdOk.Click.Subscribe([this] { cmdOk_Click(); })) {}

void frmOptionalMsgBox::Display(const std::string& Message, const std::string& Caption,
                                const std::string& CheckCaption, const std::string& ButtonCaption,
                                bool CheckState, const std::shared_ptr<forms::Form>& /*OwnerForm*/) {
  lblMsg.SetCaption(Message);
  SetCaption(Caption);
  chkDontShow.SetCaption(CheckCaption);
  chkDontShow.SetValue(CheckState ? forms::vbChecked : forms::vbUnchecked);
  cmdOk.SetCaption(ButtonCaption);
  forms::ShowMessageDialog(*this, lblMsg, &chkDontShow, cmdOk);
}

void frmOptionalMsgBox::cmdOk_Click() {
  Hide();
}
