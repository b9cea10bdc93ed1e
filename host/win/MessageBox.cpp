#include "host/win/MessageBox.h"

#include <iostream>

namespace win {

namespace {
std::int32_t DefaultAnswer(std::int32_t style) {
  const std::int32_t buttons = style & 7;
  const int defIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
  static const std::int32_t table[6][3] = {{vbOK, vbOK, vbOK},           {vbOK, vbCancel, vbCancel},
                                           {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                           {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
  return buttons < 6 ? table[buttons][defIndex] : vbOK;
}
}  // namespace

MessageBoxes& MessageBoxes::Instance() {
  static MessageBoxes boxes;
  return boxes;
}

std::int32_t MsgBox(const std::string& prompt, std::int32_t style, const std::string& title) {
  bool unused = false;
  return MsgBoxWithCheck(prompt, style, title, {}, &unused);
}

std::int32_t MsgBoxWithCheck(const std::string& prompt, std::int32_t style, const std::string& title,
                             const std::string& checkCaption, bool* checked) {
  auto& boxes = MessageBoxes::Instance();
  std::int32_t answer = DefaultAnswer(style);
  Closed closed = Closed::DefaultButton;
  if (!boxes.m_Answers.empty()) {
    const auto a = boxes.m_Answers.front();
    boxes.m_Answers.pop_front();
    answer = a.button;
    closed = Closed::Answered;
    if (a.tick && !checkCaption.empty()) *checked = true;
  }
  boxes.Record(ShownMessage{prompt, style, title, checkCaption, *checked, closed, answer});
  return answer;
}

void MessageBoxes::Record(ShownMessage Shown) {
  if (m_Echo)
    std::cerr << "[" << Shown.title << "] " << Shown.prompt
              << (Shown.checkCaption.empty() ? "" : " [" + Shown.checkCaption + "]") << "\n";
  m_Shown.push_back(std::move(Shown));
}

}  // namespace win
