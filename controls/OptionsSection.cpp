/*
 * Builds the section header in pixels: the constructor places the icon, two rules and an
 * auto-sized caption, SetCaption starts the rules past the caption's right edge, and Resize ends
 * them at the last pixel column. Line2 copies Line1's coordinates after each change to Line1. Each
 * bag read and write runs in its own IgnoreErrors, so one failing property does not stop the
 * other.
 */
#include "controls/OptionsSection.h"

#include "host/win/Picture.h"
#include "support/modErrorHandling.h"

namespace {
constexpr const char* kDefaultCaption = "Options Section";
// A caption at Left 0 and 96 wide starts the rules at 111.
constexpr float kRuleGap = 15;
}  // namespace

OptionsSection::OptionsSection(forms::Container& Parent, std::string Name)
    : UserControl(Parent, std::move(Name)) {
  // As designed: 320 by 55 pixels.
  Move(0, 0, 320, 55);
  imgImage.Move(0, 20, 32, 32);
  Line1.SetBorderColor(forms::vbButtonShadow);
  Line1.SetBorderWidth(1);
  Line1.SetY1(6);
  Line1.SetY2(6);
  forms::Font font;  // the stand-in for the dialogs' 8.25 point face, regular
  lblCaption.SetFont(font);
  lblCaption.Move(0, 0, 100, 13);
  lblCaption.SetBackStyle(0);
  lblCaption.SetAutoSize(true);
  Line2.SetBorderColor(forms::vb3DHighlight);
  Line2.SetBorderWidth(2);
  Line2.SetY1(7);
  Line2.SetY2(7);
  SetCaption(kDefaultCaption);
  // A 320-wide header ends the rules at 319.
  Line1.SetX2(ScaleWidth() - 1);
  Line2.SetX2(Line1.X2());
}

void OptionsSection::SetCaption(const std::string& New) {
  lblCaption.SetCaption(New);
  Line1.SetX1(lblCaption.Left() + lblCaption.Width() + kRuleGap);
  Line2.SetX1(Line1.X1());
}

void OptionsSection::UserControl_Initialize() {
  SetScaleMode(forms::vbPixels);
}

void OptionsSection::UserControl_Resize() {
  Line1.SetX2(ScaleWidth() - 1);
  Line2.SetX2(Line1.X2());
}

void OptionsSection::UserControl_ReadProperties(forms::PropertyBag& PropBag) {
  IgnoreErrors([&] { SetCaption(PropBag.ReadProperty("Caption", std::string(kDefaultCaption)).AsString()); });
  // No default: a header saved without a picture keeps the one it shows.
  IgnoreErrors([&] {
    SetPicture(std::dynamic_pointer_cast<win::Picture>(PropBag.ReadProperty("Picture").AsObject()));
  });
}

void OptionsSection::UserControl_WriteProperties(forms::PropertyBag& PropBag) {
  // With the default given, a caption equal to it is left out of the bag.
  IgnoreErrors([&] { PropBag.WriteProperty("Caption", Caption(), std::string(kDefaultCaption)); });
  IgnoreErrors([&] { PropBag.WriteProperty("Picture", com::Variant(Picture())); });
}
