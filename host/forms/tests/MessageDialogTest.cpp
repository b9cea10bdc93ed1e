// A dialog that asks as a message box does, answered by the message boxes'
// scripted answers.
#include <gtest/gtest.h>

#include <vector>

#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/MessageDialog.h"
#include "host/forms/ModalDriver.h"
#include "host/win/MessageBox.h"
#include "testsupport/HostState.h"

namespace {

class Dialog : public forms::Form {
 public:
  forms::Label message{*this};
  forms::CheckBox check{*this};
  forms::CommandButton ok{*this};
  int clicks = 0;
  com::Subscription okClick = ok.Click.Subscribe([this] {
    ++clicks;
    Hide();
  });
};

class MessageDialogTest : public ::testing::Test {
 protected:
  testsupport::ScopedMessageBoxes m_Boxes;

  std::shared_ptr<Dialog> Make(std::int16_t checked) {
    auto d = std::make_shared<Dialog>();
    d->SetCaption("Tallyweave");
    d->message.SetCaption("It failed.");
    d->check.SetCaption("Do not show this message again");
    d->check.SetValue(checked);
    return d;
  }
};

TEST_F(MessageDialogTest, TheAnswerMayTickTheBoxThenTheButtonIsPressed) {
  auto& boxes = win::MessageBoxes::Instance();
  struct Row {
    const char* name;
    bool queue, tick;
    std::int16_t before, after;
  } rows[] = {
      {"no answer queued", false, false, forms::vbUnchecked, forms::vbUnchecked},
      {"an answer that ticks", true, true, forms::vbUnchecked, forms::vbChecked},
      {"an answer that leaves it", true, false, forms::vbUnchecked, forms::vbUnchecked},
      {"ticked already", true, true, forms::vbChecked, forms::vbChecked},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    boxes.Reset();
    if (r.queue) boxes.QueueAnswer(win::vbOK, r.tick);
    auto d = Make(r.before);
    forms::ShowMessageDialog(*d, d->message, &d->check, d->ok);
    EXPECT_EQ(d->check.Value(), r.after);
    EXPECT_EQ(d->clicks, 1);
    EXPECT_FALSE(d->Visible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const auto& shown = boxes.Shown()[0];
    EXPECT_EQ(shown.prompt, "It failed.");
    EXPECT_EQ(shown.title, "Tallyweave");
    EXPECT_EQ(shown.checkCaption, "Do not show this message again");
    EXPECT_EQ(shown.checked, r.after == forms::vbChecked);
  }
  // A plain message box takes its answer and leaves no check box.
  boxes.QueueAnswer(win::vbNo, true);
  EXPECT_EQ(win::MsgBox("Sure?", win::vbYesNo), win::vbNo);
  EXPECT_EQ(boxes.Shown().back().checkCaption, "");
  EXPECT_FALSE(boxes.Shown().back().checked);
}

TEST_F(MessageDialogTest, AUserWhoPlaysModalFormsAnswersItOnTheScreenAndItIsNotedAsShown) {
  auto& boxes = win::MessageBoxes::Instance();
  auto& driver = forms::ModalDriver::Instance();
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  forms::Form owner;
  auto d = Make(forms::vbUnchecked);
  driver.Queue([&](forms::Form& shown) {
    EXPECT_EQ(&shown, d.get());
    EXPECT_EQ(shown.Owner(), &owner);
    EXPECT_TRUE(d->check.SimulateClick());
    EXPECT_TRUE(d->ok.SimulateClick());
  });
  forms::ShowMessageDialog(*d, d->message, &d->check, d->ok, &owner);
  EXPECT_EQ(d->clicks, 1);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].prompt, "It failed.");
  EXPECT_TRUE(boxes.Shown()[0].checked);
  // An answer queued for the next box goes before whoever plays the forms.
  driver.SetPlayer([](forms::Form&) { ADD_FAILURE() << "played"; });
  boxes.QueueAnswer(win::vbOK, true);
  auto e = Make(forms::vbUnchecked);
  forms::ShowMessageDialog(*e, e->message, &e->check, e->ok);
  EXPECT_EQ(e->check.Value(), forms::vbChecked);
  EXPECT_EQ(boxes.Shown().size(), 2u);
}

// Whoever plays every modal form (a session played step by step) faces such
// a dialog only when it said it would, once for each word; any other is
// answered at once by its default button, as a message box is. The boxes
// shown say how each was closed.
TEST_F(MessageDialogTest, APlayerFacesTheDialogOnlyWhenItSaidItWould) {
  auto& boxes = win::MessageBoxes::Instance();
  auto& driver = forms::ModalDriver::Instance();
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  int played = 0;
  bool pressOk = true;
  driver.SetPlayer([&](forms::Form& shown) {
    ++played;
    auto& d = dynamic_cast<Dialog&>(shown);
    EXPECT_TRUE(d.check.SimulateClick());
    if (pressOk) {
      EXPECT_TRUE(d.ok.SimulateClick());
    }
  });
  struct Row {
    const char* name;
    bool face, queueAnswer, pressOk;
    int played;
    win::Closed closed;
    bool checked;
  } rows[] = {
      {"nobody said so", false, false, true, 0, win::Closed::DefaultButton, false},
      {"the player faces it", true, false, true, 1, win::Closed::OnTheScreen, true},
      {"the word was used up", false, false, true, 0, win::Closed::DefaultButton, false},
      {"the player leaves it shown", true, false, false, 1, win::Closed::CloseBox, true},
      {"an answer goes first", true, true, true, 0, win::Closed::Answered, false},
      {"the word waits for the next", false, false, true, 1, win::Closed::OnTheScreen, true},
  };
  // Not reset between rows: a word not used stays for the next dialog.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t before = boxes.Shown().size();
    played = 0;
    pressOk = r.pressOk;
    if (r.face) boxes.FaceNextDialog();
    if (r.queueAnswer) boxes.QueueAnswer(win::vbOK);
    auto d = Make(forms::vbUnchecked);
    forms::ShowMessageDialog(*d, d->message, &d->check, d->ok);
    EXPECT_FALSE(d->Visible());
    EXPECT_EQ(played, r.played);
    ASSERT_EQ(boxes.Shown().size(), before + 1);
    EXPECT_EQ(boxes.Shown().back().closed, r.closed);
    EXPECT_EQ(boxes.Shown().back().answer, win::vbOK);
    EXPECT_EQ(boxes.Shown().back().checked, r.checked);
  }
  // Nothing is left to face once the words are used: a plain box never uses one.
  boxes.FaceNextDialog();
  EXPECT_EQ(win::MsgBox("Sure?", win::vbYesNo), win::vbYes);
  EXPECT_EQ(boxes.Shown().back().closed, win::Closed::DefaultButton);
  EXPECT_TRUE(boxes.TakeFaced());
  EXPECT_FALSE(boxes.TakeFaced());
}

TEST_F(MessageDialogTest, ABoxOnAFormOutOfReachCannotBeClicked) {
  auto d = Make(forms::vbUnchecked);
  EXPECT_FALSE(d->check.SimulateClick());
  d->Show();
  EXPECT_TRUE(d->check.SimulateClick());
  EXPECT_EQ(d->check.Value(), forms::vbChecked);
  EXPECT_TRUE(d->check.SimulateClick());
  EXPECT_EQ(d->check.Value(), forms::vbUnchecked);
}

}  // namespace
