/*
 * Answers message boxes with no screen. Each box takes the next queued answer, keeps its default
 * button when none waits or the button is missing, and is recorded with how it closed.
 */
#include "host/win/MessageBox.h"

#include <algorithm>
#include <iostream>

namespace win {

std::vector<std::int32_t> BoxButtons(std::int32_t style) {
  static const std::vector<std::int32_t> kButtons[6] = {
      {vbOK},        {vbOK, vbCancel},   {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
      {vbYes, vbNo}, {vbRetry, vbCancel}};
  const std::int32_t buttons = style & 7;
  // Only the low three bits pick the set; the values 6 and 7 show a lone OK.
  return buttons < 6 ? kButtons[buttons] : kButtons[0];
}

namespace {
// The default button is the first, second or third; one past the last is the last.
std::int32_t DefaultAnswer(std::int32_t style) {
  const auto buttons = BoxButtons(style);
  // Button3 is tested first, so both flags mean the third; vbYesNo with vbDefaultButton3 has two
  // buttons, so min clamps index 2 to 1, giving vbNo.
  const std::size_t defIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
  return buttons[std::min(defIndex, buttons.size() - 1)];
}
}  // namespace

MessageBoxes& MessageBoxes::Instance() {
  static MessageBoxes boxes;
  return boxes;
}

std::int32_t MsgBox(const std::string& prompt, std::int32_t style, const std::string& title) {
  bool unused = false;
  // With an empty caption a queued tick is ignored, and the recorded checked stays false.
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
    const auto buttons = BoxButtons(style);
    // A refused answer is still used up, and is logged with the index this box is about to take in
    // Shown.
    if (std::find(buttons.begin(), buttons.end(), a.button) == buttons.end()) {
      // No user can press a button the box does not have.
      boxes.m_Refused.push_back(MessageBoxes::Refusal{a, boxes.m_Shown.size()});
    } else {
      answer = a.button;
      closed = Closed::Answered;
      if (a.tick && !checkCaption.empty()) *checked = true;
    }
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
