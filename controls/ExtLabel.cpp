/*
 * A user control that draws its caption word by word, where bracketed tag words such as [b] or [h]
 * switch bold, italic, underline, strikethrough and a highlight colour, with an optional picture
 * placed beside the text. Setters store a value, report the property change, then repaint; values
 * that move the text area instead go through UserControl_Resize, which recomputes the inner and
 * text rectangles before repainting. Painting splits the caption at blanks, measures the words
 * into lines in one pass and prints them aligned in a second, keeping each word's box. The mouse
 * handlers use those boxes to find the clicked word and whether it lies inside [h] tags.
 */
#include "controls/ExtLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/com/Text.h"
#include "host/win/Picture.h"
#include "host/win/WindowManager.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

// Normalised turns each line break into a blank-surrounded "\n", so after splitting a line break
// is a word of its own.
constexpr const char* kNewlineWord = "\n";
constexpr forms::OleColor kDefaultHighlight = 0xFF0000;  // blue
constexpr std::int32_t kHandCursor = 10;
// Word indexes and line counters are 16-bit: words past the last index that
// fits are not laid out, so that longer captions still show what fits.
constexpr std::size_t kMaxWords = std::numeric_limits<std::int16_t>::max();

// The caption cut at every blank; an empty caption has no words.
std::vector<std::string> SplitAtBlanks(const std::string& Text) {
  // Adjacent blanks give an empty word between them and a trailing blank gives an empty last word:
  // "a  b " splits into "a", "", "b", "".
  std::vector<std::string> words;
  if (Text.empty()) return words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = Text.find(' ', start);
    words.push_back(Text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) return words;
    start = blank + 1;
  }
}

com::Variant NoPicture() {
  return com::Variant(com::ObjectPtr{});
}

std::shared_ptr<win::Picture> AsPicture(const com::Variant& V) {
  // A null pointer when the variant holds an object that is not a win::Picture.
  return std::dynamic_pointer_cast<win::Picture>(V.AsObject());
}

// Int: the largest whole number not greater than the value.
float Int(float V) {
  // Rounds toward minus infinity: 2.7 gives 2 and -0.5 gives -1.
  return std::floor(V);
}

}  // namespace

ExtLabel::ExtLabel(forms::Container& Parent, std::string Name) : UserControl(Parent, std::move(Name)) {
  // Default size 200 by 60; the image stays hidden until a picture is set.
  Move(0, 0, 200, 60);
  Image1.SetVisible(false);
  // The image's mouse events are passed on as the control's own MouseDown and MouseUp, so a click
  // on the picture reaches the same handlers as a click on the text.
  m_Image1Down = Image1.MouseDown.Subscribe([this](std::int16_t Button, std::int16_t Shift, float X,
                                                   float Y) { Image1_MouseDown(Button, Shift, X, Y); });
  m_Image1Up = Image1.MouseUp.Subscribe([this](std::int16_t Button, std::int16_t Shift, float X, float Y) {
    Image1_MouseUp(Button, Shift, X, Y);
  });
}

// --- Properties ---

template <class T>
void ExtLabel::Assign(T& Field, T New, const char* Key, void (ExtLabel::*Then)()) {
  // An equal value raises no PropertyChanged and does no follow-up; otherwise the order is store,
  // report, then repaint or resize.
  if (New == Field) return;
  Field = New;
  PropertyChanged(Key);
  (this->*Then)();
}

void ExtLabel::SetCaption(const std::string& New) {
  if (New == m_Caption) return;
  // The caption is normalised with the Formatted setting of this moment; a later SetFormatted only
  // repaints and leaves the stored caption as it is.
  m_Caption = Normalised(New);
  PropertyChanged("Caption");
  Repaint();
  // Change is raised after the repaint; a failing handler is skipped.
  IgnoreErrors([&] { Change.Raise(); });
}

