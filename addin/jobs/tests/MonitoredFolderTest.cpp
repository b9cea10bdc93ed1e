#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/FolderSetting.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/tests/MonitoringFixture.h"
#include "host/com/Error.h"
#include "host/mapi/Tags.h"
#include "host/win/MessageLoop.h"

namespace {

class MonitoredFolderTest : public MonitoringFixture {
 protected:
  void SetUp() override { customers = b.AddFolder(Store(ol::olFolderInbox), "Customers", ol::olMailItem); }

  // A folder setting as the user's list stores it.
  static std::shared_ptr<FolderSetting> SettingOf(const std::shared_ptr<mapi::Folder>& f, std::int32_t mask) {
    auto s = std::make_shared<FolderSetting>();
    s->SetEntryID(f->EntryID());
    s->SetStoreID(f->StoreID());
    s->SetItemsLogged(mask);
    return s;
  }
  // A monitor of its own beside those that monitoring keeps.
  std::shared_ptr<MonitoredFolder> Watch(const std::shared_ptr<FolderSetting>& setting,
                                         bool expected = true) {
    auto monitor = std::make_shared<MonitoredFolder>();
    EXPECT_EQ(monitor->Initialize(m_Host, m_Monitoring, setting), expected);
    return monitor;
  }
  // Monitoring that watches nothing by itself.
  void StartEmpty(bool async = true) {
    Settings().SetMonitorMethod(MonitorWindowMode);
    Start(async);
  }

  int TaskRows() { return m_Host->queue->TaskListWindowForTesting()->lv.Count(); }

