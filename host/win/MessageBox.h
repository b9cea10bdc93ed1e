// Message boxes. Here there is no screen: every box is recorded, and its
// answer comes from a scripted queue (tests) or from the default button.
// Dialogs that ask as a message box does, with a "do not show again" check
// box, are shown, recorded and answered the same way.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace win {

// Styles and answers, as the platform numbers them.
enum MsgBoxStyle : std::int32_t {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
  vbApplicationModal = 0,
  vbSystemModal = 4096,
};

enum MsgBoxResult : std::int32_t {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7
};

// How a box was closed.
enum class Closed {
  DefaultButton,  // nobody answered it: its default button did
  Answered,       // by the answer queued for it
  OnTheScreen,    // a dialog, by the user who faced it, with its button
  CloseBox,       // a dialog still shown when its user was done, by its close box
};

struct ShownMessage {
  std::string prompt;
  std::int32_t style;
  std::string title;
  std::string checkCaption;  // the dialog's check box; empty for a plain box
  bool checked = false;      // how the check box was left
  Closed closed = Closed::DefaultButton;
  std::int32_t answer = vbOK;  // the button it returned (MsgBoxResult)
};

// Shows a modal message box and returns the button chosen.
std::int32_t MsgBox(const std::string& prompt, std::int32_t style = vbOKOnly, const std::string& title = {});
// The same with a check box: *checked holds its state before and after.
std::int32_t MsgBoxWithCheck(const std::string& prompt, std::int32_t style, const std::string& title,
                             const std::string& checkCaption, bool* checked);

// The buttons a box of the style shows, as MsgBoxResult values in their order.
std::vector<std::int32_t> BoxButtons(std::int32_t style);

// Test controls.
class MessageBoxes {
 public:
  static MessageBoxes& Instance();
  // An answer queued for a box: the button, whether it ticks the box's
  // check box, and a number of its queuer's own (the sandbox's script line).
  struct Answer {
    std::int32_t button;
    bool tick = false;
    std::int32_t from = 0;
  };
  // An answer that came to a box without its button: it is used up, and
  // the box (Shown()[box]) took its default button, as nobody answered it.
  struct Refusal {
    Answer answer;
    std::size_t box;
  };

  // Queues the answer for the next box; without one, the box's default
  // button answers. An answer can also tick the box's check box (and leaves
  // it alone when false); a box without one ignores that. A box that has
  // not the button refuses the answer (Refused).
  void QueueAnswer(std::int32_t answer, bool tickCheckBox = false, std::int32_t from = 0) {
    m_Answers.push_back(Answer{answer, tickCheckBox, from});
  }
  bool AnswerQueued() const { return !m_Answers.empty(); }
  // The answers queued that no box has come to yet.
  const std::deque<Answer>& Queued() const { return m_Answers; }
  const std::vector<Refusal>& Refused() const { return m_Refused; }
  // The next dialog that asks as a message box does and that no answer
  // waits for is left on the screen to whoever plays modal forms
  // (MessageDialog.h); without this, such a dialog is answered at once, as
  // a box is. TakeFaced uses up one such word.
  void FaceNextDialog() { ++m_Faced; }
  bool TakeFaced() {
    if (m_Faced == 0) return false;
    --m_Faced;
    return true;
  }
  // Notes a box as shown (and echoes it): a dialog that asks as a message
  // box does notes itself so when the user answered it on the screen.
  void Record(ShownMessage Shown);
  const std::vector<ShownMessage>& Shown() const { return m_Shown; }
  // Prints each box on standard error as it is shown (the sandbox).
  void SetEcho(bool echo) { m_Echo = echo; }
  void Reset() {
    m_Answers.clear();
    m_Refused.clear();
    m_Shown.clear();
    m_Faced = 0;
  }

 private:
  friend std::int32_t MsgBoxWithCheck(const std::string&, std::int32_t, const std::string&,
                                      const std::string&, bool*);
  std::deque<Answer> m_Answers;
  std::vector<Refusal> m_Refused;
  std::vector<ShownMessage> m_Shown;
  std::int32_t m_Faced = 0;
  bool m_Echo = false;
};

}  // namespace win