void ExtLabel::SetFormatted(bool New) {
  Assign(m_Formatted, New, "Formatted", &ExtLabel::Repaint);
}

void ExtLabel::SetWordwrap(bool New) {
  Assign(m_Wordwrap, New, "Wordwrap", &ExtLabel::Repaint);
}

void ExtLabel::SetAlignHorz(std::int32_t New) {
  Assign(m_AlignHorz, New, "AlignHorz", &ExtLabel::Repaint);
}

void ExtLabel::SetAlignVert(std::int32_t New) {
  Assign(m_AlignVert, New, "AlignVert", &ExtLabel::Repaint);
}

void ExtLabel::SetAppearance(std::int32_t New) {
  if (New == Appearance()) return;
  // A value the surface cannot take (not 16 bits, or not a look it has) is
  // a failing step: skipped.
  IgnoreErrors([&] { UserControl::SetAppearance(com::Variant(New).AsInteger()); });
  PropertyChanged("Appearance");
  UserControl_Resize();
}

void ExtLabel::SetBorderStyle(std::int32_t New) {
  if (New == BorderStyle()) return;
  IgnoreErrors([&] { UserControl::SetBorderStyle(com::Variant(New).AsInteger()); });
  PropertyChanged("BorderStyle");
  UserControl_Resize();
}

void ExtLabel::SetColorBack(forms::OleColor New) {
  if (New == BackColor()) return;
  SetBackColor(New);
  PropertyChanged("ColorBack");
  Repaint();
}

void ExtLabel::SetColorText(forms::OleColor New) {
  Assign(m_ColorText, New, "ColorText", &ExtLabel::Repaint);
}

void ExtLabel::SetColorHighlight(forms::OleColor New) {
  Assign(m_ColorHighlight, New, "ColorHighlight", &ExtLabel::Repaint);
}

void ExtLabel::SetFontName(const std::string& New) {
  // Compared without regard to case, so "Arial" after "arial" changes nothing.
  if (com::IEquals(New, FontName())) return;
  IgnoreErrors([&] { UserControl::SetFontName(New); });
  PropertyChanged("FontName");
  Repaint();
}

std::int16_t ExtLabel::FontSize() const {
  // nearbyint rounds a half to the even neighbour.
  return static_cast<std::int16_t>(std::nearbyint(UserControl::FontSize()));
}

void ExtLabel::SetFontSize(std::int16_t New) {
  // Compared with the unrounded surface size, so 8 set over a size of 8.25 still goes through.
  if (static_cast<float>(New) == UserControl::FontSize()) return;
  IgnoreErrors([&] { UserControl::SetFontSize(New); });
  PropertyChanged("FontSize");
  Repaint();
}

void ExtLabel::SetPicture(std::shared_ptr<win::Picture> New) {
  Image1.SetPicture(New);
  // The image is shown exactly when there is a picture, and the resize that follows gives it its
  // place.
  Image1.SetVisible(New != nullptr);
  PropertyChanged("Picture");
  UserControl_Resize();
}

void ExtLabel::SetPicturePosition(std::int32_t New) {
  Assign(m_PicturePosition, New, "PicturePosition", &ExtLabel::UserControl_Resize);
}

void ExtLabel::SetFrameWidth(float New) {
  // Floored before the comparison, so 2.3 over a stored 2 is no change.
  Assign(m_FrameWidth, Int(New), "FrameWidth", &ExtLabel::UserControl_Resize);
}

void ExtLabel::SetBGPicture(std::shared_ptr<win::Picture> New) {
  // The background picture is the surface's own; it changes neither the text area nor the image.
  UserControl::SetPicture(std::move(New));
  PropertyChanged("BGPicture");
}

// --- Persistence ---

