#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "addin/jobs/RetryTimer.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/tests/MonitoringFixture.h"
#include "host/mapi/Tags.h"
#include "host/win/Clock.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "testsupport/ScratchFolder.h"

namespace {

class MonitoringTest : public MonitoringFixture {
 protected:
  // Beside Ann's default folders: Inbox/Customers (mail), Projects (posts)
  // and a public Support folder (mail).
  void SetUp() override {
    customers = b.AddFolder(Store(ol::olFolderInbox), "Customers", ol::olMailItem);
    projects = b.AddFolder(box->RootFolder(), "Projects", ol::olPostItem);
    auto pub = b.AddStore("Public Folders");
    support = b.AddFolder(b.AddFolder(pub->RootFolder(), "All Public Folders", ol::olMailItem), "Support",
                          ol::olMailItem);
  }

  // The user's list of monitored folders.
  struct Entry {
    std::string entryId;
    std::string storeId;
    std::int32_t flags;
  };
  static void SetCustom(::RegSettings& s, const std::vector<Entry>& entries) {
    s.SetMonitorMethod(MonitorCustom);
    s.SetMonitorFoldersCount(static_cast<std::int32_t>(entries.size()));
    for (const auto& e : entries) {
      s.MonitorFolderEntryIDs()->Add(e.entryId);
      s.MonitorFolderStoreIDs()->Add(e.storeId);
      s.MonitorFolderFlags()->Add(e.flags);
    }
  }
  static Entry Of(const std::shared_ptr<mapi::Folder>& f, std::int32_t flags) {
    return {f->EntryID(), f->StoreID(), flags};
  }
  std::shared_ptr<::RegSettings> FreshSettings() {
    auto s = std::make_shared<::RegSettings>();
    s->Read(false, false, false);
    s->SetProcessingDelay(0);
    return s;
  }

