#include "sandbox/ControlsSample.h"

#include "controls/ExtLabel.h"
#include "controls/OptionsSection.h"
#include "host/forms/Form.h"
#include "host/forms/FormPicture.h"
#include "host/forms/Screen.h"
#include "sandbox/WholeFile.h"
#include "support/modResourceAccess.h"

namespace sandbox::ControlsSample {

namespace {

struct Sample : forms::Form {
  OptionsSection opsLoggingMethod{*this, "opsLoggingMethod"};
  ExtLabel lblInstructions{*this, "lblInstructions"};
  ExtLabel lblHotTip{*this, "lblHotTip"};

  Sample() {
    SetCaption("Label controls");
    SetWidth(392);
    SetHeight(194);
    SetBorderStyle(forms::vbFixedDialog);
    opsLoggingMethod.Move(8, 8, 370, 55);
    lblInstructions.Move(48, 28, 330, 44);
    lblHotTip.Move(8, 82, 370, 70);
  }

 protected:
  void Form_Load() override {
    using modResourceAccess::GetResString;
    opsLoggingMethod.SetCaption(GetResString(2301));
    opsLoggingMethod.SetPicture(modResourceAccess::LoadResIcon(2302));
    lblInstructions.SetCaption(GetResString(2152));
    // The monitored-folders dialog's hint: light yellow, teal, centred.
    lblHotTip.SetColorBack(forms::RGB(255, 255, 192));
    lblHotTip.SetColorText(forms::RGB(0, 128, 128));
    lblHotTip.SetAlignHorz(1);
    lblHotTip.SetAlignVert(1);
    lblHotTip.SetCaption(GetResString(2206));
  }
};

}  // namespace

void SavePicture(const std::string& path) {
  // Captions that size themselves measure with the fonts they are drawn with.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  Sample sample;
  // Drawn whole first, then written as the session's pictures are: a write
  // that fails leaves the picture before, and nothing is written through a
  // link or into a pipe.
  WholeFile::Write(path, forms::DrawForm(sample)->Png());
}

}  // namespace sandbox::ControlsSample
