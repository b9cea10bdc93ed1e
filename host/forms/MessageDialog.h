// Shows a form modally, over Owner when one is given, that asks as a message
// box does: a message, an optional check box and one button. Returns once
// the form is hidden.
//
// It is answered as a message box is (host/win/MessageBox.h), at once: its
// check box ticked when the answer queued for the next box says so, then its
// button pressed, and it is recorded among the boxes shown with how it was
// closed. Unless, with no answer waiting, a script is queued for the next
// modal form (ModalDriver.h), or whoever plays modal forms said it faces
// this one (MessageBoxes::FaceNextDialog): then the user plays it on the
// screen like any modal form, and it is recorded among the boxes shown once
// it closes, with its check box as the user left it.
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
