/*
 * Tests the background-timing dialog, which is reached through the advanced dialog and edits
 * ProcessingDelay, QueuedWorkTimeInterval and QueuedWorkTimechunk in the working settings. Each
 * test seeds the working settings, passes OpenBackground a script of simulated clicks and typing
 * on the background dialog, and then reads back what was stored. The script is handed to Then
 * before Open runs, and Open's Adjust click is what shows the background dialog. The tests cover
 * how values load, range checks when focus leaves a box, rounding on OK, the warning before the
 * delay is ticked, error logging, the version where the delay is disabled, read-only settings and
 * layout.
 */
#include <gtest/gtest.h>

#include "options/frmBackgroundAdjust.h"
#include "options/tests/AdvancedFixture.h"

namespace options::testing {
namespace {

class frmBackgroundAdjustTest : public AdvancedFixture {
 protected:
  // Opens the background dialog from the advanced dialog's Adjust button and
  // applies the advanced dialog afterwards.
  void OpenBackground(std::function<void(frmBackgroundAdjust&)> script) {
    // The script must be registered first, because the Adjust click inside Open shows the
    // background dialog and the script has to be waiting by then.
    Then<frmBackgroundAdjust>(std::move(script));
    Open([](frmAdvanced& f) {
      f.cmdAdjBackground.SimulateClick();
      // Whichever button is usable closes the advanced dialog, so Open returns whether or not its
      // OK ended up enabled.
      if (f.cmdOk.Enabled())
        f.cmdOk.SimulateClick();
      else
        f.cmdCancel.SimulateClick();
    });
  }
};

TEST_F(frmBackgroundAdjustTest, TheDelayShowsAsItsBoxAndOkStoresZeroWhileItIsOff) {
  struct Row {
    std::int32_t stored;
    bool ticked;
    const char* shown;
  };
  // A stored 0 loads the delay unticked, with 2000 in a disabled box; a stored 5000 loads it
  // ticked, with 5000 in an enabled box. In both rows the interval and time boxes show 10 and OK
  // starts disabled.
  const Row rows[] = {{0, false, "2000"}, {5000, true, "5000"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    FreshSettings();
    working.Let("ProcessingDelay", row.stored);
    OpenBackground([&](frmBackgroundAdjust& b) {
      EXPECT_EQ(b.chkDelay.Value() == forms::vbChecked, row.ticked);
      EXPECT_EQ(b.txtDelay.Text(), row.shown);
      EXPECT_EQ(b.txtDelay.Enabled(), row.ticked);
      EXPECT_EQ(b.txtInterval.Text(), "10");
      EXPECT_EQ(b.txtTime.Text(), "10");
      EXPECT_FALSE(b.cmdOk.Enabled());
      // The ticked row is unticked first, so both rows close with the delay off.
      if (row.ticked) b.chkDelay.SimulateClick();
      // A new interval is the change that enables OK; in the first row it is the only change.
      b.txtInterval.SimulateTyping("25");
      EXPECT_TRUE(b.cmdOk.Enabled());
      b.cmdOk.SimulateClick();
    });
    // Both rows store 0, so an unticked delay is written as 0 whatever its box still shows, even
    // 2000 or 5000.
    EXPECT_EQ(working.Long("ProcessingDelay"), 0);
    EXPECT_EQ(working.Long("QueuedWorkTimeInterval"), 25);
  }
}

TEST_F(frmBackgroundAdjustTest, EachBoxRefusesValuesOutsideItsRange) {
  struct Row {
    forms::TextBox frmBackgroundAdjust::*box;
    const char* typed;
    bool valid;
    std::int32_t message;
  };
  // Each row types into one box and gives whether the value passes and which resource message a
  // refusal shows: 2405 for interval and time, 2408 for delay. By the rows, the interval accepts
  // 2000 and refuses 2001 and 0, the time refuses 0.5 and 3000, and the delay accepts 60000 and
  // refuses 60001.
  const Row rows[] = {
      {&frmBackgroundAdjust::txtInterval, "2001", false, 2405},
      {&frmBackgroundAdjust::txtInterval, "2000", true, 0},
      {&frmBackgroundAdjust::txtInterval, "0", false, 2405},
      {&frmBackgroundAdjust::txtTime, "12abc", false, 2405},
      {&frmBackgroundAdjust::txtTime, "0.5", false, 2405},
      {&frmBackgroundAdjust::txtTime, "1", true, 0},
      {&frmBackgroundAdjust::txtDelay, "60001", false, 2408},
      {&frmBackgroundAdjust::txtDelay, "60000", true, 0},
      // An exponent counts: the value is the whole number, however large.
      {&frmBackgroundAdjust::txtInterval, "2e3", true, 0},
      {&frmBackgroundAdjust::txtTime, "3e3", false, 2405},
      {&frmBackgroundAdjust::txtTime, "1e999", false, 2405},
      {&frmBackgroundAdjust::txtDelay, "6e4", true, 0},
      {&frmBackgroundAdjust::txtDelay, "1e999", false, 2408},
  };
  // A nonzero delay loads ticked, as in the first test, so the delay box is enabled for its rows.
  working.Let("ProcessingDelay", 100);
  OpenBackground([&](frmBackgroundAdjust& b) {
    for (const auto& row : rows) {
      forms::TextBox& box = b.*row.box;
      SCOPED_TRACE(box.Name() + " " + row.typed);
      // Clearing the recorded boxes means Shown() holds only this row's refusal.
      win::MessageBoxes::Instance().Reset();
      Type(box, row.typed);
      // Letters after the number fail only the leaving test.
      EXPECT_EQ(b.cmdOk.Enabled(), row.valid || std::string(row.typed) == "12abc");
      // Moving the focus away runs the box's leave check; a refused value keeps the focus in the
      // box and shows exactly one critical box.
      b.chkDelay.SetFocus();
      EXPECT_EQ(box.HasFocus(), !row.valid);
      ASSERT_EQ(Shown().size(), row.valid ? 0u : 1u);
      if (!row.valid) {
        EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(row.message));
        EXPECT_EQ(Shown()[0].style, win::vbCritical);
        EXPECT_EQ(Shown()[0].title, "PLH");
        // Putting back a valid value lets the next row's focus change succeed, and the dialog is
        // left valid.
        Type(box, "10");
      }
    }
    // Cancel discards every typed value, so the interval stays at the 10 it loaded with.
    b.cmdCancel.SimulateClick();
  });
  EXPECT_EQ(working.Long("QueuedWorkTimeInterval"), 10);
}

TEST_F(frmBackgroundAdjustTest, OkRoundsHalvesToTheEvenNeighbour) {
  working.Let("QueuedWorkTimeInterval", 5000);  // out of range: OK waits for a valid value
  working.Let("ProcessingDelay", 0);
  OpenBackground([&](frmBackgroundAdjust& b) {
    // Halves round to the even neighbour: the time 2.5 becomes 2, the interval 1.5 becomes 2 and
    // the delay 3.5 becomes 4.
    b.txtTime.SimulateTyping("2.5");
    // The interval still holds the out-of-range 5000, so the valid time alone does not enable OK.
    EXPECT_FALSE(b.cmdOk.Enabled());
    b.txtInterval.SimulateTyping("1.5");
    b.chkDelay.SimulateClick();
    b.txtDelay.SimulateTyping("3.5");
    EXPECT_TRUE(b.cmdOk.Enabled());
    b.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("QueuedWorkTimechunk"), 2);
  EXPECT_EQ(working.Long("QueuedWorkTimeInterval"), 2);
  EXPECT_EQ(working.Long("ProcessingDelay"), 4);
}

TEST_F(frmBackgroundAdjustTest, TickingTheDelayOnLaterClientsAsksFirst) {
  working.Let("ProcessingDelay", 0);
  for (auto answer : {win::vbOK, win::vbCancel}) {
    SCOPED_TRACE(answer);
    win::MessageBoxes::Instance().Reset();
    Answer(answer);
    OpenBackground([&](frmBackgroundAdjust& b) {
      b.chkDelay.SimulateClick();
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2409));
      EXPECT_EQ(Shown()[0].style, win::vbExclamation | win::vbOKCancel);
      EXPECT_EQ(b.chkDelay.Value() == forms::vbChecked, answer == win::vbOK);
      EXPECT_EQ(b.txtDelay.Enabled(), answer == win::vbOK);
      b.cmdCancel.SimulateClick();
    });
  }
  // With this client version no warning appears: the tick takes effect at once and Shown() stays
  // empty.
  app->SetVersion("11.0.0.8010");
  win::MessageBoxes::Instance().Reset();
  OpenBackground([&](frmBackgroundAdjust& b) {
    b.chkDelay.SimulateClick();
    EXPECT_TRUE(b.txtDelay.Enabled());
    b.cmdCancel.SimulateClick();
  });
  EXPECT_TRUE(Shown().empty());
}

TEST_F(frmBackgroundAdjustTest, LoadingAStoredDelayAsksNothing) {
  working.Let("ProcessingDelay", 5000);
  Answer(win::vbCancel);  // waiting for another box
  OpenBackground([&](frmBackgroundAdjust& b) {
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(b.chkDelay.Value(), forms::vbChecked);
    EXPECT_TRUE(b.txtDelay.Enabled());
    // Changing only the time enables OK, so the loaded 5000 delay is written back unchanged.
    b.txtTime.SimulateTyping("15");
    b.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("ProcessingDelay"), 5000);
  // The Cancel answer is still queued, which shows that loading a stored delay raised no question.
  EXPECT_TRUE(win::MessageBoxes::Instance().AnswerQueued());
}

TEST_F(frmBackgroundAdjustTest, AnErrorInAHandlerIsLoggedAndShown) {
  working.Let("ProcessingDelay", 0);
  OpenBackground([&](frmBackgroundAdjust& b) {
    // Ticking the delay asks the add-in for the client's version: it has stopped.
    addin->utilsMissing = true;
    b.chkDelay.SimulateClick();
    // The flag is cleared before Cancel, so only the tick's failure is logged.
    addin->utilsMissing = false;
    b.cmdCancel.SimulateClick();
  });
  // One error is logged under the handler's module and procedure, and one box shows the add-in's
  // message text.
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Module, "frmBackgroundAdjust");
  EXPECT_EQ(log.errors[0].Procedure, "chkDelay_Click");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].prompt.find("The add-in has stopped."), std::string::npos);
}