void ExtLabel::UserControl_InitProperties() {
  // Defaults for a new control come from the ambient. They are not those ReadProperties falls back
  // on: border style 0, frame width 0 and vertical alignment 0 here against 1, 4 and 1 there.
  const auto ambient = Ambient();
  IgnoreErrors([&] { UserControl::SetFontName(ambient.Font.Name); });
  IgnoreErrors([&] { UserControl::SetFontSize(ambient.Font.Size); });
  SetBackColor(ambient.BackColor);
  m_ColorText = ambient.ForeColor;
  m_ColorHighlight = kDefaultHighlight;
  m_FrameWidth = 0;
  m_PicturePosition = 1;
  m_AlignHorz = 0;
  m_AlignVert = 0;
  m_Wordwrap = true;
  m_Formatted = true;
  m_Caption = ambient.DisplayName;  // stored as it is, not normalised
  UserControl::SetBorderStyle(0);
}

void ExtLabel::UserControl_ReadProperties(forms::PropertyBag& PropBag) {
  const auto ambient = Ambient();
  // Each property is read in its own step, so a read that fails leaves that field as it was and
  // the rest are still read.
  IgnoreErrors([&] { UserControl::SetAppearance(PropBag.ReadProperty("Appearance", 1).AsInteger()); });
  IgnoreErrors([&] { SetBackColor(PropBag.ReadProperty("ColorBack", ambient.BackColor).AsLong()); });
  IgnoreErrors([&] { UserControl::SetBorderStyle(PropBag.ReadProperty("BorderStyle", 1).AsInteger()); });
  IgnoreErrors(
      [&] { UserControl::SetFontName(PropBag.ReadProperty("FontName", ambient.Font.Name).AsString()); });
  IgnoreErrors([&] {
    UserControl::SetFontSize(
        static_cast<float>(PropBag.ReadProperty("FontSize", ambient.Font.Size).AsDouble()));
  });
  IgnoreErrors([&] { m_AlignHorz = PropBag.ReadProperty("AlignHorz", 0).AsLong(); });
  IgnoreErrors([&] { m_AlignVert = PropBag.ReadProperty("AlignVert", 1).AsLong(); });
  IgnoreErrors(
      [&] { m_FrameWidth = static_cast<float>(PropBag.ReadProperty("FrameWidth", 4.0).AsDouble()); });
  IgnoreErrors(
      [&] { m_ColorHighlight = PropBag.ReadProperty("ColorHighlight", kDefaultHighlight).AsLong(); });
  IgnoreErrors([&] { m_ColorText = PropBag.ReadProperty("ColorText", ambient.ForeColor).AsLong(); });
  IgnoreErrors([&] { m_PicturePosition = PropBag.ReadProperty("PicturePosition", 1).AsLong(); });
  // Read after FrameWidth and PicturePosition, because SetPicture resizes and the placement uses
  // those two fields.
  IgnoreErrors([&] { SetPicture(AsPicture(PropBag.ReadProperty("Picture", NoPicture()))); });
  IgnoreErrors([&] { m_Wordwrap = PropBag.ReadProperty("Wordwrap", true).AsBool(); });
  // Stored as read, without normalising.
  IgnoreErrors([&] { m_Caption = PropBag.ReadProperty("Caption", std::string()).AsString(); });
  IgnoreErrors([&] { m_Formatted = PropBag.ReadProperty("Formatted", true).AsBool(); });
  IgnoreErrors([&] { UserControl::SetPicture(AsPicture(PropBag.ReadProperty("BGPicture", NoPicture()))); });
}