  std::shared_ptr<mapi::Folder> customers, projects, support;
};

// ---------------------------------------------------------------------------
// Which folders are watched, and for which item types

TEST_F(MonitoringTest, EachMonitoringMethodWatchesItsFolders) {
  struct Row {
    const char* what;
    MonitorMethods method;
    std::vector<std::string> watched;
  };
  const Row rows[] = {
      {"default", MonitorDefault, {"Calendar", "Inbox", "Journal", "Sent Items", "Tasks"}},
      // Every folder below the store's top at any depth, but for the top,
      // Deleted Items, Outbox, Notes and Drafts.
      {"personal",
       MonitorPersonal,
       {"Sent Items", "Inbox", "Customers", "Calendar", "Contacts", "Journal", "Tasks", "Projects"}},
      {"the user's list", MonitorCustom, {"Support", "Inbox"}},
      {"window mode", MonitorWindowMode, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    host->settings = FreshSettings();
    if (row.method == MonitorCustom)
      SetCustom(Settings(), {Of(support, MailItem), {"6", "", IsDefaultFolder | MailItem}});
    Settings().SetMonitorMethod(row.method);
    Start();
    EXPECT_EQ(Watched(), row.watched);
    EXPECT_TRUE(Shown().empty());
    m_Host->KillStep();
    EXPECT_EQ(Mon().Monitors()->Count(), 0);
  }
}

TEST_F(MonitoringTest, EachWatchedFolderTakesTheItemTypesOfItsMask) {
  struct Row {
    const char* what;
    MonitorMethods method;
    std::int32_t folder;  // a default folder's number, or 0 for `other`
    const char* messageClass;
    bool job;
  };
  auto other = [&](const Row& r) {
    return std::string(r.what).find("Support") != std::string::npos ? support : customers;
  };
  const Row rows[] = {
      {"Inbox: every type", MonitorDefault, ol::olFolderInbox, "IPM.Schedule.Meeting.Request", true},
      {"Sent Items: mail", MonitorDefault, ol::olFolderSentMail, "IPM.Note", true},
      {"Sent Items: no meetings", MonitorDefault, ol::olFolderSentMail, "IPM.Schedule.Meeting.Request",
       false},
      {"Calendar: appointments", MonitorDefault, ol::olFolderCalendar, "IPM.Appointment", true},
      {"Calendar: no mail", MonitorDefault, ol::olFolderCalendar, "IPM.Note", false},
      {"Tasks: task requests", MonitorDefault, ol::olFolderTasks, "IPM.TaskRequest.Accept", true},
      {"Journal: journal entries", MonitorDefault, ol::olFolderJournal, "IPM.Activity", true},
      {"Drafts are not watched", MonitorDefault, ol::olFolderDrafts, "IPM.Note", false},
      {"personal: Contacts take contacts", MonitorPersonal, ol::olFolderContacts, "IPM.Contact", true},
      {"personal: Notes are not watched", MonitorPersonal, ol::olFolderNotes, "IPM.StickyNote", false},
      {"personal: a mail subfolder takes mail", MonitorPersonal, 0, "IPM.Note", true},
      {"list: Support takes its mail", MonitorCustom, 0, "IPM.Note", true},
      {"list: Support never takes meetings", MonitorCustom, 0, "IPM.Schedule.Meeting.Request", false},
      {"list: the Inbox takes mail only", MonitorCustom, ol::olFolderInbox, "IPM.Post", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    host->settings = FreshSettings();
    Settings().SetMonitorMethod(row.method);
    if (row.method == MonitorCustom)
      SetCustom(Settings(), {Of(support, MailItem | MeetingItem), {"6", "", IsDefaultFolder | MailItem}});
    Start();
    Deliver(row.folder ? Store(row.folder) : other(row), row.what, 0, row.messageClass);
    EXPECT_EQ(m_Host->Processed(), row.job ? std::vector<std::string>{row.what} : std::vector<std::string>{});
    m_Host->KillStep();
  }
}

TEST_F(MonitoringTest, AFolderThatCannotBeOpenedIsReportedOnceAndTheOthersAreWatched) {
  SetCustom(Settings(), {{"00NOSUCHFOLDER", support->StoreID(), MailItem},
                         Of(support, MailItem),
                         {"6", "", IsDefaultFolder | MailItem}});
  Start();
  EXPECT_EQ(Watched(), (std::vector<std::string>{"Support", "Inbox"}));
  ASSERT_EQ(Shown().size(), 1u);
  // Named by its place in the list, as it cannot be opened; gone for good,
  // it is not tried again.
  EXPECT_EQ(Shown()[0].prompt,
            modResourceAccess::GetResString(2650) + "\r\n\r\n" +
                modResourceAccess::GetResString(3026, "folder 1 of the list of folders to monitor"));
  EXPECT_EQ(Shown()[0].title, "Tallyweave");

  // Once the user has hidden it, a rebuild shows nothing.
  Settings().SetDialogSuppressed(HideMsg_CantConnectToFolders, true);
  m_Host->ApplySettings(host->settings);
  EXPECT_EQ(Watched(), (std::vector<std::string>{"Support", "Inbox"}));
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(MonitoringTest, ADefaultFolderThatCannotBeFetchedIsNamedAndTriedAgainWhileTheOthersAreWatched) {
  struct Row {
    const char* what;
    std::int32_t error;
    int times;  // how often its fetch fails
    bool triedAgain;
    bool watchedInTheEnd;
    std::size_t errors;  // one per failed attempt
    bool firstRun = false;
  };
  const Row rows[] = {
      {"once", mapi::errNetworkError, 1, true, true, 1},
      // Once the attempts are used up, the user learns it stays unwatched.
      {"on every attempt", mapi::errNetworkError, -1, true, false, 6},
      {"gone for good", mapi::errNotFound, -1, false, false, 1},
      // Only what came since the start: nothing older is taken then.
      {"once, on the user's first run", mapi::errNetworkError, 1, true, true, 1, true},
  };
  const std::string stillUnwatched =
      modResourceAccess::GetResString(2650) + "\r\n\r\n" + modResourceAccess::GetResString(3027, "Journal");
  Deliver(Store(ol::olFolderJournal), "older call", -60, "IPM.Activity");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Settings().SetUserFirstRun(row.firstRun);
    const auto shownBefore = Shown().size();
    log.errors.clear();
    log.messages.clear();
    session->Faults().FailWhen(
        mapi::Op::OpenFolder, [](const mapi::Operation& op) { return op.tag == ol::olFolderJournal; },
        row.error, {}, row.times);
    Start();
    EXPECT_EQ(Watched(), (std::vector<std::string>{"Calendar", "Inbox", "Sent Items", "Tasks"}));
    ASSERT_EQ(Shown().size(), shownBefore + 1);
    EXPECT_EQ(Shown().back().prompt, modResourceAccess::GetResString(2650) + "\r\n\r\n" +
                                         (row.triedAgain ? modResourceAccess::GetResString(3020, "Journal") +
                                                               " " + modResourceAccess::GetResString(3023)
                                                         : modResourceAccess::GetResString(3026, "Journal")));
    // An entry made while it is not watched is taken up once it is.
    b.AddItem(Store(ol::olFolderJournal), "IPM.Activity", "call meanwhile", win::Now());
    // Five attempts in half an hour, then no more.
    Advance(40 * 60000.0);
    EXPECT_TRUE(RunQueue());
    session->Faults().Clear();
    EXPECT_EQ(MonitorOf(ol::olFolderJournal) != nullptr, row.watchedInTheEnd);
    const auto processed = m_Host->Processed();
    auto taken = [&](const std::string& subject) {
      return std::find(processed.begin(), processed.end(), subject) != processed.end();
    };
    EXPECT_EQ(taken("call meanwhile"), row.watchedInTheEnd);
    EXPECT_EQ(taken("older call"), row.watchedInTheEnd && !row.firstRun);
    const bool told = row.triedAgain && !row.watchedInTheEnd;
    ASSERT_EQ(Shown().size(), shownBefore + 1 + (told ? 1 : 0));
    if (told) {
      EXPECT_EQ(Shown().back().prompt, stillUnwatched);
    }
    const auto warnings = log.Warnings();
    EXPECT_EQ(
        std::count(warnings.begin(), warnings.end(),
                   "Tried again 5 times, these folders could still not be watched; they are not watched "
                   "until the next start: Journal"),
        told ? 1 : 0);
    EXPECT_EQ(log.errors.size(), row.errors);
    m_Host->KillStep();
  }
}

// The default folders are fetched once a set-up. The Deleted Items, Drafts,
// Outbox and Notes folders, and the Inbox to the folders before it, are only
// compared with: one that fails is not the folder compared with, and costs
// nothing else. A watched folder that fails is the only one not watched, and
// the only one named; one not found is gone, and not tried again.
TEST_F(MonitoringTest, ADefaultFolderThatFailsCostsOnlyItselfAndEachIsFetchedOnceASetUp) {
  struct Row {
    const char* what;
    std::int32_t folder;
    std::int32_t error;
    std::vector<std::string> watched;
    const char* named;  // in the box: "" for no box
    bool triedAgain;
  };
  const std::vector<std::string> all = {"Calendar", "Inbox", "Journal", "Sent Items", "Tasks"};
  const Row rows[] = {
      {"Notes not found", ol::olFolderNotes, mapi::errNotFound, all, "", false},
      {"Drafts failing", ol::olFolderDrafts, mapi::errNetworkError, all, "", false},
      {"Outbox failing", ol::olFolderOutbox, mapi::errNetworkError, all, "", false},
      {"Deleted Items failing", ol::olFolderDeletedItems, mapi::errNetworkError, all, "", false},
      {"Inbox failing",
       ol::olFolderInbox,
       mapi::errNetworkError,
       {"Calendar", "Journal", "Sent Items", "Tasks"},
       "Inbox",
       true},
      {"Sent Items failing",
       ol::olFolderSentMail,
       mapi::errNetworkError,
       {"Calendar", "Inbox", "Journal", "Tasks"},
       "Sent Items",
       true},
      {"Journal not found",
       ol::olFolderJournal,
       mapi::errNotFound,
       {"Calendar", "Inbox", "Sent Items", "Tasks"},
       "Journal",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto shownBefore = Shown().size();
    log.errors.clear();
    std::map<std::int32_t, int> fetches;
    session->Faults().FailWhen(
        mapi::Op::OpenFolder,
        [&](const mapi::Operation& op) {
          if (op.tag != 0) ++fetches[op.tag];
          return op.tag == row.folder;
        },
        row.error);
    Start();
    EXPECT_EQ(Watched(), row.watched);
    for (const auto& [number, times] : fetches) EXPECT_EQ(times, 1) << "default folder " << number;
    // One error, the failed fetch's.
    EXPECT_EQ(log.errors.size(), 1u);
    if (*row.named) {
      ASSERT_EQ(Shown().size(), shownBefore + 1);
      EXPECT_EQ(Shown().back().prompt,
                modResourceAccess::GetResString(2650) + "\r\n\r\n" +
                    (row.triedAgain ? modResourceAccess::GetResString(3020, row.named) + " " +
                                          modResourceAccess::GetResString(3023)
                                    : modResourceAccess::GetResString(3026, row.named)));
    } else {
      EXPECT_EQ(Shown().size(), shownBefore);
    }
    // A folder only compared with is not tried again; the Inbox and Sent
    // Items keep their roles.
    Advance(40 * 60000.0);
    RunQueue();
    EXPECT_EQ(log.errors.size(), row.triedAgain ? 1u + RetryTimer::kAttempts : 1u);
    b.AddItem(inbox, "IPM.Note", "received", win::Now());
    b.AddItem(Store(ol::olFolderSentMail), "IPM.Note", "sent", win::Now());
    for (const auto& job : m_Host->jobs) {
      SCOPED_TRACE(job->subject);
      EXPECT_EQ(job->incoming, job->subject == "received");
      EXPECT_EQ(job->outgoing, job->subject == "sent");
    }
    std::vector<std::string> expected;
    for (const char* subject : {"received", "sent"})
      if (std::string(subject) == "received" ? row.folder != ol::olFolderInbox
                                             : row.folder != ol::olFolderSentMail)
        expected.push_back(subject);
    EXPECT_EQ(m_Host->Processed(), expected);
    // The next start catches up only for a folder not watched.
    EXPECT_EQ(Settings().FoldersMissed(), *row.named != 0);
    session->Faults().Clear();
    m_Host->KillStep();
    Settings().SetFoldersMissed(false);
  }
}

// Every folder of the mailbox is watched but those the add-in does not
// watch, Drafts among them. Drafts fails for a moment as the add-in starts:
// the attempt after it knows Drafts again, and does not watch it.
TEST_F(MonitoringTest, AFolderNotToWatchThatFailedForAMomentIsKnownAgainByTheNextAttempt) {
  Settings().SetMonitorMethod(MonitorPersonal);
  const auto drafts = Store(ol::olFolderDrafts);
  session->Faults().FailWhen(
      mapi::Op::OpenFolder, [&](const mapi::Operation& op) { return op.folder == drafts.get(); },
      mapi::errNetworkError);
  Start();
  session->Faults().Clear();
  Advance(61000.0);
  RunQueue();
  const auto watched = Watched();
  EXPECT_EQ(std::count(watched.begin(), watched.end(), "Drafts"), 0);
  b.AddItem(drafts, "IPM.Note", "unsent", win::Now());
  EXPECT_TRUE(m_Host->Processed().empty());
}

TEST_F(MonitoringTest, WhileTheSharedSettingsCannotBeReadNoItemIsHandedOverAndEachIsTakenUpOnceTheyCan) {
  // The policy names a shared settings file that is a link to itself.
  testsupport::ScratchFolder scratch;
  const std::string file = scratch.Path("plh-settings.txt");
  std::filesystem::create_symlink(file, file);
  std::int32_t err = 0;
  modRegistry::SetString(modRegistry::HKEY_LOCAL_MACHINE, "Software\\Policies\\Tarvello\\PLH",
                         "EnterpriseSettingsPath", file, err);
  ASSERT_EQ(err, 0);
  // One left by the last stop, one waiting in the Inbox.
  auto left = Deliver(inbox, "left by the stop", -20);
  Settings().AddUnfinishedItem({left->EntryID(), left->StoreID()});
  auto waiting = Deliver(inbox, "waiting", -10);
  host->settings = FreshSettings();
  ASSERT_TRUE(Settings().SharedSettingsUnknown());
  Settings().SetUserFirstRun(false);

  Start();
  RunQueue();
  auto arrived = Deliver(inbox, "arrived");
  auto sent = Deliver(Store(ol::olFolderSentMail), "sent");
  RunQueue();
  EXPECT_TRUE(m_Host->Processed().empty());
  std::vector<std::string> kept;
  for (const auto& e : Settings().UnfinishedItems()) kept.push_back(e.EntryID);
  EXPECT_EQ(kept, (std::vector<std::string>{left->EntryID(), waiting->EntryID(), arrived->EntryID(),
                                            sent->EntryID()}));

  // The file can be read now: settings read from it go live.
  std::filesystem::remove(file);
  auto known = FreshSettings();
  ASSERT_FALSE(known->SharedSettingsUnknown());
  m_Host->ApplySettings(known);
  RunQueue();
  auto processed = m_Host->Processed();
  std::sort(processed.begin(), processed.end());
  EXPECT_EQ(processed, (std::vector<std::string>{"arrived", "left by the stop", "sent", "waiting"}));
  EXPECT_TRUE(Settings().UnfinishedItems().empty());
}

// ---------------------------------------------------------------------------
// Start-up and settings changes

TEST_F(MonitoringTest, TheInboxIsScannedAtStartUnlessItIsTheUsersFirstRun) {
  struct Row {
    const char* what;
    bool scanInbox;
    bool firstRun;
    MonitorMethods method;
    bool scanned;
  };
  const Row rows[] = {
      {"a later run", true, false, MonitorDefault, true},
      {"the first run", true, true, MonitorDefault, false},
      {"ScanInbox off", false, false, MonitorDefault, false},
      {"nothing watched", true, false, MonitorWindowMode, false},
  };
  Deliver(inbox, "waiting");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.messages.clear();
    Settings().SetScanInbox(row.scanInbox);
    Settings().SetUserFirstRun(row.firstRun);
    Settings().SetMonitorMethod(row.method);
    Start();
    RunQueue();
    EXPECT_EQ(Lines("Scanning Inbox"), row.firstRun || !row.scanInbox ? 0 : 1);
    EXPECT_EQ(m_Host->Processed(),
              row.scanned ? std::vector<std::string>{"waiting"} : std::vector<std::string>{});
    m_Host->KillStep();
  }
}

TEST_F(MonitoringTest, AnItemThatArrivesWhileMonitoringStartsIsTakenUp) {
  // In synchronous mode the start-up scan runs inside Initialize, before the
  // application object holds monitoring; an item arrives during it.
  Settings().SetUserFirstRun(false);
  Deliver(inbox, "waiting", -10);
  bool delivered = false;
  Start(false, [&](FakeMonitoringHost& h) {
    h.onJob = [&](RecordingItemJob&) {
      if (!std::exchange(delivered, true)) Deliver(inbox, "arrived during the start");
    };
  });
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"waiting", "arrived during the start"}));
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(MonitoringTest, NewSettingsRebuildTheMonitorsAndEndTheirScansWithoutRestartingThem) {
  for (int i = 0; i < 3; ++i) Deliver(inbox, "mail " + std::to_string(i), -i);
  Start();
  Mon().ScanAll();
  auto next = FreshSettings();
  next->SetProcessingDelay(5000);
  SetCustom(*next, {Of(support, MailItem)});
  // The options page applies them while the Inbox is being scanned.
  m_Host->onJob = [&](RecordingItemJob&) {
    m_Host->onJob = nullptr;
    m_Host->ApplySettings(next);
  };
  RunQueue();

  EXPECT_EQ(Watched(), std::vector<std::string>{"Support"});
  EXPECT_EQ(m_Host->Processed(), std::vector<std::string>{"mail 0"});
  EXPECT_FALSE(Mon().Scanning());
  EXPECT_TRUE(m_Host->queue->OnlySupportTasks());
  // The delay counts from the next start.
  EXPECT_EQ(Mon().ProcessingDelay(), 0);
  Deliver(support, "to support");
  EXPECT_EQ(m_Host->Processed().back(), "to support");
}

// Whatever moment new settings come in a scan, the new monitor of the folder
// carries the scan on: each item goes to its job once, those of one creation
// time too, and the quick scan stops where it was to stop.
TEST_F(MonitoringTest, NewSettingsCarryOnTheScanTheyCutShortSoThatEachItemIsTakenOnce) {
  struct Row {
    const char* what;
    bool yieldingTaskList;  // the task list lets the client work as it shows progress
    int afterJobs;          // the settings come once this many jobs started; -1: as the scan starts
    bool byList;            // the new settings watch the Inbox from the user's list
  };
  const Row rows[] = {
      {"between two steps", false, 2, false},
      {"as the next item's progress shows", true, 2, false},
      {"as the scan starts", true, -1, false},
      {"in the second of three items", false, 3, false},
      {"settings that watch the Inbox from the user's list", false, 2, true},
  };
  Deliver(inbox, "mail 0", 0);
  for (const char* subject : {"mail 1", "mail 2", "mail 3"}) Deliver(inbox, subject, -5);
  Deliver(inbox, "mail 4", -10);
  MarkLogged(Deliver(inbox, "seen", -60));
  Deliver(inbox, "old", -120);
  Settings().SetUserFirstRun(false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.messages.clear();
    host->settings = FreshSettings();
    Settings().SetUserFirstRun(false);
    auto next = FreshSettings();
    if (row.byList) SetCustom(*next, {{"6", "", IsDefaultFolder | MailItem}});
    auto applyNext = [&] { m_Host->ApplySettings(next); };
    if (row.afterJobs < 0) win::MessageLoop::Instance().Post(applyNext);
    int jobs = 0;
    bool posted = false;
    Start(true, [&](FakeMonitoringHost& h) {
      h.outlook12 = !row.yieldingTaskList;
      h.onJob = [&](RecordingItemJob&) {
        if (++jobs == row.afterJobs && !row.yieldingTaskList) applyNext();
      };
      // Posted as the scan's next step starts (its job has run, the step is
      // all that waits), it comes in the step's first yield: as the next
      // item's progress shows, before the item goes to its job.
      h.onVersionRead = [&] {
        if (jobs != row.afterJobs || !row.yieldingTaskList || h.queue->QueuedJobsCount() != 1 ||
            std::exchange(posted, true))
          return;
        win::MessageLoop::Instance().Post(applyNext);
      };
    });
    RunQueue();
    EXPECT_EQ(Lines("The scan of folder 'Inbox' is cut short by new settings"), 1);
    auto processed = m_Host->Processed();
    std::sort(processed.begin(), processed.end());
    EXPECT_EQ(processed,
              (std::vector<std::string>{"mail 0", "mail 1", "mail 2", "mail 3", "mail 4", "seen"}));
    EXPECT_FALSE(Mon().Scanning());
    EXPECT_TRUE(m_Host->queue->OnlySupportTasks());
    m_Host->KillStep();
  }
}

// An item that arrives during a scan waits for the delayed scan, which, the
// folder being scanned, asks for a rescan. New settings come before the scan
// ends: the rescan still follows the scan they carry on, and takes the item.
TEST_F(MonitoringTest, ARescanAskedForBeforeNewSettingsFollowsTheScanTheyCarryOn) {
  Settings().SetProcessingDelay(2000);
  Deliver(inbox, "waiting 1", -10);
  Deliver(inbox, "waiting 2", -20);
  Start();
  Mon().ScanFolder(Default(ol::olFolderInbox), true);
  m_Host->onJob = [&](RecordingItemJob&) {
    m_Host->onJob = nullptr;
    b.AddItem(inbox, "IPM.Note", "arrived", win::Now());
    Mon().ScanDelayed();
    m_Host->ApplySettings(host->settings);
  };
  RunQueue();
  Advance(5000);
  RunQueue();
  // The rescan takes the waiting items again: these jobs leave no mark for
  // a quick scan to stop at.
  const auto processed = m_Host->Processed();
  ASSERT_GE(processed.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(processed.begin(), processed.begin() + 3),
            (std::vector<std::string>{"waiting 1", "waiting 2", "arrived"}));
  EXPECT_EQ(std::count(processed.begin(), processed.end(), "arrived"), 1);
  EXPECT_FALSE(Mon().Scanning());
}

// A search of every folder the user asks for as the settings apply (the
// options page calls for it then) is not refused because the scans cut short
// are carried on: it follows them.
TEST_F(MonitoringTest, ASearchAskedForAsSettingsApplyFollowsTheScansTheyCarryOn) {
  Deliver(inbox, "new", 0);
  MarkLogged(Deliver(inbox, "seen", -60));
  Deliver(inbox, "old", -120);
  Settings().SetUserFirstRun(false);
  Start();
  m_Host->onJob = [&](RecordingItemJob&) {
    m_Host->onJob = nullptr;
    m_Host->ApplySettings(host->settings);
    Mon().ScanAll();
  };
  RunQueue();
  // The start's quick scan, carried on, then the full search.
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"new", "seen", "new", "seen", "old"}));
  EXPECT_FALSE(Mon().Scanning());
}

