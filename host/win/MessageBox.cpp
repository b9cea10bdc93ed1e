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
  auto& boxes = MessageBoxes::Instance();
  boxes.m_Shown.push_back(ShownMessage{prompt, style, title});
  if (boxes.m_Echo) std::cerr << "[" << title << "] " << prompt << "\n";
  if (!boxes.m_Answers.empty()) {
    std::int32_t a = boxes.m_Answers.front();
    boxes.m_Answers.pop_front();
    return a;
  }
  return DefaultAnswer(style);
}

}  // namespace win