  std::shared_ptr<mapi::Folder> customers;
};

// ---------------------------------------------------------------------------
// The folder's roles

TEST_F(MonitoredFolderTest, TheFolderDecidesHowItsItemsAreLoggedAndWhetherChangesAreAudited) {
  struct Row {
    const char* what;
    std::int32_t folder;  // a default folder's number, or 0 for Customers
    bool byNumber;        // stored as a default folder, by its number
    bool inboxIsOutgoingToo;
    bool incoming, outgoing, changeJobs;
  };
  const Row rows[] = {
      {"Inbox", ol::olFolderInbox, true, false, true, false, false},
      {"Inbox, also outgoing", ol::olFolderInbox, true, true, true, true, false},
      {"Sent Items", ol::olFolderSentMail, false, false, false, true, false},
      {"Outbox", ol::olFolderOutbox, false, false, false, true, true},
      {"Deleted Items", ol::olFolderDeletedItems, true, false, true, true, false},
      {"another mail folder", 0, false, false, true, true, true},
      {"a folder of other items", ol::olFolderJournal, false, false, false, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Settings().SetInboxIsOutgoingToo(row.inboxIsOutgoingToo);
    StartEmpty();
    auto folder = row.folder ? Store(row.folder) : customers;
    auto setting = SettingOf(folder, MailItem);
    if (row.byNumber) {
      setting->SetEntryID(std::to_string(row.folder));
      setting->SetStoreID("");
      setting->SetItemSetting(IsDefaultFolder, true);
    }
    Watch(setting);
    EXPECT_EQ(Watched(), std::vector<std::string>{folder->Name()});

    auto item = Deliver(folder, "new");
    ASSERT_EQ(m_Host->jobs.size(), 1u);
    EXPECT_EQ(m_Host->jobs[0]->incoming, row.incoming);
    EXPECT_EQ(m_Host->jobs[0]->outgoing, row.outgoing);

    auto changed = Wrap(item);
    changed->SetSubject("changed");
    changed->Save();
    EXPECT_EQ(m_Host->ChangeJobs().size(), row.changeJobs ? 1u : 0u);
    m_Host->KillStep();
  }
}

TEST_F(MonitoredFolderTest, ASettingMarkedDontMonitorWatchesNothing) {
  StartEmpty();
  auto monitor = Watch(SettingOf(customers, DontMonitor | MailItem));
  EXPECT_EQ(Mon().Monitors()->Count(), 0);
  EXPECT_TRUE(monitor->key().empty());
  Deliver(customers, "unwatched");
  EXPECT_TRUE(m_Host->jobs.empty());
}

// ---------------------------------------------------------------------------
// Scans

TEST_F(MonitoredFolderTest, AScanRunsNewestFirstAndAQuickScanStopsWhereItemsWereSeen) {
  // Newest first; M1 is the first marked item a scan meets.
  const int hour = 60;
  const std::vector<std::pair<const char*, int>> items = {
      {"A", -1 * hour},        // newer than M1
      {"M1", -2 * hour},       // marked
      {"M2", -26 * hour},      // marked, 24 hour boundaries before M1
      {"U", -26 * hour - 30},  // not marked
      {"M3", -27 * hour},      // marked, 25 hour boundaries before M1
      {"O", -28 * hour},       // not marked
  };
  struct Row {
    const char* what;
    bool quick;
    std::int32_t overlapHours;
    std::vector<std::string> processed;
    const char* ending;
  };
  const Row rows[] = {
      {"quick scan", true, 0, {"A", "M1"}, "reached a message that's already been processed: 'M2'"},
      {"quick scan, 24 hours' overlap",
       true,
       24,
       {"A", "M1", "M2", "U"},
       "reached a message that's already been processed: 'M3'"},
      {"full scan", false, 0, {"A", "M1", "M2", "U", "M3", "O"}, "reached end of messages."},
  };
  // In the folder in another order than the scan's.
  for (int i : {3, 0, 5, 1, 4, 2}) {
    auto m = Deliver(customers, items[i].first, items[i].second);
    if (items[i].first[0] == 'M') MarkLogged(m);
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.messages.clear();
    Settings().SetQuickscanOverlapHours(row.overlapHours);
    StartEmpty();
    Watch(SettingOf(customers, MailItem));
    Mon().ScanFolder(Wrap(customers), row.quick);
    EXPECT_EQ(TaskRows(), 1);
    RunQueue();
    EXPECT_EQ(m_Host->Processed(), row.processed);
    EXPECT_EQ(Lines(std::string("Completing scan for folder 'Customers'; ") + row.ending), 1);
    EXPECT_EQ(TaskRows(), 0);
    EXPECT_FALSE(Mon().Scanning());
    m_Host->KillStep();
  }
}

TEST_F(MonitoredFolderTest, AQuickScanReadsThroughTheSecondOfTheFirstMarkedItemAndNoFurther) {
  struct Row {
    const char* what;
    bool olderMarked;  // whether the item a second older than M is marked
    const char* ending;
  };
  const Row rows[] = {
      {"an older unmarked item", false, "reached the messages older than those already processed: 'O'"},
      {"an older marked item", true, "reached a message that's already been processed: 'O'"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.messages.clear();
    auto folder = b.AddFolder(Store(ol::olFolderInbox), "Same second " + std::to_string(++n), ol::olMailItem);
    // Delivered in this order, N sorts after M: they were created in the same second.
    MarkLogged(Deliver(folder, "M", -60));
    Deliver(folder, "N", -60);
    auto older = b.AddItem(folder, "IPM.Note", "O", Noonish().AddSeconds(-3601));
    if (row.olderMarked) MarkLogged(older);
    Deliver(folder, "X", -120);
    StartEmpty();
    Watch(SettingOf(folder, MailItem));
    Mon().ScanFolder(Wrap(folder), true);
    RunQueue();
    EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"M", "N"}));
    EXPECT_EQ(Lines("Completing scan for folder '" + folder->Name() + "'; " + row.ending), 1);
    m_Host->KillStep();
  }
}