// ---------------------------------------------------------------------------
// What came while a folder was not watched

// The start after a session with a folder unwatched scans every folder (the
// catch-up); so does a rebuild after a folder was not watched. The note that
// asks the next start for it stays until that scan has run to its end.
TEST_F(MonitoringTest, TheNoteOfMissedItemsStaysUntilTheCatchUpHasRunToItsEnd) {
  struct Row {
    const char* what;
    bool missedLastSession;
    bool outageAtStart;  // every fetch of a folder fails as it starts, until the settings apply
    bool firstRun;
    bool abortAll;  // the user aborts the scans instead of new settings coming
    bool missedInTheEnd;
  };
  const Row rows[] = {
      {"settings applied during the start's catch-up", true, false, false, false, false},
      {"settings applied after an outage, before the first retry", false, true, false, false, false},
      {"the same on the user's first run", false, true, true, false, false},
      {"a catch-up the user aborts", true, false, false, true, true},
  };
  // Taken first, in the Inbox's scan.
  Deliver(inbox, "received");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string before = std::string("sent before: ") + row.what;
    const std::string meanwhile = std::string("sent meanwhile: ") + row.what;
    Deliver(Store(ol::olFolderSentMail), before, -60);
    host->settings = FreshSettings();
    Settings().SetUserFirstRun(row.firstRun);
    Settings().SetFoldersMissed(row.missedLastSession);
    if (row.outageAtStart)
      session->Faults().FailWhen(
          mapi::Op::OpenFolder, [](const mapi::Operation&) { return true; }, mapi::errNetworkError);
    Start();
    if (row.outageAtStart) {
      EXPECT_TRUE(Watched().empty());
      // Sent while Sent Items is not watched: no event tells of it.
      b.AddItem(Store(ol::olFolderSentMail), "IPM.Note", meanwhile, win::Now());
      session->Faults().Clear();
      EXPECT_TRUE(Settings().FoldersMissed());
      m_Host->ApplySettings(host->settings);
    } else {
      m_Host->onJob = [&](RecordingItemJob&) {
        m_Host->onJob = nullptr;
        if (row.abortAll) {
          m_Host->queue->SetTaskListVisible(true);
          m_Host->queue->TaskListWindowForTesting()->cmdAbort.SimulateClick();
        } else {
          m_Host->ApplySettings(host->settings);
        }
        EXPECT_TRUE(Settings().FoldersMissed());
      };
    }
    RunQueue();
    const auto processed = m_Host->Processed();
    auto taken = [&](const std::string& subject) {
      return std::count(processed.begin(), processed.end(), subject);
    };
    EXPECT_EQ(taken(meanwhile), row.outageAtStart ? 1 : 0);
    EXPECT_EQ(taken(before), row.firstRun || row.abortAll ? 0 : 1);
    EXPECT_EQ(Settings().FoldersMissed(), row.missedInTheEnd);
    m_Host->KillStep();
    Settings().SetFoldersMissed(false);
  }
}

