// A drawing surface: measures text in a font and draws text, rectangles,
// lines, ellipses and pictures, in pixels. Controls draw themselves on one;
// a control's children draw inside an area pushed for them, which moves the
// origin to the child and clips to it.
//
// Two kinds: TestSurface (fixed character widths, records what was drawn)
// and RasterSurface (real fonts, pixels, PNG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/forms/Color.h"
#include "host/forms/Font.h"

namespace win {
class Picture;
}

namespace forms {

class Control;

class Surface {
 public:
  Surface(std::int32_t Width, std::int32_t Height);
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  std::int32_t Width() const { return m_Width; }
  std::int32_t Height() const { return m_Height; }

  // The extent of a text in a font, in pixels. Text is one line: a line
  // feed inside it is measured like any other character.
  virtual float TextWidth(const Font& F, std::string_view Text) = 0;
  virtual float TextHeight(const Font& F, std::string_view Text) = 0;

  // Everything below works in the coordinates of the innermost pushed area.
  // Fills the whole current area.
  void Clear(OleColor Color);
  void FillRect(float X, float Y, float W, float H, OleColor Color);
  // A rectangle's outline, one pixel wide, inside X..X+W-1, Y..Y+H-1.
  void FrameRect(float X, float Y, float W, float H, OleColor Color);
  // A line from one end to the other, both ends drawn.
  void DrawLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness = 1);
  // Text with its top-left corner at (X, Y).
  void DrawText(const Font& F, OleColor Color, float X, float Y, std::string_view Text);
  // The light copy under a disabled control's text, which embosses it: drawn
  // like a text, but no text of its own.
  void DrawEmbossing(const Font& F, OleColor Color, float X, float Y, std::string_view Text);
  // A picture at its natural size, or stretched to W by H when both are given.
  void DrawPicture(const win::Picture& P, float X, float Y, float W = -1, float H = -1);
  void FillEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline);

  // Moves the origin to (X, Y) of the current area and clips to W by H
  // (within the current area) until the matching PopArea.
  void PushArea(float X, float Y, float W, float H);
  void PopArea();

  // What was drawn where, so that a check can tell whether every text of a
  // form shows whole (FormPicture.h): the area of each control in the order
  // the controls were drawn, and each text with the control it was drawn
  // for. Clearing the whole surface forgets them.
  struct DrawnControl {
    const Control* control;
    float left, top, right, bottom;  // device pixels, as far as its container shows it
  };
  struct DrawnText {
    std::string text;
    float left, top, right, bottom;  // device pixels: the text's whole extent
    bool cut;                        // part of it lies outside the area it was drawn in
    std::ptrdiff_t control;          // into DrawnControls(); -1 for the window's own
    bool scrolls;                    // it scrolls inside its control, which may cut it
  };
  const std::vector<DrawnControl>& DrawnControls() const { return m_DrawnControls; }
  const std::vector<DrawnText>& DrawnTexts() const { return m_DrawnTexts; }
  // The current area is the control's: what is drawn in it, and in the
  // areas pushed inside it, is the control's, and scrolls as the control's
  // texts do (Control::ScrollsItsText).
  void MarkControl(const Control& C);
  // What is drawn in the current area stays put, although its control
  // scrolls its other texts: a grid's fixed rows.
  void MarkFixedText();

  // A pushed area for one scope.
  class Area {
   public:
    Area(Surface& S, float X, float Y, float W, float H) : m_S(S) { S.PushArea(X, Y, W, H); }
    ~Area() { m_S.PopArea(); }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

   private:
    Surface& m_S;
  };

 protected:
  // The current area in device pixels: its origin and its clip rectangle.
  struct Clip {
    float originX = 0, originY = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    std::ptrdiff_t control = -1;  // the control drawn in it, into m_DrawnControls
    bool scrolls = false;         // what is drawn in it scrolls inside the control
  };
  const Clip& Current() const { return m_Areas.back(); }
  // True while no area is pushed.
  bool AtTop() const { return m_Areas.size() == 1; }

  // Device coordinates; implementations clip to Current().
  virtual void DoClear(OleColor Color);
  virtual void DoFill(float X, float Y, float W, float H, OleColor Color) = 0;
  virtual void DoLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) = 0;
  virtual void DoText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) = 0;
  virtual void DoPicture(const win::Picture& P, float X, float Y, float W, float H) = 0;
  virtual void DoEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline) = 0;

 private:
  std::int32_t m_Width;
  std::int32_t m_Height;
  std::vector<Clip> m_Areas;
  std::vector<DrawnControl> m_DrawnControls;
  std::vector<DrawnText> m_DrawnTexts;
};

// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(std::string_view Text);

}  // namespace forms