// A value equal to the default given beside it is not stored.
void ExtLabel::UserControl_WriteProperties(forms::PropertyBag& PropBag) {
  const auto ambient = Ambient();
  // These four are given the empty text as their default, which no number
  // equals: they are always written.
  const com::Variant always{std::string()};
  IgnoreErrors([&] { PropBag.WriteProperty("Appearance", UserControl::Appearance(), always); });
  IgnoreErrors([&] { PropBag.WriteProperty("BorderStyle", UserControl::BorderStyle(), 1); });
  IgnoreErrors([&] { PropBag.WriteProperty("FontName", FontName(), ambient.Font.Name); });
  IgnoreErrors([&] {
    PropBag.WriteProperty("FontSize", static_cast<double>(UserControl::FontSize()),
                          static_cast<double>(ambient.Font.Size));
  });
  IgnoreErrors([&] { PropBag.WriteProperty("ColorBack", BackColor(), ambient.BackColor); });
  IgnoreErrors([&] { PropBag.WriteProperty("ColorText", m_ColorText, ambient.ForeColor); });
  IgnoreErrors([&] { PropBag.WriteProperty("ColorHighlight", m_ColorHighlight, kDefaultHighlight); });
  // The picture written is the image's, which SetPicture set.
  IgnoreErrors([&] { PropBag.WriteProperty("Picture", com::Variant(Image1.Picture()), NoPicture()); });
  IgnoreErrors([&] { PropBag.WriteProperty("PicturePosition", m_PicturePosition, 1); });
  IgnoreErrors([&] { PropBag.WriteProperty("AlignHorz", m_AlignHorz, always); });
  IgnoreErrors([&] { PropBag.WriteProperty("AlignVert", m_AlignVert, always); });
  IgnoreErrors([&] { PropBag.WriteProperty("FrameWidth", static_cast<double>(m_FrameWidth), always); });
  IgnoreErrors([&] { PropBag.WriteProperty("Wordwrap", m_Wordwrap, true); });
  IgnoreErrors([&] { PropBag.WriteProperty("Caption", m_Caption, std::string()); });
  IgnoreErrors([&] { PropBag.WriteProperty("Formatted", m_Formatted, true); });
  IgnoreErrors(
      [&] { PropBag.WriteProperty("BGPicture", com::Variant(UserControl::Picture()), NoPicture()); });
}

// --- Text area and picture ---

void ExtLabel::UserControl_Resize() {
  const float fw = m_FrameWidth;
  m_InnerRect.Left = ScaleLeft() + fw;
  m_InnerRect.Top = ScaleTop() + fw;
  // The frame width is taken off each side and one unit more; for example a scale width of 200
  // with a frame of 4 leaves 191. A negative result becomes 0.
  m_InnerRect.Width = std::max(ScaleWidth() - fw - fw - 1, 0.0f);
  m_InnerRect.Height = std::max(ScaleHeight() - fw - fw - 1, 0.0f);
  m_TextRect = m_InnerRect;
  // Positions 0 to 2 put the picture at the left (top, middle, bottom) and move the text right; 3
  // to 5 put it at the right and narrow the text; 6 and 7 centre it at the top or bottom and
  // shorten the text. For an inner width of 191, a picture 32 wide and a frame of 4, position 1
  // moves the text left edge by 36 and leaves a width of 155.
  if (Image1.Picture()) {
    const Rect& in = m_InnerRect;
    const float pw = Image1.Width(), ph = Image1.Height();
    const float left = in.Left, right = in.Left + in.Width - pw, centre = in.Left + (in.Width - pw) / 2;
    const float top = in.Top, middle = in.Top + (in.Height - ph) / 2, bottom = in.Top + in.Height - ph;
    const auto place = [&](float x, float y) { IgnoreErrors([&] { Image1.Move(x, y, pw, ph); }); };
    switch (m_PicturePosition) {
      case 0:
      case 1:
      case 2:
        place(left, m_PicturePosition == 0 ? top : m_PicturePosition == 1 ? middle : bottom);
        m_TextRect.Left += pw + fw;
        m_TextRect.Width = std::max(m_TextRect.Width - pw - fw, 0.0f);
        break;
      case 3:
      case 4:
      case 5:
        place(right, m_PicturePosition == 3 ? top : m_PicturePosition == 4 ? middle : bottom);
        m_TextRect.Width = std::max(m_TextRect.Width - pw - fw, 0.0f);
        break;
      case 6:
        place(centre, top);
        m_TextRect.Top += ph + fw;
        m_TextRect.Height = std::max(m_TextRect.Height - ph - fw, 0.0f);
        break;
      case 7:
        place(centre, bottom);
        m_TextRect.Height = std::max(m_TextRect.Height - ph - fw, 0.0f);
        break;
      default:
        break;  // the picture stays where it was and the text takes the inner rectangle
    }
  }
  Repaint();
}

