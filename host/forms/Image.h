// An image: shows a picture; without Stretch the control takes the
// picture's natural size whenever a picture is set.
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class Image : public MouseControl {
 public:
  explicit Image(Container& Parent, std::string Name = {});

  const std::shared_ptr<win::Picture>& Picture() const { return m_Picture; }
  void SetPicture(std::shared_ptr<win::Picture> Picture);
  bool Stretch() const { return m_Stretch; }
  void SetStretch(bool Stretch);

  com::Event<> Click;

  void Draw(Surface& S) override;

 private:
  void Fit();

  std::shared_ptr<win::Picture> m_Picture;
  bool m_Stretch = false;
};

}  // namespace forms
