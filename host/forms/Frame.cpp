/*
 * Draws a frame: the background, then an etched box lowered by half a text line when there is a
 * caption, then the caption over a gap in the box, then the child controls.
 */
#include "host/forms/Frame.h"

#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

Frame::Frame(Container& Parent, std::string Name)
    : ControlContainer(Parent, std::move(Name)), CaptionAndColors(Parent) {
  Move(0, 0, 200, 100);
}

void Frame::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), BackColor());
  const float lh = S.TextHeight(GetFont(), " ");
  const float top = Caption().empty() ? 0 : lh / 2;
  painting::Etched(S, 0, top, Width(), Height() - top);
  if (!Caption().empty()) {
    const float tw = S.TextWidth(GetFont(), Caption());
    // Fills behind the caption to erase the etched line there, leaving 2 pixels either side of the
    // text, which starts at x 8.
    S.FillRect(6, 0, tw + 4, lh, BackColor());
    S.DrawText(GetFont(), Enabled() ? ForeColor() : vbGrayText, 8, 0, Caption());
  }
  DrawControls(S);
}

}  // namespace forms
