#include <gtest/gtest.h>

#include "host/win/MessageBox.h"
#include "testsupport/HostState.h"

namespace {

// A queued answer is taken by a box that has its button; a box without it
// refuses it, as no user can press a button that is not there, and takes
// its default button. The refusal names the answer and the box.
TEST(MessageBoxTest, AnAnswerIsTakenOnlyByABoxThatHasItsButton) {
  testsupport::ScopedMessageBoxes guard;
  auto& boxes = win::MessageBoxes::Instance();
  struct Row {
    std::int32_t style, answer, returned;
    bool refused;
  } rows[] = {
      {win::vbOKOnly, win::vbOK, win::vbOK, false},
      {win::vbOKOnly, win::vbNo, win::vbOK, true},
      {win::vbYesNo | win::vbDefaultButton2, win::vbYes, win::vbYes, false},
      {win::vbYesNo | win::vbDefaultButton2, win::vbCancel, win::vbNo, true},
      {win::vbYesNoCancel, win::vbCancel, win::vbCancel, false},
      {win::vbRetryCancel | win::vbCritical, win::vbIgnore, win::vbRetry, true},
      {win::vbAbortRetryIgnore | win::vbDefaultButton3, win::vbIgnore, win::vbIgnore, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "style " << r.style << ", answer " << r.answer);
    boxes.Reset();
    boxes.QueueAnswer(r.answer, false, 12);
    EXPECT_EQ(win::MsgBox("Sure?", r.style), r.returned);
    EXPECT_FALSE(boxes.AnswerQueued());
    ASSERT_EQ(boxes.Refused().size(), r.refused ? 1u : 0u);
    EXPECT_EQ(boxes.Shown()[0].closed, r.refused ? win::Closed::DefaultButton : win::Closed::Answered);
    if (r.refused) {
      EXPECT_EQ(boxes.Refused()[0].answer.button, r.answer);
      EXPECT_EQ(boxes.Refused()[0].answer.from, 12);
      EXPECT_EQ(boxes.Refused()[0].box, 0u);
    }
  }
  // An answer no box came to stays queued, with who queued it.
  boxes.QueueAnswer(win::vbYes, true, 7);
  ASSERT_EQ(boxes.Queued().size(), 1u);
  EXPECT_EQ(boxes.Queued()[0].from, 7);
}

}  // namespace
