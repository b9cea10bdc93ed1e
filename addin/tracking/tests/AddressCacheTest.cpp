// A folderset's address cache: filled in chunks as a job of the queue, kept
// in step with the folder's item events, refilled when far out of step, and
// given up when the client quits or the queue aborts the fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "addin/jobs/tests/TestJob.h"
#include "addin/tracking/tests/TrackingFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/Tags.h"
#include "host/win/MessageBox.h"
#include "host/win/VirtualClock.h"

namespace {

using Names = std::vector<std::string>;

class AddressCacheTest : public TrackingFixture {
 protected:
  void Contacts(int count) {
    for (int i = 0; i < count; ++i)
      Contact("Contact " + std::to_string(i), "c" + std::to_string(i) + "@acme.com");
  }
  std::int32_t RowReads() const { return session->Faults().Count(mapi::Op::GetRows); }
  // A probe that runs between the fill's steps, as other jobs of the queue
  // do, until the fill's row has left the task list.
  void BetweenFillSteps(std::function<void()> step) {
    auto probe = TestJob::Make(Queue(), "probe", 1000);
    probe->requeueAfterStep = true;
    probe->onActivate = [this, step = std::move(step)](TestJob& job) {
      step();
      if (TaskRows().empty()) job.stepsLeft = 0;
    };
    Queue()->Queue(probe);
  }
  // A change saved to the first contact of each folder 9 minutes after the
  // fill, and again 2 minutes later: the rows each round of changes read.
  std::vector<std::int32_t> RowReadsOfChangesAfter9And11Minutes(
      const std::vector<std::shared_ptr<mapi::Folder>>& folders) {
    std::vector<std::int32_t> reads;
    for (double minutes : {9, 2}) {
      clock.Clock()->AdvanceMs(minutes * 60 * 1000.0);
      session->Faults().ResetCounts();
      for (auto& folder : folders) {
        auto first = AsContact(folder->Messages().front());
        first->SetFullName(first->FullName() + "'");
        first->Save();
      }
      RunJobs();
      reads.push_back(RowReads());
    }
    return reads;
  }
};

TEST_F(AddressCacheTest, FillsInChunksOfTheSettingAndIsReadyOnlyOnceEveryRowIsRead) {
  Contacts(250);
  AddFolderset(clients);
  Start();
  auto f = Folderset();
  EXPECT_FALSE(f->Ready());
  EXPECT_TRUE(f->Cached());
  EXPECT_EQ(NamesOf(f->GetContactItems("c1@acme.com")), Names{"none"});
  EXPECT_EQ(f->CacheLeftToFill(), 250);
  EXPECT_EQ(TaskRows(), Names{"Fill cache for 'Clients'"});
  EXPECT_TRUE(Queue()->OnlySupportTasks());
  RunJobs();
  EXPECT_TRUE(f->Ready());
  EXPECT_EQ(f->CacheCount(), 250);
  EXPECT_EQ(f->CacheLeftToFill(), 0);
  EXPECT_EQ(TaskRows(), Names{});

  // Each refill reads every row again, in chunks of the setting: a chunk
  // the table cannot use (none, or fewer) reads the default 100.
  struct Row {
    std::int16_t chunk;
    std::int32_t reads;
  };
  const std::vector<Row> rows = {{100, 3}, {120, 3}, {250, 1}, {1000, 1}, {0, 3}, {-7, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chunk);
    host->settings->SetGetRowChunkSize(row.chunk);
    session->Faults().ResetCounts();
    f->RefreshCache();
    EXPECT_TRUE(f->Ready()) << "a refill keeps the folderset ready";
    RunJobs();
    EXPECT_EQ(RowReads(), row.reads);
    EXPECT_EQ(f->CacheCount(), 250);
    EXPECT_EQ(NamesOf(f->GetContactItems("c249@acme.com")), Names{"Contact 249"});
    EXPECT_EQ(TaskRows(), Names{});
  }
}

TEST_F(AddressCacheTest, ARefillsLookupsAnswerFromTheWholeCacheUntilTheNewOneIsComplete) {
  Contacts(250);
  AddFolderset(clients);
  Start();
  RunJobs();
  auto f = Folderset();
  f->RefreshCache();
  EXPECT_EQ(NamesOf(f->GetContactItems("c249@acme.com")), Names{"Contact 249"}) << "before its first step";
  std::vector<Names> answers;
  BetweenFillSteps([&] { answers.push_back(NamesOf(f->GetContactItems("c249@acme.com"))); });
  RunJobs();
  EXPECT_GE(answers.size(), 3u);
  for (const auto& answer : answers) EXPECT_EQ(answer, Names{"Contact 249"});
  EXPECT_EQ(f->CacheCount(), 250);
}

// A contact changed after its row was read is found by its new address
// and, until the next fill, by its old one, as the folder's events have it;
// one that leaves the folder takes no other with it, and the fill that
// reads the folder again for it keeps what it had learned: after the fill,
// the cache knows what the folder holds and what it learned on the way,
// whether or not it follows the folder afterwards.
TEST_F(AddressCacheTest, WhatChangesInTheFolderDuringAFillIsInTheCacheItLeaves) {
  struct Row {
    bool keepSynched;
    bool refill;
    bool alsoRemove;
  };
  std::vector<Row> rows;
  for (bool keepSynched : {true, false})
    for (bool refill : {false, true})
      for (bool alsoRemove : {false, true}) rows.push_back({keepSynched, refill, alsoRemove});
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "keep synched " << row.keepSynched << ", refill " << row.refill
                                    << ", also remove " << row.alsoRemove);
    log.messages.clear();
    while (!clients->Messages().empty()) AsContact(clients->Messages().back())->Delete();
    Contacts(250);
    ClearFoldersets(*host->settings);
    host->settings->SetKeepCacheSynched(row.keepSynched);
    AddFolderset(clients);
    Start();
    auto f = Folderset();
    if (row.refill) {
      RunJobs();
      f->RefreshCache();
    }
    bool changed = false;
    // After the first chunk: contacts 0 and 1 have been read, contact 100 not yet.
    BetweenFillSteps([&] {
      if (changed) return;
      changed = true;
      auto first = AsContact(clients->Messages()[0]);
      first->SetEmail1Address("new0@acme.com");
      first->Save();
      if (row.alsoRemove) AsContact(clients->Messages()[1])->Delete();
    });
    RunJobs();
    EXPECT_TRUE(f->Ready());
    EXPECT_EQ(log.Names("reading the folder again"), row.alsoRemove);
    EXPECT_EQ(NamesOf(f->GetContactItems("new0@acme.com")), Names{"Contact 0"});
    EXPECT_EQ(NamesOf(f->GetContactItems("c0@acme.com")), Names{"Contact 0"}) << "her old address";
    EXPECT_EQ(NamesOf(f->GetContactItems("c100@acme.com")), Names{"Contact 100"});
    EXPECT_EQ(NamesOf(f->GetContactItems("c249@acme.com")), Names{"Contact 249"});
    // Every address of the folder and the one learned from the change; the
    // contact that left is looked for in the folder, which does not have it.
    EXPECT_EQ(f->CacheCount(), 251);
    if (row.alsoRemove) {
      EXPECT_EQ(NamesOf(f->GetContactItems("c1@acme.com")), Names{});
    }
    EXPECT_TRUE(log.errors.empty());
    Restart();
  }
}