// On the user's first run nothing older than the add-in is taken. A folder
// that stays unwatched all that session is caught up at the next start for
// what came since that session's start, and only that.
TEST_F(MonitoringTest, AFolderUnwatchedAllTheFirstRunIsCaughtUpAtTheNextStartForWhatCameSince) {
  Deliver(Store(ol::olFolderSentMail), "sent before the add-in", -60);
  Settings().SetUserFirstRun(true);
  session->Faults().FailWhen(
      mapi::Op::OpenFolder, [](const mapi::Operation& op) { return op.tag == ol::olFolderSentMail; },
      mapi::errNetworkError);
  Start();
  const com::Date started = win::Now();
  Advance(10 * 60000.0);
  b.AddItem(Store(ol::olFolderSentMail), "IPM.Note", "sent in the first run", win::Now());
  Advance(60 * 60000.0);
  RunQueue();
  EXPECT_EQ(MonitorOf(ol::olFolderInbox) != nullptr, true);
  EXPECT_TRUE(Settings().FoldersMissed());
  EXPECT_EQ(Settings().FoldersMissedSince(), std::optional<com::Date>(started));
  m_Host->KillStep();
  session->Faults().Clear();

  // The next start.
  Settings().SetUserFirstRun(false);
  Start();
  RunQueue();
  const auto processed = m_Host->Processed();
  EXPECT_EQ(std::count(processed.begin(), processed.end(), "sent in the first run"), 1);
  EXPECT_EQ(std::count(processed.begin(), processed.end(), "sent before the add-in"), 0);
  EXPECT_FALSE(Settings().FoldersMissed());
  EXPECT_EQ(Settings().FoldersMissedSince(), std::nullopt);
}

