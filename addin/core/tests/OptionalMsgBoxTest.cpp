// The suppressible message box and its dialog.
#include <gtest/gtest.h>

#include "UtilsFixture.h"
#include "addin/core/frmOptionalMsgBox.h"
#include "host/forms/FormPicture.h"
#include "host/forms/ModalDriver.h"
#include "host/forms/Screen.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "resources/StringTable.h"
#include "support/modResourceAccess.h"
#include "testsupport/HostState.h"

namespace {

using OptionalMsgBox = UtilsFixture;

TEST_F(OptionalMsgBox, TickingTheBoxHidesThatMessageForGood) {
  auto& boxes = win::MessageBoxes::Instance();
  // No answer is queued yet, so this first box is answered with the check box left clear and the
  // message stays enabled.
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "It failed.\r\n\r\nOffer", "Tallyweave");
  // Queues the answer for the next box: OK, with the check box ticked.
  boxes.QueueAnswer(win::vbOK, true);
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "It failed again.", "Tallyweave");
  // The ticked box suppressed this message id, so this call shows nothing. The next call uses
  // another id and still shows.
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "Not shown.", "Tallyweave");
  utils->OptionalMsgBox(HideMsg_ProblemAuditingItem, "Another message.", "Tallyweave");

  ASSERT_EQ(boxes.Shown().size(), 3u);
  const auto& first = boxes.Shown()[0];
  EXPECT_EQ(first.prompt, "It failed.\r\n\r\nOffer");
  EXPECT_EQ(first.title, "Tallyweave");
  EXPECT_EQ(first.checkCaption, "Do not show this message again");
  EXPECT_FALSE(first.checked);
  EXPECT_TRUE(boxes.Shown()[1].checked);
  EXPECT_EQ(boxes.Shown()[2].prompt, "Another message.");

  // Stored for the user, so a new settings object knows it too.
  EXPECT_TRUE(RegSettings().DialogSuppressed(HideMsg_ProblemProcessingItem));
  EXPECT_FALSE(RegSettings().DialogSuppressed(HideMsg_ProblemAuditingItem));
}

TEST_F(OptionalMsgBox, TheDialogSpeaksTheUsersLanguage) {
  win::SetUserLanguage(1036);
  utils->OptionalMsgBox(HideMsg_CantConnectToFolders, "Échec.", "Tallyweave");
  win::SetUserLanguage(1033);
  ASSERT_EQ(win::MessageBoxes::Instance().Shown().size(), 1u);
  // The check box caption comes from the user's language at the time of the call.
  EXPECT_EQ(win::MessageBoxes::Instance().Shown()[0].checkCaption, "Ne plus afficher ce message");
}

TEST_F(OptionalMsgBox, AFailureReachesTheCallerWithTheProcedureInItsTrail) {
  // Without a settings object the call fails before showing anything. The error carries
  // OptionalMsgBox in its Source trail.
  host->settings.reset();
  try {
    utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "x", "Tallyweave");
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), com::errObjectNotSet);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.OptionalMsgBox")) << e.Source();
  }
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

TEST_F(OptionalMsgBox, DisplaySetsEveryTextAndReturnsOnceOKHidesTheForm) {
  auto form = std::make_shared<frmOptionalMsgBox>();
  // The final true starts the check box ticked.
  form->Display("Message", "Title", "Hide it", "Fine", true);
  EXPECT_EQ(form->lblMsg.Caption(), "Message");
  EXPECT_EQ(form->Caption(), "Title");
  EXPECT_EQ(form->chkDontShow.Caption(), "Hide it");
  EXPECT_EQ(form->chkDontShow.Value(), forms::vbChecked);
  EXPECT_EQ(form->cmdOk.Caption(), "Fine");
  EXPECT_TRUE(form->Loaded());
  // Display returns with the form still loaded but hidden.
  EXPECT_FALSE(form->Visible());
}

struct Place {
  float left, top, width, height;
  // The defaulted equality compares all four coordinates, so one off value fails the layout check.
  friend bool operator==(const Place&, const Place&) = default;
};
Place PlaceOf(const forms::Control& c) {
  return {c.Left(), c.Top(), c.Width(), c.Height()};
}