TEST_F(MonitoredFolderTest, ItemsThatArriveAheadOfAScanAreSkippedOncePerArrivalWhateverTheirType) {
  // Sent Items, watched for mail only.
  auto sent = Store(ol::olFolderSentMail);
  for (int i = 1; i <= 3; ++i) Deliver(sent, "old " + std::to_string(i), -10 * i);
  StartEmpty();
  Watch(SettingOf(sent, MailItem));
  m_Host->onJob = [&](RecordingItemJob&) {
    m_Host->onJob = nullptr;
    Deliver(sent, "new 1", 1);
    Deliver(sent, "meeting", 2, "IPM.Schedule.Meeting.Request");
    Deliver(sent, "new 2", 3);
  };
  Mon().ScanFolder(Wrap(sent));
  RunQueue();
  // Each item once: the new ones as they arrive, the old ones by the scan.
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"old 1", "new 1", "new 2", "old 2", "old 3"}));
  EXPECT_EQ(Lines("Bumping GetNext() result to correct next-item pointer: "), 3);
  EXPECT_TRUE(log.Warnings().empty());
}

// Items that leave the folder while a scan walks it, and a newer one that
// arrives ahead of the scan first, make it neither skip nor repeat another.
TEST_F(MonitoredFolderTest, ItemsLeavingTheFolderDuringAScanTakeNoOtherItemWithThem) {
  struct Row {
    const char* what;
    bool arrivalFirst;
    int leaving;  // the old item that leaves after old 2 was handed on
    std::vector<std::string> processed;
  };
  const Row rows[] = {
      {"the item read last leaves", false, 2, {"old 1", "old 2", "old 3", "old 4"}},
      {"an item read before leaves", false, 1, {"old 1", "old 2", "old 3", "old 4"}},
      {"an item not read yet leaves", false, 3, {"old 1", "old 2", "old 4"}},
      {"an arrival, then the item read last leaves", true, 2, {"old 1", "old 2", "new", "old 3", "old 4"}},
      {"an arrival, then an item read before leaves", true, 1, {"old 1", "old 2", "new", "old 3", "old 4"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto sent = b.AddFolder(Store(ol::olFolderInbox), row.what, ol::olMailItem);
    std::vector<std::shared_ptr<mapi::Message>> old;
    for (int i = 1; i <= 4; ++i) old.push_back(Deliver(sent, "old " + std::to_string(i), -10 * i));
    StartEmpty();
    Watch(SettingOf(sent, MailItem));
    m_Host->onJob = [&](RecordingItemJob& job) {
      if (job.subject != "old 2") return;
      if (row.arrivalFirst) Deliver(sent, "new", 1);
      Wrap(old[static_cast<std::size_t>(row.leaving - 1)])->Delete();
    };
    Mon().ScanFolder(Wrap(sent));
    RunQueue();
    EXPECT_EQ(m_Host->Processed(), row.processed);
    EXPECT_TRUE(log.Warnings().empty());
    m_Host->KillStep();
  }
}

// The task list's progress lets the client work inside the step: a
// settings change there kills the monitor, and the step ends without it.
TEST_F(MonitoredFolderTest, AMonitorKilledWhileAStepShowsItsProgressEndsTheStep) {
  for (int i = 0; i < 3; ++i) Deliver(inbox, "mail " + std::to_string(i), -i);
  Start(true, [&](FakeMonitoringHost& h) { h.outlook12 = false; });
  auto next = std::make_shared<::RegSettings>();
  next->Read(false, false, false);
  next->SetMonitorMethod(MonitorWindowMode);
  Mon().ScanFolder(Default(ol::olFolderInbox));
  // Posted as the first step starts: it arrives in the step's first yield.
  bool posted = false;
  m_Host->onVersionRead = [&] {
    if (posted) return;
    posted = true;
    win::MessageLoop::Instance().Post([&] { m_Host->ApplySettings(next); });
  };
  RunQueue();
  EXPECT_EQ(Mon().Monitors()->Count(), 0);
  EXPECT_TRUE(m_Host->Processed().empty());
  EXPECT_EQ(TaskRows(), 0);
  EXPECT_FALSE(Mon().Scanning());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(MonitoredFolderTest, EveryKindOfScanPassesOverTheTypesTheFolderDoesNotLog) {
  // The user's list watches the Inbox for mail only.
  struct Row {
    const char* what;
    std::function<void()> scan;
  };
  const Row rows[] = {
      {"the Inbox at start", [] {}},
      {"all folders", [&] { Mon().ScanAll(); }},
      {"one folder", [&] { Mon().ScanFolder(Default(ol::olFolderInbox)); }},
      {"the delayed scan",
       [&] {
         Mon().QueueDelayedScan(Default(ol::olFolderInbox));
         Advance(2000);
       }},
  };
  Deliver(inbox, "post", -2, "IPM.Post");
  Deliver(inbox, "mail", -1);
  Deliver(inbox, "request", 0, "IPM.TaskRequest");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Settings().SetMonitorMethod(MonitorCustom);
    Settings().SetMonitorFoldersCount(1);
    Settings().MonitorFolderEntryIDs()->Add("6");
    Settings().MonitorFolderStoreIDs()->Add("");
    Settings().MonitorFolderFlags()->Add(IsDefaultFolder | MailItem);
    Settings().SetScanInbox(true);
    Settings().SetUserFirstRun(std::string(row.what) != "the Inbox at start");
    Settings().SetProcessingDelay(2000);
    Start();
    row.scan();
    RunQueue();
    EXPECT_EQ(m_Host->Processed(), std::vector<std::string>{"mail"});
    m_Host->KillStep();
    host->settings = std::make_shared<::RegSettings>();
    host->settings->Read(false, false, false);
  }
}

// ---------------------------------------------------------------------------
// Kill and failures during a scan

TEST_F(MonitoredFolderTest, AMonitorKilledDuringItsScanEndsItAtOnceAndScansCanStartAgain) {
  struct Row {
    const char* what;
    bool yieldingTaskList;  // the task list lets the client work while it adds the row
    bool all;               // every folder's scan, or the Inbox's
    int itemsBeforeKill;
  };
  const Row rows[] = {
      {"between two steps", false, false, 1},
      {"while its task-list row is being added", true, false, 0},
      {"while the scans of all folders start", true, true, 0},
  };
  for (int i = 0; i < 3; ++i) Deliver(inbox, "mail " + std::to_string(i), -i);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Start(true, [&](FakeMonitoringHost& h) { h.outlook12 = !row.yieldingTaskList; });
    auto next = std::make_shared<::RegSettings>();
    next->Read(false, false, false);
    next->SetMonitorMethod(MonitorWindowMode);
    // New settings rebuild the monitors: the scanning one is killed.
    auto applyNew = [&] { m_Host->ApplySettings(next); };
    if (row.yieldingTaskList)
      win::MessageLoop::Instance().Post(applyNew);
    else
      m_Host->onJob = [&](RecordingItemJob&) {
        m_Host->onJob = nullptr;
        applyNew();
      };
    if (row.all)
      Mon().ScanAll();
    else
      Mon().ScanFolder(Default(ol::olFolderInbox));
    RunQueue();

    EXPECT_EQ(Mon().Monitors()->Count(), 0);
    EXPECT_EQ(m_Host->Processed().size(), static_cast<std::size_t>(row.itemsBeforeKill));
    EXPECT_EQ(TaskRows(), 0);
    EXPECT_TRUE(m_Host->queue->OnlySupportTasks());
    EXPECT_FALSE(Mon().Scanning());
    EXPECT_TRUE(log.errors.empty());

    // Scans are not refused for the rest of the session. Once the Inbox is
    // watched again, the scan cut short takes the items it had not reached,
    // and the search of every folder follows it.
    Settings().SetMonitorMethod(MonitorDefault);
    m_Host->ApplySettings(host->settings);
    Mon().ScanAll();
    EXPECT_TRUE(Mon().Scanning());
    RunQueue();
    EXPECT_EQ(m_Host->Processed(),
              (std::vector<std::string>{"mail 0", "mail 1", "mail 2", "mail 0", "mail 1", "mail 2"}));
    m_Host->KillStep();
  }
}

TEST_F(MonitoredFolderTest, AFolderLostDuringItsScanEndsTheScanWithOneLoggedError) {
  for (int i = 0; i < 3; ++i) Deliver(customers, "mail " + std::to_string(i), -i);
  StartEmpty();
  Watch(SettingOf(customers, MailItem));
  m_Host->onJob = [&](RecordingItemJob&) { customers->SetReachable(false); };
  Mon().ScanFolder(Wrap(customers));
  RunQueue();
  EXPECT_EQ(m_Host->Processed(), std::vector<std::string>{"mail 0"});
  EXPECT_EQ(Lines("Interrupted: Scanning folder for items to log: Customers"), 1);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Module, "MonitoredFolder");
  EXPECT_EQ(log.errors[0].Procedure, "Activate");
  EXPECT_EQ(TaskRows(), 0);
  EXPECT_FALSE(Mon().Scanning());
}