// ---------------------------------------------------------------------------
// The delayed scan

TEST_F(MonitoringTest, ABurstOfNewItemsLeadsToOneDelayedScanPerFolder) {
  Settings().SetProcessingDelay(2000);
  Start();
  std::vector<std::string> inboxItems;
  for (int i = 0; i < 50; ++i) {
    // Most to the Inbox, some to Sent Items and the Calendar; each newer.
    if (i % 10 == 3) {
      Deliver(Store(ol::olFolderSentMail), "sent " + std::to_string(i), i);
    } else if (i % 10 == 7) {
      Deliver(Store(ol::olFolderCalendar), "meeting " + std::to_string(i), i, "IPM.Appointment");
    } else {
      Deliver(inbox, "mail " + std::to_string(i), i);
      inboxItems.insert(inboxItems.begin(), "mail " + std::to_string(i));
    }
    Advance(30);
  }
  EXPECT_TRUE(m_Host->Processed().empty());
  EXPECT_EQ(Lines("Queueing folder '"), 3);

  // ProcessingDelay after the last item, and not before.
  Advance(1950);
  EXPECT_EQ(Lines("Initiating scanning on folders that were delayed"), 0);
  RunQueue();
  EXPECT_EQ(Lines("Initiating scanning on folders that were delayed"), 1);
  EXPECT_EQ(Lines("Adding task Scanning folder for items to log: "), 3);
  EXPECT_EQ(m_Host->Processed().size(), 50u);
  // The Inbox's items newest first.
  std::vector<std::string> inboxJobs;
  for (const auto& s : m_Host->Processed())
    if (s.rfind("mail ", 0) == 0) inboxJobs.push_back(s);
  EXPECT_EQ(inboxJobs, inboxItems);
  EXPECT_FALSE(Mon().Scanning());
}

