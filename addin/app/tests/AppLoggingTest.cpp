// The add-in files the mail of its tracked contacts: a new item of a
// watched folder goes from monitoring to a logging job, once, also across
// the client's next session.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "addin/app/tests/AppFixture.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/RegSettings.h"
#include "addin/tracking/tests/FakeTrackingHost.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Store.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "testsupport/ScratchFolder.h"

namespace {

using AppLoggingTest = AppFixture;

TEST_F(AppLoggingTest, AMailFromATrackedContactIsFiledOnce) {
  auto pub = b.AddStore("Public Folders");
  auto clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
  auto clientsMail = b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
  b.AddContact(clients, "Carol Client", "carol@client.example");
  {
    RegSettings settings;
    settings.Read(false, false, false);
    AppendFolderset(settings, clients, FoldersetFolders{clientsMail});
    settings.Save(false);
  }
  Start();
  win::MessageLoop::Instance().RunUntilIdle();
  auto mail = b.AddMail(inbox, "Offer", "Carol", "carol@client.example", {"ann@acme.example"},
                        com::Date::FromParts(2024, 3, 5, 9, 0, 0));
  win::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_EQ(clientsMail->Messages().front()->Links().at(0).Name, "Carol Client");
  const int logged = mail->FindUserProp(PLHPROP_LOGGED);
  ASSERT_GE(logged, 0);
  EXPECT_TRUE(mail->UserProps()[static_cast<std::size_t>(logged)].Value.AsBool());

  // The next session scans the Inbox as it starts, and finds the mail marked.
  app->Quit(true);
  win::MessageLoop::Instance().RunUntilIdle();
  Start();
  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

// Carol's folderset is kept in the shared settings file the policy names,
// which a test makes unreadable for a while and then readable again.
class SharedSettingsFileTest : public AppLoggingTest {
 protected:
  SharedSettingsFileTest() {
    auto pub = b.AddStore("Public Folders");
    auto clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
    clientsMail = b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
    b.AddContact(clients, "Carol Client", "carol@client.example");
    std::int32_t err = 0;
    modRegistry::SetString(modRegistry::HKEY_LOCAL_MACHINE, "Software\\Policies\\Tarvello\\PLH",
                           "EnterpriseSettingsPath", file, err);
    EXPECT_EQ(err, 0);
    RegSettings settings;
    settings.Read(false, false, false);
    AppendFolderset(settings, clients, FoldersetFolders{clientsMail});
    settings.Save(false);
  }
  // Its place holds a link to itself, as a share that does not answer.
  void MakeUnreadable() {
    std::filesystem::rename(file, file + ".saved");
    std::filesystem::create_symlink(file, file);
  }
  void MakeReadable() {
    std::filesystem::remove(file);
    std::filesystem::rename(file + ".saved", file);
  }
  std::shared_ptr<mapi::Message> CarolsMail() {
    return b.AddMail(inbox, "Offer", "Carol", "carol@client.example", {"ann@acme.example"},
                     com::Date::FromParts(2024, 3, 5, 9, 0, 0));
  }
  // The user was told, once, that the file cannot be read; Carol's mail
  // arrives and is not marked while it cannot.
  std::shared_ptr<mapi::Message> MailWaitsAfterTheBox() {
    const auto& shown = win::MessageBoxes::Instance().Shown();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(!shown.empty() && shown[0].prompt == modResourceAccess::GetResString(3024, file));
    auto mail = CarolsMail();
    win::MessageLoop::Instance().AdvanceBy(30000);
    EXPECT_LT(mail->FindUserProp(PLHPROP_LOGGED), 0);
    EXPECT_TRUE(clientsMail->Messages().empty());
    return mail;
  }
  static bool MarkedLogged(const mapi::Message& mail) {
    const int logged = mail.FindUserProp(PLHPROP_LOGGED);
    return logged >= 0 && mail.UserProps()[static_cast<std::size_t>(logged)].Value.AsBool();
  }

  testsupport::ScratchFolder scratch;
  const std::string file = scratch.Path("plh-settings.txt");
  std::shared_ptr<mapi::Folder> clientsMail;
};

TEST_F(SharedSettingsFileTest, MailThatComesWhileTheSharedSettingsCannotBeReadIsFiledOnceTheyCan) {
  MakeUnreadable();
  Start();
  // Nothing is marked while nobody is known to be tracked.
  auto mail = MailWaitsAfterTheBox();

  // The file can be read again, and is read again within the minute.
  MakeReadable();
  EXPECT_TRUE(win::MessageLoop::Instance().RunUntilIdle());
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_TRUE(MarkedLogged(*mail));
  EXPECT_EQ(win::MessageBoxes::Instance().Shown().size(), 1u);
}

// The client closes before the file reads again: the mail kept meanwhile is
// filed by the next start that can read it, once.
TEST_F(SharedSettingsFileTest, MailKeptAtAQuitIsFiledOnceByTheNextStartThatReadsTheFile) {
  MakeUnreadable();
  Start();
  auto mail = CarolsMail();
  win::MessageLoop::Instance().AdvanceBy(30000);
  app->Quit(true);
  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_LT(mail->FindUserProp(PLHPROP_LOGGED), 0);

  MakeReadable();
  Start();
  win::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_TRUE(MarkedLogged(*mail));
  app->Quit(true);
  win::MessageLoop::Instance().RunUntilIdle();
  Start();
  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(clientsMail->Messages().size(), 1u);
}

// Settings applied while the file cannot be read (the options page opened
// then) are not known either: the user learns it as at a start, and the
// file is read again, so that the mail kept meanwhile is filed in the
// session.
TEST_F(SharedSettingsFileTest, SettingsAppliedWhileTheFileCannotBeReadAreReadAgainAndTold) {
  Start();
  win::MessageLoop::Instance().RunUntilIdle();
  MakeUnreadable();
  auto applied = std::make_shared<RegSettings>();
  applied->Read(false, false, false);
  ASSERT_TRUE(applied->SharedSettingsUnknown());
  // Their save is refused, and says so to the page.
  EXPECT_ANY_THROW(app->SetRegSettings(applied));
  auto mail = MailWaitsAfterTheBox();

  MakeReadable();
  EXPECT_TRUE(win::MessageLoop::Instance().RunUntilIdle());
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_TRUE(MarkedLogged(*mail));
}

}  // namespace
