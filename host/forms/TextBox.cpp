/*
 * Implements the text box's text and selection. Positions are counted in UTF-8 characters and
 * turned into byte offsets by ByteAt only when slicing. SetText resets the selection, and
 * SetSelText leaves a caret after the inserted text. Both raise Change only when the text really
 * differs, holding KeepForm's result while handlers run. SimulateTyping works inside UserAction,
 * trims the typed text to the room MaxLength leaves, and then goes through SetSelText.
 */
#include "host/forms/TextBox.h"

#include <algorithm>

#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

namespace {

// Byte offset of the character at Index in a UTF-8 text.
std::size_t ByteAt(const std::string& s, std::int32_t Index) {
  std::size_t i = 0;
  // Each step passes a lead byte and then its continuation bytes (10xxxxxx); an Index past the end
  // stops at s.size().
  for (std::int32_t n = 0; i < s.size() && n < Index; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::int32_t Length(const std::string& s) {
  return static_cast<std::int32_t>(CharacterCount(s));
}

}  // namespace

TextBox::TextBox(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 100, 21);
}

void TextBox::SetText(std::string Text) {
  m_SelStart = 0;
  m_SelLength = 0;
  // The selection is reset even when the text is unchanged, and then no Change is raised.
  if (Text == m_Text) return;
  m_Text = std::move(Text);
  auto keep = KeepForm();
  Change.Raise();
}

void TextBox::SetSelStart(std::int32_t Start) {
  m_SelStart = std::clamp(Start, 0, Length(m_Text));
  m_SelLength = 0;
}

void TextBox::SetSelLength(std::int32_t Length) {
  // Bounded by the characters after SelStart: with a 5-character text and SelStart 3, the length
  // is at most 2.
  m_SelLength = std::clamp(Length, 0, forms::Length(m_Text) - m_SelStart);
}

std::string TextBox::SelText() const {
  const std::size_t a = ByteAt(m_Text, m_SelStart), b = ByteAt(m_Text, m_SelStart + m_SelLength);
  return m_Text.substr(a, b - a);
}

void TextBox::SetSelText(const std::string& Text) {
  const std::size_t a = ByteAt(m_Text, m_SelStart), b = ByteAt(m_Text, m_SelStart + m_SelLength);
  std::string next = m_Text.substr(0, a) + Text + m_Text.substr(b);
  // The caret lands after the inserted text: SelStart 2 plus "ab" puts it at 4, with nothing
  // selected.
  const std::int32_t caret = m_SelStart + Length(Text);
  const bool changed = next != m_Text;
  m_Text = std::move(next);
  m_SelStart = caret;
  m_SelLength = 0;
  if (!changed) return;
  auto keep = KeepForm();
  Change.Raise();
}

bool TextBox::SimulateTyping(const std::string& Text) {
  bool typed = false;
  UserAction([&] {
    if (m_Locked) return;
    std::string text = Text;
    if (m_MaxLength > 0) {
      // Room counts characters left once the selection is replaced: MaxLength 5, a 4-character
      // text and 1 selected give room 2, so "xyz" is typed as "xy".
      const std::int32_t room = std::max(m_MaxLength - (Length(m_Text) - m_SelLength), 0);
      text = text.substr(0, ByteAt(text, room));
    }
    SetSelText(text);
    typed = true;
  });
  return typed;
}

void TextBox::Draw(Surface& S) {
  const float w = Width(), h = Height();
  S.FillRect(0, 0, w, h, Enabled() ? m_BackColor : vbButtonFace);
  painting::Edge(S, 0, 0, w, h, true);
  Surface::Area inside(S, 3, 2, w - 6, h - 4);
  const float lh = S.TextHeight(GetFont(), " ");
  // Single-line text is centred in the inner height h - 4; multiline text starts at the top.
  const float top = m_MultiLine ? 0 : std::max((h - 4 - lh) / 2, 0.0f);
  painting::TextBlock(S, GetFont(), m_ForeColor, 0, top, w - 6, h - 4, m_Text, m_Alignment, m_MultiLine,
                      false, Enabled());
}

}  // namespace forms
