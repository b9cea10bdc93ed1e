// The road of items through watched folders: folder monitoring hands each
// new item of the Inbox and of Sent Items to a logging job. A second
// delivery of the same item, a rescan and a restart of the add-in make no
// second copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/FakeLoggingHost.h"
#include "addin/logging/tests/LoggingFixture.h"

namespace {

using Names = std::vector<std::string>;

class WatchedTest : public LoggingFixture {
 protected:
  WatchedTest() {
    Configure([](RegSettings& s) {
      s.SetProcessingDelay(0);
      s.SetUserFirstRun(false);
    });
    AddFolderset(clients, Assoc{clientsMail, clientsJournal});
  }
  ~WatchedTest() override {
    if (watcher) watcher->KillStep();
  }
  void StartWatching() {
    watcher = FakeLoggingHost::Make(utils, host);
    watcher->StartWatching();
    RunJobs();
  }
  // The client's next session: the add-in ends by its kill step and starts again.
  void RestartWatching() {
    watcher->KillStep();
    utils->Initialize(host);
    StartWatching();
  }
  std::vector<Names> CopiesLinks() {
    std::vector<Names> links;
    for (const auto& m : clientsMail->Messages()) links.push_back(LinkNames(m));
    return links;
  }

  std::shared_ptr<FakeLoggingHost> watcher;
};

TEST_F(WatchedTest, EachItemIsFiledOnceWhateverHappensAfter) {
  StartWatching();
  auto received = b.AddMail(inbox, "Offer", "Carol", "carol@client.example", {"ann@acme.example"}, Noonish());
  auto sent = b.AddMail(Store(mapi::olFolderSentMail), "Re: Offer", "Ann", kAnnX500, {"carol@client.example"},
                        Noonish());
  RunJobs();
  ASSERT_EQ(CopiesLinks(), (std::vector<Names>{{"Carol Client"}, {"Carol Client"}}));
  for (const auto& source : {received, sent}) {
    EXPECT_EQ(Tag(source), "");
    EXPECT_TRUE(UserProp(source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(LoggedCopies(source).size(), 1u);
  }

  // The client tells of the same new item twice.
  inbox->MessageAdded.Raise(received);
  RunJobs();
  // A scan of every watched folder.
  watcher->monitoring->ScanAll();
  RunJobs();
  // The next session, which scans the Inbox as it starts.
  RestartWatching();
  RunJobs();

  EXPECT_EQ(clientsMail->Messages().size(), 2u);
  EXPECT_EQ(AccountOf(received->EntryID(), "Offer", {clientsMail}).problems, Names{});
  EXPECT_EQ(AccountOf(sent->EntryID(), "Re: Offer", {clientsMail}).problems, Names{});
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