TEST_F(OptionalMsgBox, TheDialogIsLaidOutAsDesignedInTahomaAndShownOverItsOwner) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  auto form = std::make_shared<frmOptionalMsgBox>();
  // The design's twips, 15 to a pixel.
  EXPECT_EQ(PlaceOf(form->lblMsg), (Place{8, 8, 392, 165}));
  EXPECT_EQ(PlaceOf(form->chkDontShow), (Place{8, 184, 289, 25}));
  EXPECT_EQ(PlaceOf(form->cmdOk), (Place{312, 184, 81, 25}));
  // 408 is the label's left 8, its width 392 and a right margin of 8. 217 is the row top 184, the
  // row height 25 and a margin of 8.
  EXPECT_EQ(form->ScaleWidth(), 408);
  EXPECT_EQ(form->ScaleHeight(), 217);
  for (const forms::Control* c : form->AllControls()) {
    SCOPED_TRACE(c->Name());
    EXPECT_EQ(c->GetFont().Name, "Tahoma");
    EXPECT_EQ(c->GetFont().Size, 8.25f);
  }

  // Someone at the screen: the dialog is the window the user faces, modal
  // over its owner, until its OK hides it.
  auto owner = std::make_shared<forms::Form>();
  owner->Show();
  std::int32_t pictureWidth = 0;
  // Runs while the form is shown modally, and checks that it is modal over the given owner and is
  // the active form. It draws the form, ticks the box and presses OK as a user would.
  forms::ModalDriver::Instance().QueueFor<frmOptionalMsgBox>([&](frmOptionalMsgBox& shown) {
    EXPECT_TRUE(shown.ShownModally());
    EXPECT_EQ(shown.Owner(), owner.get());
    EXPECT_EQ(forms::Form::ActiveForm(), &shown);
    pictureWidth = forms::DrawForm(shown)->Width();
    EXPECT_TRUE(shown.chkDontShow.SimulateClick());
    EXPECT_TRUE(shown.cmdOk.SimulateClick());
  });
  form->Display("It failed.", "Tallyweave", "Do not show this message again", "OK", false, owner);
  // The drawn picture must be as wide as the form, checked after Display returns because the width
  // is read inside the handler.
  EXPECT_EQ(pictureWidth, static_cast<std::int32_t>(form->Width()));
  EXPECT_FALSE(form->Visible());
  // OK closed the dialog, not the driver.
  EXPECT_FALSE(forms::ModalDriver::Instance().ShownForms().back().closedByDriver);
  // Answered on the screen, it is noted among the boxes shown as the user left it.
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].prompt, "It failed.");
  // A dialog answered on screen is recorded like any message box, with the check box state the
  // user left.
  EXPECT_TRUE(shown[0].checked);
}

TEST_F(OptionalMsgBox, ThePlayedDialogSuppressesItsMessageWhenTheUserTicksTheBox) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  // The player answers every dialog shown: it ticks the box and presses OK.
  forms::ModalDriver::Instance().SetPlayer([](forms::Form& shown) {
    auto& box = dynamic_cast<frmOptionalMsgBox&>(shown);
    box.chkDontShow.SimulateClick();
    box.cmdOk.SimulateClick();
  });
  // Sends the next box to the real dialog, so the player's tick reaches the stored settings.
  win::MessageBoxes::Instance().FaceNextDialog();
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "It failed.", "Tallyweave");
  EXPECT_TRUE(RegSettings().DialogSuppressed(HideMsg_ProblemProcessingItem));
  // An answer queued for the next box still answers it, the player aside.
  win::MessageBoxes::Instance().QueueAnswer(win::vbOK, false);
  utils->OptionalMsgBox(HideMsg_ProblemAuditingItem, "Also failed.", "Tallyweave");
  // The queued answer with the box clear wins over the player's tick, so this id stays enabled.
  // The dialog was still shown both times.
  EXPECT_FALSE(RegSettings().DialogSuppressed(HideMsg_ProblemAuditingItem));
  EXPECT_EQ(forms::ModalDriver::Instance().ShownForms().size(), 2u);
}

TEST_F(OptionalMsgBox, EveryMessageShowsWholeInEveryLanguage) {
  // Raster drawing, so text that does not fit or is covered can be measured.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  for (std::int32_t language : resources::StringTable::Languages()) {
    SCOPED_TRACE(language);
    win::SetUserLanguage(language);
    // The four uses' texts, with an item's subject and the error's details
    // where a use adds them.
    for (std::int32_t id : {1100, 1101, 2650, 2700}) {
      SCOPED_TRACE(id);
      // Fails the test for each text that is cut off or covered, then presses OK so Display
      // returns.
      forms::ModalDriver::Instance().QueueFor<frmOptionalMsgBox>([&](frmOptionalMsgBox& shown) {
        for (const auto& h : forms::HiddenTexts(shown))
          ADD_FAILURE() << "\"" << h.text << "\" of " << h.control
                        << (h.coveredBy.empty() ? " is cut off" : " is covered");
        shown.cmdOk.SimulateClick();
      });
      auto form = std::make_shared<frmOptionalMsgBox>();
      // Each of the four message texts is padded with a long subject and an error line, and uses
      // the title, check caption and OK text resources the real call uses, so the worst length is
      // measured.
      form->Display(modResourceAccess::GetResString(id) +
                        "\r\n\r\nRe: Quarterly figures for the north-east region" +
                        "\r\n\r\nError 440: Automation error",
                    modResourceAccess::GetResString(2), modResourceAccess::GetResString(504),
                    modResourceAccess::GetResString(500), false);
    }
  }
  // Restores 1033 for later tests, since this test changes the language for each pass.
  win::SetUserLanguage(1033);
}

}  // namespace
