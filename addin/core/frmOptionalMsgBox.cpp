#include "addin/core/frmOptionalMsgBox.h"

#include "host/forms/MessageDialog.h"
#include "host/forms/Screen.h"

namespace {

// A length of the design, in twips, in the form's pixels.
constexpr float Px(float twips) {
  return twips / forms::Screen::TwipsPerPixelX;
}

}  // namespace

frmOptionalMsgBox::frmOptionalMsgBox() : m_cmdOkClick(cmdOk.Click.Subscribe([this] { cmdOk_Click(); })) {
  SetBorderStyle(forms::vbFixedDialog);
  // The client area holds the controls with the design's margin of 120
  // twips; the frame and the title bar come around it.
  SetWidth(Px(120 + 5880 + 120) + Width() - ScaleWidth());
  SetHeight(Px(2760 + 375 + 120) + Height() - ScaleHeight());
  forms::Font tahoma;
  tahoma.Name = "Tahoma";
  tahoma.Size = 8.25f;
  SetFont(tahoma);
  lblMsg.SetFont(tahoma);
  lblMsg.Move(Px(120), Px(120), Px(5880), Px(2475));
  lblMsg.SetWordWrap(true);
  chkDontShow.SetFont(tahoma);
  chkDontShow.Move(Px(120), Px(2760), Px(4335), Px(375));
  cmdOk.SetFont(tahoma);
  cmdOk.Move(Px(4680), Px(2760), Px(1215), Px(375));
  cmdOk.SetDefault(true);
}

void frmOptionalMsgBox::Display(const std::string& Message, const std::string& Caption,
                                const std::string& CheckCaption, const std::string& ButtonCaption,
                                bool CheckState, const std::shared_ptr<forms::Form>& OwnerForm) {
  lblMsg.SetCaption(Message);
  SetCaption(Caption);
  chkDontShow.SetCaption(CheckCaption);
  chkDontShow.SetValue(CheckState ? forms::vbChecked : forms::vbUnchecked);
  cmdOk.SetCaption(ButtonCaption);
  forms::ShowMessageDialog(*this, lblMsg, &chkDontShow, cmdOk, OwnerForm.get());
}

void frmOptionalMsgBox::cmdOk_Click() {
  Hide();
}