// --- Mark-up and layout ---

std::string ExtLabel::Normalised(std::string Text) const {
  // Pairs are replaced before single returns: the other order would turn "a\r\nb" into "a \n \nb",
  // giving a "\n" word and a "\nb" word instead of one line break. A lone "\n" is left as it is.
  Text = com::ReplaceAll(std::move(Text), "\r\n", " \n ");
  Text = com::ReplaceAll(std::move(Text), "\r", " \n ");
  if (!m_Formatted) return Text;
  // A bracket is spaced apart from a neighbour that is not a blank, whether
  // or not it belongs to a tag.
  for (std::size_t p = Text.find('['); p != std::string::npos; p = Text.find('[', p + 1)) {
    // "x[b]y" becomes "x [b] y". The index is moved past the inserted blank so that the next
    // search starts after this bracket.
    if (p >= 1 && Text[p - 1] != ' ') Text.insert(p++, 1, ' ');
  }
  for (std::size_t p = Text.find(']'); p != std::string::npos; p = Text.find(']', p + 1)) {
    if (p + 1 < Text.size() && Text[p + 1] != ' ') Text.insert(++p, 1, ' ');
  }
  return Text;
}

bool ExtLabel::ApplyTag(const std::string& Word) {
  // Each known letter inside the brackets acts in turn, so "[bi]" switches both bold and italic;
  // unknown letters are passed over. The result is true when at least one letter is known, so
  // "[x]" is not a tag and is printed as text.
  if (Word.size() < 2 || Word.front() != '[' || Word.back() != ']') return false;
  bool isTag = false;
  for (std::size_t i = 1; i + 1 < Word.size(); ++i) {
    switch (Word[i]) {
      case 'R':
      case 'r':
        SetFontBold(false);
        SetFontItalic(false);
        SetFontUnderline(false);
        SetFontStrikethru(false);
        SetForeColor(m_ColorText);
        break;
      case 'B':
      case 'b':
        SetFontBold(!FontBold());
        break;
      case 'I':
      case 'i':
        SetFontItalic(!FontItalic());
        break;
      case 'U':
      case 'u':
        SetFontUnderline(!FontUnderline());
        break;
      case 'S':
      case 's':
        SetFontStrikethru(!FontStrikethru());
        break;
      case 'H':
      case 'h':
        // Switches between the highlight and text colours; when the two are the same, the colour
        // does not change.
        SetForeColor(ForeColor() == m_ColorHighlight ? m_ColorText : m_ColorHighlight);
        break;
      default:
        continue;
    }
    isTag = true;
  }
  return isTag;
}

void ExtLabel::AlignLine(std::int16_t Line) {
  const auto line = static_cast<std::size_t>(Line);
  // A line with no entry in the widths array counts as width 0.
  const float lineWidth = line < m_LineWidths.size() ? m_LineWidths[line] : 0.0f;
  switch (m_AlignHorz) {
    case 0:
    // Justified text (3) starts each line at the left edge; the gaps are widened while drawing.
    case 3:
      SetCurrentX(m_TextRect.Left);
      break;
    case 1:
      SetCurrentX(m_TextRect.Left + (m_TextRect.Width - lineWidth) / 2);
      break;
    case 2:
      SetCurrentX(m_TextRect.Left + m_TextRect.Width - lineWidth);
      break;
    default:
      break;
  }
  // Uses m_LastLine from the measuring pass, so it is only correct once that pass has run.
  const float lines = static_cast<float>(m_LastLine) + 1;
  const float at = static_cast<float>(Line);
  switch (m_AlignVert) {
    case 0:
      SetCurrentY(m_TextRect.Top + at * m_LineHeight);
      break;
    case 1:
      SetCurrentY(m_TextRect.Top + Int((m_TextRect.Height - lines * m_LineHeight) / 2 + at * m_LineHeight));
      break;
    case 2:
      SetCurrentY(m_TextRect.Top + m_TextRect.Height - (lines - at) * m_LineHeight);
      break;
    default:
      break;
  }
}