TEST_F(MonitoringTest, ATriggerAbortedByAbortAllIsForgottenAndTheNextItemStartsANewOne) {
  Settings().SetProcessingDelay(2000);
  Start();
  Deliver(inbox, "first");
  Advance(500);
  // The user clicks Abort All in the task list.
  m_Host->queue->SetTaskListVisible(true);
  ASSERT_TRUE(m_Host->queue->TaskListWindowForTesting()->cmdAbort.SimulateClick());
  Advance(5000);
  EXPECT_EQ(Lines("Initiating scanning on folders that were delayed"), 0);

  Deliver(inbox, "second", 1);
  Advance(1990);
  EXPECT_EQ(Lines("Initiating scanning on folders that were delayed"), 0);
  RunQueue();
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"second", "first"}));
}

TEST_F(MonitoringTest, ScanAllTakesTheWaitingFoldersAndIsRefusedWhileAnyScanRuns) {
  Settings().SetProcessingDelay(2000);
  Start();
  Deliver(inbox, "waiting");
  Mon().ScanAll();
  EXPECT_TRUE(Mon().Scanning());
  const int scans = Lines("Adding task Scanning folder for items to log: ");
  EXPECT_EQ(scans, 5);
  Mon().ScanAll();
  EXPECT_EQ(Lines("Adding task Scanning folder for items to log: "), scans);

  RunQueue();
  EXPECT_FALSE(Mon().Scanning());
  EXPECT_EQ(m_Host->Processed(), std::vector<std::string>{"waiting"});
  // The discarded trigger fires no scan of its own.
  EXPECT_EQ(Lines("Initiating scanning on folders that were delayed"), 0);
}