// A fill is in the queue once, however often it is asked for before its
// next step.
TEST_F(AddressCacheTest, AFillAskedForAgainBeforeItsNextStepIsQueuedOnce) {
  Contacts(5);
  AddFolderset(clients);
  Start(true, /*paused=*/true);
  auto f = Folderset();
  EXPECT_EQ(Queue()->QueuedJobsCount(), 1);
  f->RefreshCache();
  EXPECT_EQ(Queue()->QueuedJobsCount(), 1) << "a first fill started again";
  Resume();
  Queue()->SetPaused(true);
  f->RefreshCache();
  f->RefreshCache();
  EXPECT_EQ(Queue()->QueuedJobsCount(), 1) << "a refill";
  session->Faults().ResetCounts();
  log.messages.clear();
  Resume();
  EXPECT_EQ(RowReads(), 1);
  EXPECT_EQ(
      std::count(log.messages.begin(), log.messages.end(),
                 std::pair<std::string, bool>("Cache for folder 'Clients' finished refresh process.", false)),
      1);
}

TEST_F(AddressCacheTest, EachAddressIsOneKeyAndTheContactReadLastHasIt) {
  Contact("Ann", "ann@acme.com", "ANN@acme.com", "ann@home.org");
  Contact("First", "shared@acme.com");
  Contact("Second", "", "", "Shared@Acme.com");
  Contact("Nobody", "");
  AddFolderset(clients);
  Start();
  RunJobs();
  EXPECT_EQ(Folderset()->CacheCount(), 3);
  EXPECT_EQ(NamesOf(Folderset()->GetContactItems("shared@acme.com")), Names{"Second"});
}