TEST_F(frmBackgroundAdjustTest, OnThe2000ClientTheTimingsCanStillBeChanged) {
  app->SetVersion("9.0.0.2711");
  working.Let("ProcessingDelay", 5000);
  OpenBackground([&](frmBackgroundAdjust& b) {
    // On this version the delay is disabled and shows unticked with 0, even though 5000 is stored.
    EXPECT_FALSE(b.chkDelay.Enabled());
    EXPECT_EQ(b.chkDelay.Value(), forms::vbUnchecked);
    EXPECT_EQ(b.txtDelay.Text(), "0");
    EXPECT_FALSE(b.txtDelay.Enabled());
    b.txtInterval.SimulateTyping("50");
    EXPECT_TRUE(b.cmdOk.Enabled());
    b.cmdOk.SimulateClick();
  });
  EXPECT_EQ(working.Long("QueuedWorkTimeInterval"), 50);
  // OK writes the new interval and writes the delay as 0, so the stored 5000 is dropped.
  EXPECT_EQ(working.Long("ProcessingDelay"), 0);
}

TEST_F(frmBackgroundAdjustTest, WithoutWriteAccessItOnlyShowsTheValues) {
  DenySettingsWrites();
  working.Let("ProcessingDelay", 5000);
  OpenBackground([&](frmBackgroundAdjust& b) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&b.txtInterval, &b.txtTime, &b.txtDelay,
                                                                    &b.chkDelay, &b.cmdOk})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    // Setting the text directly still leaves OK disabled, and only the close box ends the dialog.
    b.txtInterval.SetText("50");
    EXPECT_FALSE(b.cmdOk.Enabled());
    b.SimulateCloseBox();
    EXPECT_FALSE(b.Visible());
  });
  // Nothing was written, so the interval keeps its default of 10.
  EXPECT_EQ(working.Long("QueuedWorkTimeInterval"), 10);
}

TEST_F(frmBackgroundAdjustTest, TheFieldsFollowTheLongestCaption) {
  OpenBackground([&](frmBackgroundAdjust& b) {
    // The caption labels share one width and the check box matches it. Every field starts right of
    // the labels, and the form is 10 wider than Cancel's right edge.
    EXPECT_EQ(b.lblInterval.Width(), b.lblTime.Width());
    EXPECT_EQ(b.chkDelay.Width(), b.lblInterval.Width());
    EXPECT_GT(b.txtInterval.Left(), b.lblInterval.Left() + b.lblInterval.Width());
    EXPECT_EQ(b.txtDelay.Left(), b.txtTime.Left());
    EXPECT_GT(b.cmdOk.Left(), b.lblMs1.Left() + b.lblMs1.Width());
    EXPECT_EQ(b.Width(), b.cmdCancel.Left() + b.cmdCancel.Width() + 10);
    b.cmdCancel.SimulateClick();
  });
}

}  // namespace
}  // namespace options::testing