TEST_F(MonitoringTest, AtShutDownTheWaitingFoldersAreScannedAndOneThatCannotBeReachedKeepsNoOtherWaiting) {
  Settings().SetProcessingDelay(2000);
  Start();
  Deliver(Store(ol::olFolderSentMail), "sent");
  Deliver(inbox, "received");
  Store(ol::olFolderSentMail)->SetReachable(false);
  m_Host->Quit();
  EXPECT_EQ(m_Host->Processed(), std::vector<std::string>{"received"});
  ASSERT_FALSE(log.errors.empty());
  EXPECT_EQ(log.errors[0].Module, "Monitoring");
  EXPECT_EQ(log.errors[0].Procedure, "ScanDelayed");
}

// ---------------------------------------------------------------------------
// Rescans

TEST_F(MonitoringTest, ARescanAskedForDuringAScanRunsOnceAfterItAsAQuickScan) {
  Deliver(inbox, "new", 0);
  MarkLogged(Deliver(inbox, "seen", -60));
  Deliver(inbox, "old", -120);
  Start();
  Mon().ScanAll();  // a full scan
  m_Host->onJob = [&](RecordingItemJob&) {
    m_Host->onJob = nullptr;
    Mon().ScanFolder(Default(ol::olFolderInbox));
    Mon().ScanFolder(Default(ol::olFolderInbox));
    // ScanDelayed asks the same way.
    Mon().QueueDelayedScan(Default(ol::olFolderInbox));
    Mon().ScanDelayed();
  };
  RunQueue();
  EXPECT_EQ(Lines("Instructing monitor for folder 'Inbox' to rescan once scanning is complete"), 3);
  EXPECT_EQ(Lines("Initiating rescan on folder 'Inbox'"), 1);
  // The full scan hands every item on; the rescan stops past the second of
  // the one seen.
  EXPECT_EQ(m_Host->Processed(), (std::vector<std::string>{"new", "seen", "old", "new", "seen"}));
  EXPECT_EQ(Lines("Completing scan for folder 'Inbox'; reached end of messages."), 1);
  EXPECT_EQ(Lines("Completing scan for folder 'Inbox'; reached the messages older than those already "
                  "processed: 'old'"),
            1);
  EXPECT_FALSE(Mon().Scanning());
}