void ExtLabel::Repaint() {
  Refresh();
}

void ExtLabel::UserControl_Paint() {
  IgnoreErrors([&] { Cls(); });
  m_Words = SplitAtBlanks(m_Caption);
  if (m_Words.empty()) return;
  // Only the first kMaxWords words are laid out.
  const std::size_t count = std::min(m_Words.size(), kMaxWords);
  m_WordBoxes.assign(count, WordBox{});
  m_LaidOut.assign(count, false);
  // A caption can make one line more than it has words: a first word wider
  // than the text area leaves line 0 empty, and so does a text area of
  // width 0. The line arrays hold that line too.
  m_LineWidths.assign(count + 1, 0.0f);
  m_LineWordCounts.assign(count + 1, 0);
  const auto measure = [this](const std::string& text) {
    float w = 0;
    IgnoreErrors([&] { w = TextWidth(text); });
    return w;
  };
  // Style is reset before measuring so that the space width and line height come from the plain
  // font; tag words then change it as they are passed.
  ApplyTag("[R]");
  m_SpaceWidth = measure(" ");
  IgnoreErrors([&] { m_LineHeight = TextHeight(" "); });

  // Measuring pass.
  m_LastLine = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& word = m_Words[i];
    // A tag word takes no room in a formatted caption.
    if (ApplyTag(word) && m_Formatted) continue;
    const bool newline = word == kNewlineWord;
    const float w = newline ? 0.0f : measure(word);
    m_WordBoxes[i].Width = w;
    const float L = m_LineWidths[static_cast<std::size_t>(m_LastLine)];
    // A space is added only after a word already on the line. With a text width of 100, a line of
    // 90, a space of 5 and a word of 10, 105 exceeds 100 and the word starts a new line.
    const bool breaks = m_Wordwrap && L + (L > 0 ? m_SpaceWidth : 0.0f) + w > m_TextRect.Width;
    if (newline || breaks) {
      ++m_LastLine;
      // A line break word opens the new line and counts as one word of width 0 on it.
      m_LineWordCounts[static_cast<std::size_t>(m_LastLine)] = 1;
      m_LineWidths[static_cast<std::size_t>(m_LastLine)] = w;
    } else {
      auto& lineWidth = m_LineWidths[static_cast<std::size_t>(m_LastLine)];
      ++m_LineWordCounts[static_cast<std::size_t>(m_LastLine)];
      if (L > 0) lineWidth += m_SpaceWidth;
      lineWidth += w;
    }
  }

  // Drawing pass.
  ApplyTag("[R]");
  AlignLine(0);
  std::int16_t line = 0;
  std::int16_t position = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& word = m_Words[i];
    if (ApplyTag(word) && m_Formatted) continue;
    const bool newline = word == kNewlineWord;
    WordBox& box = m_WordBoxes[i];
    // The drawing pass decides breaks from the current pen position, whether the word's right edge
    // stays inside the text area.
    const bool fits = CurrentX() + box.Width <= m_TextRect.Left + m_TextRect.Width;
    if (newline || (m_Wordwrap && !fits)) {
      ++line;
      // Position counts the words on the current line from 1.
      position = 1;
      AlignLine(line);
    } else {
      ++position;
    }
    box.Left = CurrentX();
    box.Top = CurrentY();
    box.Height = m_LineHeight;
    m_LaidOut[i] = true;
    const auto at = static_cast<std::size_t>(line);
    // Justification applies only to lines before the last that hold at least two words.
    const bool justified = m_AlignHorz == 3 && line < m_LastLine && m_LineWordCounts[at] >= 2;
    // The last word of a justified line is placed flush against the right edge.
    if (justified && position == m_LineWordCounts[at])
      SetCurrentX(m_TextRect.Left + m_TextRect.Width - box.Width);
    if (!newline) {
      IgnoreErrors([&] { Print(word); });
      SetCurrentX(CurrentX() + m_SpaceWidth);
    }
    if (justified)
      SetCurrentX(CurrentX() +
                  Int((m_TextRect.Width - m_LineWidths[at]) / static_cast<float>(m_LineWordCounts[at] - 1)));
  }
}