// The entry identifiers the next start will take up.
std::vector<std::string> KeptFor(::RegSettings& s) {
  std::vector<std::string> out;
  for (const auto& e : s.UnfinishedItems()) out.push_back(e.EntryID);
  return out;
}

TEST_F(MonitoredFolderTest, AnItemThatFailsInAScanIsPassedOverAndKeptForTheNextStart) {
  // Newest first: A, B, M (marked), C; a quick scan with a day's overlap
  // walks them all.
  std::map<std::string, std::string> ids;
  for (const auto& [subject, minutes] :
       std::vector<std::pair<std::string, int>>{{"A", -1}, {"B", -2}, {"M", -3}, {"C", -4}}) {
    auto m = Deliver(customers, subject, minutes);
    if (subject == "M") MarkLogged(m);
    ids[subject] = m->EntryID();
  }
  Settings().SetQuickscanOverlapHours(24);
  struct Row {
    const char* what;
    const char* failing;
    bool readFails;  // else its hand-over fails
    std::vector<std::string> processed;
  };
  const Row rows[] = {
      {"the read of its mark", "M", true, {"A", "B", "C"}},
      // B's failed hand-over is recorded too.
      {"its hand-over", "B", false, {"A", "B", "M", "C"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Settings().ClearUnfinishedItems();
    StartEmpty();
    Watch(SettingOf(customers, MailItem));
    const std::string failing = row.failing;
    if (row.readFails)
      session->Faults().FailWhen(
          mapi::Op::GetProp,
          [&](const mapi::Operation& op) { return op.message && op.message->Subject() == failing; },
          mapi::errNetworkError, {}, 1);
    else
      m_Host->onJob = [&](RecordingItemJob& job) {
        if (job.subject == failing)
          com::Raise(mapi::errNetworkError, "Outlook", "The server does not answer.");
      };
    Mon().ScanFolder(Wrap(customers), true);
    RunQueue();
    EXPECT_EQ(m_Host->Processed(), row.processed);
    EXPECT_EQ(Lines("Completing scan for folder 'Customers'; reached end of messages."), 1);
    EXPECT_EQ(KeptFor(Settings()), std::vector<std::string>{ids[failing]});
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(Mon().Scanning());
    EXPECT_EQ(TaskRows(), 0);
    log.errors.clear();
    log.messages.clear();
    m_Host->KillStep();
  }
}

TEST_F(MonitoredFolderTest, ANewItemThatCannotBeHandedOverIsTakenUpByAScanAndKeptForTheNextStart) {
  StartEmpty();
  Watch(SettingOf(customers, MailItem));
  // The first hand-over fails, as a job that cannot be made does.
  bool failed = false;
  m_Host->onJob = [&](RecordingItemJob&) {
    if (!std::exchange(failed, true))
      com::Raise(mapi::errNetworkError, "Outlook", "The server does not answer.");
  };
  auto m = Deliver(customers, "new mail");
  EXPECT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(KeptFor(Settings()), std::vector<std::string>{m->EntryID()});
  RunQueue();
  // The failed attempt, then the scan's.
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"new mail", "new mail"}));
  EXPECT_FALSE(Mon().Scanning());
}

}  // namespace