TEST_F(AddressCacheTest, TheFolderEventsKeepTheCacheCurrent) {
  auto ann = Contact("Ann", "ann@acme.com");
  Contact("Bob", "bob@acme.com");
  AddFolderset(clients);
  Start();
  RunJobs();
  auto f = Folderset();

  Contact("Carol", "carol@acme.com");
  EXPECT_EQ(NamesOf(f->GetContactItems("carol@acme.com")), Names{"Carol"});

  auto annItem = AsContact(ann);
  annItem->SetEmail2Address("ann@home.org");
  annItem->Save();
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@home.org")), Names{"Ann"});
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@acme.com")), Names{"Ann"});

  annItem->SetEmail1Address("ann@elsewhere.org");
  annItem->Save();
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@elsewhere.org")), Names{"Ann"});
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@acme.com")), Names{"Ann"}) << "her old address, until a fill";

  const auto keys = f->CacheCount();
  AsContact(clients->Messages().back())->Delete();
  EXPECT_EQ(f->CacheCount(), keys) << "a removal takes nothing out";
  EXPECT_EQ(NamesOf(f->GetContactItems("carol@acme.com")), Names{});

  f->RefreshCache();
  RunJobs();
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@acme.com")), Names{});
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@elsewhere.org")), Names{"Ann"});
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(AddressCacheTest, WithoutFollowingTheFolderNewContactsWaitForTheNextFill) {
  Contact("Ann", "ann@acme.com");
  Configure([](RegSettings& s) { s.SetKeepCacheSynched(false); });
  AddFolderset(clients);
  Start();
  RunJobs();
  Contact("Carol", "carol@acme.com");
  EXPECT_EQ(NamesOf(Folderset()->GetContactItems("carol@acme.com")), Names{});
}

// A cache with more than 9 keys per item of its folder, filled more than
// 10 minutes ago, is refilled at the next event of the folder.
TEST_F(AddressCacheTest, AnEventRefillsACacheFarOutOfStepWithItsFolder) {
  // Two folders of 10 contacts whose caches hold 91 and 90 keys.
  std::vector<std::shared_ptr<mapi::Folder>> folders;
  for (int extraKeys : {1, 0}) {
    auto folder =
        b.AddFolder(pub->RootFolder(), "Keys " + std::to_string(90 + extraKeys), mapi::olContactItem);
    for (int i = 0; i < 30; ++i) {
      const std::string n = std::to_string(i);
      Contact("C" + n, n + "a@acme.com", n + "b@acme.com", n + "c@acme.com", folder);
    }
    if (extraKeys) Contact("Extra", "extra@acme.com", "", "", folder);
    AddFolderset(folder);
    folders.push_back(folder);
  }
  Start();
  RunJobs();
  for (auto& folder : folders)
    while (folder->Messages().size() > 10) AsContact(folder->Messages().back())->Delete();
  ASSERT_EQ(Folderset(1)->CacheCount(), 91);
  ASSERT_EQ(Folderset(2)->CacheCount(), 90);

  EXPECT_EQ(RowReadsOfChangesAfter9And11Minutes(folders), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(Folderset(1)->CacheCount(), 30);
  EXPECT_EQ(Folderset(2)->CacheCount(), 90);
}

// A folder that was empty at its fill has no table yet: its item count comes
// from the items the cache follows, and the same rule refills it.
TEST_F(AddressCacheTest, AFolderEmptyAtItsFillIsRefilledWhenFarOutOfStepToo) {
  AddFolderset(clients);
  Start();
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    Contact("C" + n, n + "a@acme.com", n + "b@acme.com", n + "c@acme.com");
  }
  while (clients->Messages().size() > 1) AsContact(clients->Messages().back())->Delete();
  auto f = Folderset();
  ASSERT_EQ(f->CacheCount(), 12);

  EXPECT_EQ(RowReadsOfChangesAfter9And11Minutes({clients}), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(f->CacheCount(), 3);
}

TEST_F(AddressCacheTest, AnEmptyFolderIsReadyAtOnceAndFindsTheContactsThatArriveLater) {
  // Even when caches do not follow their folders: an empty folder's cache
  // could learn of its contacts no other way.
  Configure([](RegSettings& s) { s.SetKeepCacheSynched(false); });
  AddFolderset(clients);
  Start();
  auto f = Folderset();
  EXPECT_TRUE(f->Ready());
  EXPECT_TRUE(f->Cached());
  EXPECT_EQ(TaskRows(), Names{});
  Contact("Ann", "ann@acme.com");
  EXPECT_EQ(NamesOf(f->GetContactItems("ann@acme.com")), Names{"Ann"});
  EXPECT_EQ(f->CacheCount(), 1);

  // Its next fill builds its table and reads the folder.
  Contact("Bob", "bob@acme.com");
  session->Faults().ResetCounts();
  f->RefreshCache();
  RunJobs();
  EXPECT_EQ(RowReads(), 1);
  EXPECT_EQ(NamesOf(f->GetContactItems("bob@acme.com")), Names{"Bob"});
  Contact("Carol", "carol@acme.com");
  EXPECT_EQ(NamesOf(f->GetContactItems("carol@acme.com")), Names{}) << "now it follows the setting";
}

TEST_F(AddressCacheTest, ANamedPropertyThatCannotBeResolvedFailsTheFolderset) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  session->Faults().FailNext(mapi::Op::NamedId, mapi::errNoSupport);
  Start();
  EXPECT_EQ(Tracked()->FolderCount(), 0);
  EXPECT_EQ(log.Warnings(),
            Names{"Could not read PR_EMAIL1 from item 1 'Ann' in TrackedContactFolder 'Clients'"});
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, mapi::errNoSupport);
}