std::int16_t ExtLabel::WordAt(float X, float Y) const {
  // Only words the last paint laid out: a tag word it skipped has no place,
  // not a box at the origin.
  const std::size_t count = std::min({m_Words.size(), m_WordBoxes.size(), m_LaidOut.size()});
  // Edges count as inside; the first matching word is returned and -1 when none matches.
  for (std::size_t k = 0; k < count; ++k) {
    if (!m_LaidOut[k]) continue;
    const WordBox& b = m_WordBoxes[k];
    if (b.Left <= X && X <= b.Left + b.Width && b.Top <= Y && Y <= b.Top + b.Height)
      return static_cast<std::int16_t>(k);
  }
  return -1;
}

bool ExtLabel::IsHotWord(std::int16_t Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= m_Words.size()) return false;
  bool hot = false;
  for (std::size_t k = 0; k <= static_cast<std::size_t>(Index); ++k)
    if (com::IEquals(m_Words[k], "[h]")) hot = !hot;
  return hot;
}

// --- Mouse ---

void ExtLabel::RaiseMouse(com::Event<std::int16_t*, std::int16_t*, float*, float*>& Event,
                          std::int16_t Button, std::int16_t Shift, float X, float Y) {
  // Handlers get pointers to the copies made for this call, so what they change is not used
  // afterwards.
  IgnoreErrors([&] { Event.Raise(&Button, &Shift, &X, &Y); });
}

void ExtLabel::UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  // The handlers get the arguments by reference; what they leave is used.
  IgnoreErrors([&] { MouseDown.Raise(&Button, &Shift, &X, &Y); });
  // Only a left button, as the handlers left it, goes on to find a word.
  if (Button != forms::vbLeftButton) return;
  const std::int16_t k = WordAt(X, Y);
  if (k < 0) return;
  // Click gets the word, its index and whether it lies inside [h] tags.
  IgnoreErrors([&] { Click.Raise(m_Words[static_cast<std::size_t>(k)], k, IsHotWord(k)); });
}

void ExtLabel::UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  RaiseMouse(MouseUp, Button, Shift, X, Y);
}

void ExtLabel::Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  RaiseMouse(MouseDown, Button, Shift, X, Y);
}

void ExtLabel::Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  RaiseMouse(MouseUp, Button, Shift, X, Y);
}

void ExtLabel::UserControl_MouseMove(std::int16_t, std::int16_t, float X, float Y) {
  // Capture is released on every move and taken again only while over hot text.
  win::ReleaseCapture();
  const std::int16_t k = WordAt(X, Y);
  const bool hot = k >= 0 && IsHotWord(k);
  // Keeps the mouse moves coming when the pointer leaves the control, so
  // that the pointer is restored on the first move off the hot text.
  if (hot) win::SetCapture(hWnd());
  // The pointer changes only when the pointer crosses into or out of hot text.
  if (hot == m_OverHotText) return;
  if (hot) {
    IgnoreErrors([&] { SetMouseIcon(modResourceAccess::LoadResCursor(kHandCursor)); });
    SetMousePointer(forms::vbCustom);
  } else {
    SetMousePointer(forms::vbDefault);
  }
  m_OverHotText = hot;
}
