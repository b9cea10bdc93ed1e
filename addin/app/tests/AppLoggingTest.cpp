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

TEST_F(AppLoggingTest, MailThatComesWhileTheSharedSettingsCannotBeReadIsFiledOnceTheyCan) {
  auto pub = b.AddStore("Public Folders");
  auto clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
  auto clientsMail = b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
  b.AddContact(clients, "Carol Client", "carol@client.example");
  // The folderset is kept in the shared settings file the policy names.
  testsupport::ScratchFolder scratch;
  const std::string file = scratch.Path("plh-settings.txt");
  std::int32_t err = 0;
  modRegistry::SetString(modRegistry::HKEY_LOCAL_MACHINE, "Software\\Policies\\Tarvello\\PLH",
                         "EnterpriseSettingsPath", file, err);
  ASSERT_EQ(err, 0);
  {
    RegSettings settings;
    settings.Read(false, false, false);
    AppendFolderset(settings, clients, FoldersetFolders{clientsMail});
    settings.Save(false);
  }
  // For the moment it cannot be read: its place holds a link to itself.
  std::filesystem::rename(file, file + ".saved");
  std::filesystem::create_symlink(file, file);

  Start();
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].prompt, modResourceAccess::GetResString(3024, file));
  auto mail = b.AddMail(inbox, "Offer", "Carol", "carol@client.example", {"ann@acme.example"},
                        com::Date::FromParts(2024, 3, 5, 9, 0, 0));
  win::MessageLoop::Instance().AdvanceBy(30000);
  // Nothing is marked while nobody is known to be tracked.
  EXPECT_LT(mail->FindUserProp(PLHPROP_LOGGED), 0);
  EXPECT_TRUE(clientsMail->Messages().empty());

  // The file can be read again, and is read again within the minute.
  std::filesystem::remove(file);
  std::filesystem::rename(file + ".saved", file);
  EXPECT_TRUE(win::MessageLoop::Instance().RunUntilIdle());
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  const int logged = mail->FindUserProp(PLHPROP_LOGGED);
  ASSERT_GE(logged, 0);
  EXPECT_TRUE(mail->UserProps()[static_cast<std::size_t>(logged)].Value.AsBool());
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
