// Shows a form modally that asks as a message box does: a message, an
// optional check box and one button. Here no user sits at the screen: the
// dialog is recorded among the message boxes shown and answered by their
// scripted answers (host/win/MessageBox.h), which may tick the check box;
// then its button is pressed. Returns after the button's click.
#pragma once

namespace forms {

class Form;
class Label;
class CheckBox;
class CommandButton;

void ShowMessageDialog(Form& Dialog, const Label& Message, CheckBox* Check, CommandButton& Button);

}  // namespace forms
