// The header of one group of settings on the options page and in the option
// dialogs: a caption at the top left, an etched rule from just after the
// caption to the right edge, and a 32 by 32 icon under the caption. It works
// in pixels; its state is that of its four child controls.
#pragma once

#include <memory>
#include <string>

#include "host/forms/Image.h"
#include "host/forms/Label.h"
#include "host/forms/Line.h"
#include "host/forms/UserControl.h"

class OptionsSection : public forms::UserControl {
 public:
  explicit OptionsSection(forms::Container& Parent, std::string Name = {});

  // The control's default property: the caption, after which the rule
  // starts 15 pixels on.
  std::string Caption() const { return lblCaption.Caption(); }
  void SetCaption(const std::string& New);
  std::shared_ptr<win::Picture> Picture() const { return imgImage.Picture(); }
  void SetPicture(std::shared_ptr<win::Picture> New) { imgImage.SetPicture(std::move(New)); }

  forms::Image imgImage{*this, "imgImage"};
  forms::Line Line1{*this, "Line1"};
  forms::Label lblCaption{*this, "lblCaption"};
  forms::Line Line2{*this, "Line2"};

 protected:
  void UserControl_Initialize() override;
  void UserControl_Resize() override;
  void UserControl_ReadProperties(forms::PropertyBag& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBag& PropBag) override;
};
