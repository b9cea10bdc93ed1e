/*
 * Tests the advanced dialog's Email button, which mails the error database. A successful send
 * leaves one tagged mail in Sent Items, with the database attached under a renamed copy, and no
 * files behind. A failed send shows why and leaves no draft or copy. A refused consent or a
 * vanished database sends nothing. The fixture names the current user and profile, puts a database
 * of known contents in the scratch folder, and points the temporary folder at a fresh scratch
 * folder, so Leftovers sees anything the report leaves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/mapi/FaultInjector.h"
#include "host/mapi/Message.h"
#include "options/ErrorLogReport.h"
#include "options/tests/AdvancedFixture.h"
#include "support/modUtils.h"
#include "testsupport/HostState.h"

namespace options::testing {
namespace {

namespace fs = std::filesystem;

class ErrorLogReportTest : public AdvancedFixture {
 protected:
  // The user name and profile name set here are the ones the expected mail body is built from, and
  // the database's contents are what the attachment's data is compared with.
  ErrorLogReportTest() {
    mapi::Session::User user = session->CurrentUser();
    user.Name = "Ann Archer";
    session->SetCurrentUser(user);
    session->SetProfileName("Office");
    scratch.Make("PLHERRORS.MDB", "the error records");
  }

  // Presses Email with the consent given, and checks the dialog is back.
  void PressEmail() {
    // The answer is queued before the dialog opens, so the consent box that the click shows gets
    // OK.
    Answer(win::vbOK);
    Open([&](frmAdvanced& f) {
      ASSERT_TRUE(f.cmdEmail.Enabled());
      f.cmdEmail.SimulateClick();
      // Checked inside the script, before Cancel, so the dialog is seen enabled again with its
      // normal pointer once the send has finished.
      EXPECT_TRUE(f.Enabled());
      EXPECT_EQ(f.MousePointer(), forms::vbDefault);
      f.cmdCancel.SimulateClick();
    });
  }
  std::size_t ItemsIn(std::int32_t folder) { return Store(folder)->Messages().size(); }
  // Whatever the report leaves in the temporary folder or beside the database.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> out;
    // The database itself is skipped; anything else beside it, such as the renamed copy, counts as
    // left over.
    for (const auto& e : fs::directory_iterator(scratch.Root()))
      if (e.path().filename() != "PLHERRORS.MDB") out.push_back(e.path());
    for (const auto& e : fs::recursive_directory_iterator(modUtils::TempPath())) out.push_back(e.path());
    return out;
  }

  testsupport::ScratchFolder temp;
  // Declared after temp, so temp's folder exists when the scope starts; members are destroyed in
  // reverse order, so this scope ends before the scratch folder is removed.
  testsupport::ScopedTempFolder tempFolder{temp.Root()};
};

TEST_F(ErrorLogReportTest, SendsOneMarkedMailWithTheDatabaseAndLeavesNothingBehind) {
  PressEmail();

  ASSERT_EQ(ItemsIn(mapi::olFolderSentMail), 1u);
  EXPECT_EQ(ItemsIn(mapi::olFolderDrafts), 0u);
  const auto& mail = Store(mapi::olFolderSentMail)->Messages()[0];
  EXPECT_EQ(mail->Subject(), "PLH3 Error Log");
  ASSERT_EQ(mail->Recipients().size(), 1u);
  EXPECT_EQ(mail->Recipients()[0].Address, kErrorReportAddress);
  EXPECT_EQ(mail->Recipients()[0].Type, 1);
  EXPECT_EQ(mail->Body(), ErrorReportBody("Ann Archer", "Office", modUtils::UserName(),
                                          modUtils::ComputerName(), DatabasePath()));
  EXPECT_EQ(mail->Body().rfind(
                "///--#PLH3_ERROR_LOG#--///\r\n\r\nThis is an error log from user: Ann Archer\r\n", 0),
            0u);
  ASSERT_EQ(mail->Attachments().size(), 1u);
  EXPECT_EQ(mail->Attachments()[0].FileName, "PLHERRORS.MDB.PLHRenamed");
  EXPECT_EQ(mail->Attachments()[0].Type, 1);
  EXPECT_EQ(mail->Attachments()[0].Data, "the error records");
  const int tag = mail->FindUserProp("PLH Tag");
  ASSERT_GE(tag, 0);
  EXPECT_EQ(mail->UserProps()[static_cast<std::size_t>(tag)].Value.AsString(), "Never Process");

  EXPECT_EQ(addin->ignoreSentEMail, (std::vector<bool>{true, false}));
  EXPECT_EQ(Shown().back().prompt, modResourceAccess::GetResString(2530) + kSupportContactAddress +
                                       " or by phone to further detail the problem you are having.");
  EXPECT_EQ(Shown().back().style, win::vbInformation);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(page.calls, 0);
}

TEST_F(ErrorLogReportTest, AFailedSendSaysWhyAndLeavesNoDraftNorCopy) {
  // A file of the copy's old name beside the database belongs to someone else.
  scratch.Make("PLHERRORS.MDB.PLHRenamed", "not ours");
  // Only the next Send fails, with this number and text; the text is expected in the box the user
  // is shown.
  session->Faults().FailNext(mapi::Op::Send, 2147, "The server is not available.");
  PressEmail();

  EXPECT_EQ(ItemsIn(mapi::olFolderSentMail), 0u);
  EXPECT_EQ(ItemsIn(mapi::olFolderDrafts), 0u);
  EXPECT_EQ(ItemsIn(mapi::olFolderDeletedItems), 0u);
  const auto& failure = Shown().back();
  EXPECT_EQ(failure.prompt.rfind(modResourceAccess::GetResString(2526) + "\r\n\r\n", 0), 0u);
  EXPECT_NE(failure.prompt.find("The server is not available."), std::string::npos);
  EXPECT_NE(failure.prompt.find("frmAdvanced.cmdEmail_Click"), std::string::npos);
  EXPECT_EQ(failure.style, win::vbCritical);
  EXPECT_EQ(addin->ignoreSentEMail.back(), false);
  // The other file keeps its contents, and it is the only leftover, so the report neither
  // overwrote nor removed it.
  EXPECT_EQ(win::ReadFile(scratch.Path("PLHERRORS.MDB.PLHRenamed")), "not ours");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{scratch.Path("PLHERRORS.MDB.PLHRenamed")});
}

TEST_F(ErrorLogReportTest, AMissingFileOrNoConsentSendsNothing) {
  // Only one answer is queued. The two boxes checked below are the first click's consent question
  // and the second click's missing-file message, so the second click asks nothing before it finds
  // the file gone.
  Answer(win::vbCancel);
  Open([&](frmAdvanced& f) {
    f.cmdEmail.SimulateClick();
    fs::remove(DatabasePath());  // gone after the button was enabled
    f.cmdEmail.SimulateClick();
    f.cmdCancel.SimulateClick();
  });
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(2543));
  EXPECT_EQ(Shown()[0].title, modResourceAccess::GetResString(2542));
  EXPECT_EQ(Shown()[0].style, win::vbOKCancel);
  EXPECT_EQ(Shown()[1].prompt, "The error log file does not exist: " + DatabasePath());
  EXPECT_EQ(ItemsIn(mapi::olFolderDrafts) + ItemsIn(mapi::olFolderSentMail), 0u);
  // Empty because neither click got as far as a send.
  EXPECT_TRUE(addin->ignoreSentEMail.empty());
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace options::testing
