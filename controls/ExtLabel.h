// The formatted label: a caption in which square-bracket tags switch bold,
// italic, underline, strikethrough and a highlight colour on and off, and in
// which the words between two "[h]" tags are hot text that the user can
// click. It lays the caption out on its own drawing surface (measuring pass,
// then drawing pass), with line breaking, four horizontal and three vertical
// alignments, and a picture at one of eight places beside the text.
//
// Every property assignment whose value equals the current one does nothing
// at all; any other tells the container, then repaints or resizes. Property
// routines, the paint and the mouse handling skip a step that fails and go
// on; BGPicture and Formatted report failures to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Image.h"
#include "host/forms/UserControl.h"

class ExtLabel : public forms::UserControl {
 public:
  explicit ExtLabel(forms::Container& Parent, std::string Name = {});

  // The control's default property. A text with CR LF pairs (or lone CRs)
  // is stored with a line-feed word between blanks; with Formatted, brackets
  // are spaced apart from their neighbours.
  const std::string& Caption() const { return m_Caption; }
  void SetCaption(const std::string& New);
  bool Formatted() const { return m_Formatted; }
  void SetFormatted(bool New);
  bool Wordwrap() const { return m_Wordwrap; }
  void SetWordwrap(bool New);
  // 0 left, 1 centred, 2 right, 3 justified.
  std::int32_t AlignHorz() const { return m_AlignHorz; }
  void SetAlignHorz(std::int32_t New);
  // 0 top, 1 middle, 2 bottom.
  std::int32_t AlignVert() const { return m_AlignVert; }
  void SetAlignVert(std::int32_t New);
  std::int32_t Appearance() const { return UserControl::Appearance(); }
  void SetAppearance(std::int32_t New);
  std::int32_t BorderStyle() const { return UserControl::BorderStyle(); }
  void SetBorderStyle(std::int32_t New);
  forms::OleColor ColorBack() const { return BackColor(); }
  void SetColorBack(forms::OleColor New);
  forms::OleColor ColorText() const { return m_ColorText; }
  void SetColorText(forms::OleColor New);
  forms::OleColor ColorHighlight() const { return m_ColorHighlight; }
  void SetColorHighlight(forms::OleColor New);
  const std::string& FontName() const { return UserControl::FontName(); }
  void SetFontName(const std::string& New);
  // The surface's size to the nearest whole number, a half to the even one.
  std::int16_t FontSize() const;
  void SetFontSize(std::int16_t New);
  // The picture beside the text, at PicturePosition 0 to 7.
  std::shared_ptr<win::Picture> Picture() const { return Image1.Picture(); }
  void SetPicture(std::shared_ptr<win::Picture> New);
  std::int32_t PicturePosition() const { return m_PicturePosition; }
  void SetPicturePosition(std::int32_t New);
  // The margin inside the edge and between picture and text; assignments
  // keep the whole part (Int).
  float FrameWidth() const { return m_FrameWidth; }
  void SetFrameWidth(float New);
  // The surface's own background picture.
  std::shared_ptr<win::Picture> BGPicture() const { return UserControl::Picture(); }
  void SetBGPicture(std::shared_ptr<win::Picture> New);
  // The words of the last paint, from 0 like Click's WordIndex.
  std::vector<std::string> WordsArray() const { return m_Words; }
  // A fixed credit; assignments are ignored.
  std::string Credits() const { return "Formatted label with hot text"; }
  void SetCredits(const std::string&) {}

  com::Event<std::string, std::int16_t, bool> Click;  // Word, WordIndex, IsLink
  com::Event<std::int16_t*, std::int16_t*, float*, float*> MouseDown;
  com::Event<std::int16_t*, std::int16_t*, float*, float*> MouseUp;
  com::Event<> Change;

  forms::Image Image1{*this, "Image1"};

 protected:
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBag& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBag& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Paint() override;
  void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override;

 private:
  struct Rect {
    float Left = 0, Top = 0, Width = 0, Height = 0;
  };
  struct WordBox {
    float Left = 0, Top = 0, Width = 0, Height = 0;
  };

  // An assignment: nothing at all when New equals the field; otherwise it
  // stores New, tells the container and repaints or resizes (Then).
  template <class T>
  void Assign(T& Field, T New, const char* Key, void (ExtLabel::*Then)());
  std::string Normalised(std::string Text) const;
  bool ApplyTag(const std::string& Word);
  void AlignLine(std::int16_t Line);
  std::int16_t WordAt(float X, float Y) const;
  bool IsHotWord(std::int16_t Index) const;
  void Repaint();
  void RaiseMouse(com::Event<std::int16_t*, std::int16_t*, float*, float*>& Event, std::int16_t Button,
                  std::int16_t Shift, float X, float Y);
  void Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

  std::string m_Caption;
  bool m_Formatted = false;
  bool m_Wordwrap = false;
  std::int32_t m_AlignHorz = 0;
  std::int32_t m_AlignVert = 0;
  forms::OleColor m_ColorText = 0;
  forms::OleColor m_ColorHighlight = 0;
  std::int32_t m_PicturePosition = 0;
  float m_FrameWidth = 0;
  Rect m_InnerRect;
  Rect m_TextRect;
  bool m_OverHotText = false;

  // The layout of the last paint.
  std::vector<std::string> m_Words;
  std::vector<WordBox> m_WordBoxes;
  std::vector<bool> m_LaidOut;  // the words a pass placed; only those are hit
  std::vector<float> m_LineWidths;
  std::vector<std::int16_t> m_LineWordCounts;
  std::int16_t m_LastLine = 0;
  float m_LineHeight = 0;
  float m_SpaceWidth = 0;

  com::Subscription m_Image1Down;
  com::Subscription m_Image1Up;
};