// A fill that fails while its folder is there (a row read that gives no
// rows, a step the folder does not answer) costs the cache and nothing
// else, at a first fill as at a refill: nobody is told, the folderset asks
// its folder, and a search that waited for the first fill goes on that way
// (incomplete where the folder does not answer it either). The first search
// ten minutes after the failure fills the cache again.
TEST_F(AddressCacheTest, AFillThatFailsWhileItsFolderIsThereLeavesTheFoldersetAskingItsFolder) {
  struct Row {
    const char* name;
    bool refill;
    bool unreachable;  // the folder does not answer for a while; else a row read gives none
  };
  const Row rows[] = {
      {"a row read of the first fill gives none", false, false},
      {"the folder does not answer a step of the first fill", false, true},
      {"a row read of a refill gives none", true, false},
      {"the folder does not answer a step of a refill", true, true},
  };
  Contacts(5);
  Configure([](RegSettings& s) { s.SetGetRowChunkSize(2); });
  AddFolderset(clients);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    log.errors.clear();
    Start();
    auto f = Folderset();
    if (row.refill) {
      RunJobs();
      f->RefreshCache();
    }
    auto search = Tracked()->Search(Emails({"c4@acme.com"}).get());
    if (row.unreachable)
      clients->SetReachable(false);
    else
      session->Faults().FailNth(mapi::Op::GetRows, 2, mapi::errFail);
    RunJobs();
    clients->SetReachable(true);
    session->Faults().Clear();

    EXPECT_FALSE(f->Killed());
    EXPECT_TRUE(f->Ready());
    EXPECT_FALSE(f->Cached());
    EXPECT_EQ(TaskRows(), Names{});
    EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
    EXPECT_TRUE(log.Names("Cache for folder 'Clients' could not be filled"));
    // Only a search that waited for the first fill while the folder did not
    // answer could not ask it.
    const bool couldNotAsk = row.unreachable && !row.refill;
    ASSERT_TRUE(search->Completed());
    EXPECT_EQ(search->Incomplete(), couldNotAsk);
    EXPECT_EQ(NamesOf(search->Results("c4@acme.com")), couldNotAsk ? Names{} : Names{"Contact 4"});
    EXPECT_EQ(NamesOf(f->GetContactItems("c1@acme.com")), Names{"Contact 1"});

    session->Faults().ResetCounts();
    Tracked()->Search(Emails({"c2@acme.com"}).get());
    RunJobs();
    EXPECT_EQ(RowReads(), 0) << "not yet";
    clock.Clock()->AdvanceMs(10 * 60 * 1000.0);
    auto later = Tracked()->Search(Emails({"c2@acme.com"}).get());
    EXPECT_EQ(NamesOf(later->Results("c2@acme.com")), Names{"Contact 2"}) << "the folder answers meanwhile";
    RunJobs();
    EXPECT_EQ(RowReads(), 3);
    EXPECT_TRUE(f->Cached());
    EXPECT_TRUE(f->Ready());
    EXPECT_EQ(f->CacheCount(), 5);
    EXPECT_EQ(NamesOf(f->GetContactItems("c3@acme.com")), Names{"Contact 3"});
  }
}

