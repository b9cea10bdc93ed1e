// The suppressible message box and its dialog.
#include <gtest/gtest.h>

#include "UtilsFixture.h"
#include "addin/core/frmOptionalMsgBox.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"

namespace {

using OptionalMsgBox = UtilsFixture;

TEST_F(OptionalMsgBox, TickingTheBoxHidesThatMessageForGood) {
  auto& boxes = win::MessageBoxes::Instance();
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "It failed.\r\n\r\nOffer", "Tallyweave");
  boxes.QueueAnswer(win::vbOK, true);
  utils->OptionalMsgBox(HideMsg_ProblemProcessingItem, "It failed again.", "Tallyweave");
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
  EXPECT_EQ(win::MessageBoxes::Instance().Shown()[0].checkCaption, "Ne plus afficher ce message");
}

TEST_F(OptionalMsgBox, AFailureReachesTheCallerWithTheProcedureInItsTrail) {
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
  form->Display("Message", "Title", "Hide it", "Fine", true);
  EXPECT_EQ(form->lblMsg.Caption(), "Message");
  EXPECT_EQ(form->Caption(), "Title");
  EXPECT_EQ(form->chkDontShow.Caption(), "Hide it");
  EXPECT_EQ(form->chkDontShow.Value(), forms::vbChecked);
  EXPECT_EQ(form->cmdOk.Caption(), "Fine");
  EXPECT_TRUE(form->Loaded());
  EXPECT_FALSE(form->Visible());
}

}  // namespace
