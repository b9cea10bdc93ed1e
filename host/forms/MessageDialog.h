// Shows a form modally, over Owner when one is given, that asks as a message
// box does: a message, an optional check box and one button. Returns once
// the form is hidden.
//
// While an answer waits for the next message box, or nobody plays modal
// forms (ModalDriver.h: no script, no player), the dialog is answered as a
// message box is (host/win/MessageBox.h): recorded among the boxes shown,
// its check box ticked when the answer says so, then its button pressed.
// Otherwise the user plays it on the screen like any modal form, and it is
// recorded among the boxes shown once it closes, with its check box as the
// user left it.
#pragma once

namespace forms {

class Container;
class Form;
class Label;
class CheckBox;
class CommandButton;

void ShowMessageDialog(Form& Dialog, const Label& Message, CheckBox* Check, CommandButton& Button,
                       Container* Owner = nullptr);

}  // namespace forms