// A contact that the folder's events bring and that cannot be read is read
// again before the next lookup; while it cannot be, the folder is asked for
// an address the cache does not hold, so that a mail of that contact finds
// it, or its search fails.
TEST_F(AddressCacheTest, AContactAnEventCouldNotReadIsReadAgainAndMeanwhileTheFolderIsAsked) {
  struct Row {
    const char* name;
    int failedReads;  // of the contact's first address, from its event on
    bool searchFails;
    Names found;
    std::int32_t error;
  };
  const Row rows[] = {
      {"read again before the lookup", 1, false, {"Carol"}, 0},
      {"not read again: the folder finds her", 2, false, {"Carol"}, 0},
      {"nor found by the folder: the lookup fails", 2, true, {"none"}, mapi::errNetworkError},
  };
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string n = std::to_string(&row - rows);
    Restart();
    log.errors.clear();
    Start();
    RunJobs();
    auto f = Folderset();
    auto carol = AsContact(Contact("Carol", "carol" + n + "@acme.com"));
    const auto held = carol->HeldMessage();
    session->Faults().FailWhen(
        mapi::Op::GetProp,
        [&](const mapi::Operation& op) {
          return op.message && op.message->SameItem(*held) && op.text == "Email1Address";
        },
        mapi::errNetworkError, {}, row.failedReads);
    carol->SetEmail1Address("carol" + n + "@new.org");
    carol->Save();
    EXPECT_EQ(log.errors.size(), 1u) << "the event's read";
    if (row.searchFails) session->Faults().FailNext(mapi::Op::Find, mapi::errNetworkError);
    session->Faults().ResetCounts();
    std::shared_ptr<TrackedContactFolder::Contacts> found;
    EXPECT_EQ(com::ErrorNumberOf([&] { found = f->GetContactItems("carol" + n + "@new.org"); }), row.error);
    EXPECT_EQ(NamesOf(found), row.found);
    EXPECT_EQ(session->Faults().Count(mapi::Op::Find), row.failedReads > 1 && !row.searchFails ? 1 : 0);
    session->Faults().Clear();
    EXPECT_EQ(NamesOf(f->GetContactItems("carol" + n + "@acme.com")), Names{"Carol"})
        << "as the cache had her";
    // Read at last: the cache answers alone again.
    session->Faults().ResetCounts();
    EXPECT_EQ(NamesOf(f->GetContactItems("carol" + n + "@new.org")), Names{"Carol"});
    EXPECT_EQ(NamesOf(f->GetContactItems("nobody@acme.com")), Names{});
    EXPECT_EQ(session->Faults().Count(mapi::Op::Find), 0);
    EXPECT_FALSE(f->Killed());
  }
}

// Quitting: a fill goes on while other work is listed, and gives way (the
// folderset drops to uncached mode) once only support rows are left, or at
// once when the settings say to stop filling on exit.
TEST_F(AddressCacheTest, AFillGivesWayWhenTheClientQuits) {
  struct Row {
    bool stopOnExit;
    bool otherWorkEndsAfterOneChunk;
    std::int32_t reads;
    bool cached;
  };
  const std::vector<Row> rows = {{false, false, 3, true}, {false, true, 1, false}, {true, false, 0, false}};
  Contacts(250);
  AddFolderset(clients);
  for (const auto& row : rows) {
    SCOPED_TRACE(&row - rows.data());
    host->settings->SetStopFillingCachesOnExit(row.stopOnExit);
    Start();
    const std::string logging = Queue()->TaskListAdd("Logging an item", 127, 1);
    addin->quitting = true;
    if (row.otherWorkEndsAfterOneChunk) {
      auto remover = TestJob::Make(Queue(), "remover");
      remover->onActivate = [&](TestJob&) { Queue()->TaskListRemove(logging); };
      Queue()->Queue(remover);
    }
    session->Faults().ResetCounts();
    RunJobs();
    auto f = Folderset();
    EXPECT_EQ(RowReads(), row.reads);
    EXPECT_TRUE(f->Ready());
    EXPECT_EQ(f->Cached(), row.cached);
    EXPECT_EQ(NamesOf(f->GetContactItems("c7@acme.com")), Names{"Contact 7"});
    EXPECT_EQ(TaskRows(), row.otherWorkEndsAfterOneChunk ? Names{} : Names{"Logging an item"});
    Restart();
  }
}

TEST_F(AddressCacheTest, AnAbortedFillLeavesTheFoldersetUncachedOrKilledWhenQuitting) {
  Contacts(5);
  AddFolderset(clients);
  for (bool quitting : {false, true}) {
    SCOPED_TRACE(quitting);
    Start();
    addin->quitting = quitting;
    auto f = Folderset();
    Queue()->Flush(true);
    EXPECT_EQ(TaskRows(), Names{});
    EXPECT_EQ(f->Killed(), quitting);
    if (!quitting) {
      EXPECT_TRUE(f->Ready());
      EXPECT_FALSE(f->Cached());
      EXPECT_EQ(NamesOf(f->GetContactItems("c3@acme.com")), Names{"Contact 3"});
    }
    Restart();
  }
}

}  // namespace