TEST_F(MonitoringTest, AScanOfAFolderThatIsNotWatchedIsAWarning) {
  Start();
  Mon().ScanFolder(Default(ol::olFolderDrafts));
  EXPECT_FALSE(Mon().Scanning());
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                "Monitoring.ScanFolder was asked to scan a folder that is not monitored"});
}

// ---------------------------------------------------------------------------
// Shut-down check

TEST_F(MonitoringTest, TheShutDownCheckReportsWhatIsStillHeld) {
  Settings().SetProcessingDelay(2000);
  Start();
  Deliver(Store(ol::olFolderSentMail), "waiting");
  Mon().ScanFolder(Default(ol::olFolderCalendar));
  Store(ol::olFolderJournal)->SetReachable(false);
  Mon().CheckLingeringRefs();
  const auto w = log.Warnings();
  const std::string journal = "MonitoredFolder object for '{Error ";
  EXPECT_EQ(std::count_if(w.begin(), w.end(),
                          [](const std::string& s) { return s.ends_with("' still exists in CheckLinger"); }),
            5);
  EXPECT_EQ(std::count_if(w.begin(), w.end(),
                          [&](const std::string& s) {
                            return s.rfind(journal, 0) == 0 && s.find("getting name: ") != std::string::npos;
                          }),
            1);
  EXPECT_NE(std::find(w.begin(), w.end(),
                      "MonitoredFolder object for 'Calendar' still exists in FoldersScanning in CheckLinger"),
            w.end());
  EXPECT_NE(std::find(w.begin(), w.end(),
                      "MonitoredFolder object for 'Sent Items' still exists in DelayedFoldersToScan queue in "
                      "CheckLinger"),
            w.end());
}

TEST_F(MonitoringTest, AfterAnOrderlyStopNothingIsLeftToReport) {
  Settings().SetUserFirstRun(false);
  Settings().SetProcessingDelay(2000);
  Start();
  Deliver(inbox, "arrived");
  Mon().ScanFolder(Default(ol::olFolderCalendar));
  m_Host->Quit();
  EXPECT_TRUE(m_Host->killed);
  for (const auto& w : log.Warnings()) EXPECT_EQ(w.find("still exists"), std::string::npos) << w;
}

}  // namespace
