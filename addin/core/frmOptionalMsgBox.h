// The suppressible message box: a message, a "do not show again" check box
// and an OK button, which hides the form. A small modal dialog in the
// dialogs' face, Tahoma, laid out as designed in twips.
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"

class frmOptionalMsgBox : public forms::Form {
 public:
  frmOptionalMsgBox();

  // Sets the texts and the box, shows the form modally (over OwnerForm when
  // one is given) and returns once OK has hidden it.
  void Display(const std::string& Message, const std::string& Caption, const std::string& CheckCaption,
               const std::string& ButtonCaption, bool CheckState,
               const std::shared_ptr<forms::Form>& OwnerForm = nullptr);

  forms::Label lblMsg{*this, "lblMsg"};
  forms::CheckBox chkDontShow{*this, "chkDontShow"};
  forms::CommandButton cmdOk{*this, "cmdOk"};

 private:
  void cmdOk_Click();
  com::Subscription m_cmdOkClick;
};
