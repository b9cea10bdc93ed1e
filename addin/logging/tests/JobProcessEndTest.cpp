// How a logging job ends: the failure message, an abort, a second Kill, the
// working copy, children that end inside their own start, and the marks an
// arriving item must not bring along.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/ItemTypes.h"
#include "addin/core/SettingsEnums.h"
#include "addin/logging/tests/LoggingFixture.h"
#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/ItemFields.h"
#include "host/outlook/MailItem.h"
#include "host/registry/Registry.h"
#include "host/win/MessageLoop.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class EndTest : public LoggingFixture {
 protected:
  std::string Text(std::int32_t id) { return modResourceAccess::GetResString(id); }
  // With the clock standing still, each tick of the queue runs one step.
  void TickUntilActivated(const std::string& subject) {
    for (int i = 0; i < 10 && !log.Names("JobProcess Activate for item '" + subject + "'"); ++i)
      win::MessageLoop::Instance().AdvanceBy(10);
  }
  // A second folderset, Suppliers, that also holds Carol's address and
  // whose cache fills in three steps, Clients' in two.
  void AddSuppliers() {
    suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
    suppliersMail = b.AddFolder(pub->RootFolder(), "Suppliers Mail", mapi::olMailItem);
    b.AddContact(suppliers, "Carol at Suppliers", "carol@client.example");
    for (int i = 0; i < 150; ++i)
      b.AddContact(suppliers, "Filler " + std::to_string(i), "f" + std::to_string(i) + "@x");
  }
  // A fresh start of the add-in that tracks Clients and Suppliers.
  void StartTrackingBoth(bool cached, bool paused = false) {
    Restart();
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      s.SetUniqueEmailAddresses(false);
      s.SetCacheContactFolders(cached);
    });
    AddFolderset(clients, Assoc{clientsMail, clientsJournal});
    AddFolderset(suppliers, Assoc{suppliersMail, nullptr});
    Start(true, paused);
  }
  int Logged(const std::string& text) {
    return static_cast<int>(std::count_if(log.messages.begin(), log.messages.end(), [&](const auto& m) {
      return m.first.find(text) != std::string::npos;
    }));
  }

  std::shared_ptr<mapi::Folder> suppliers, suppliersMail;
};

// A failure that says something has gone, or one that may pass met by the
// item's last try, is reported once, as the settings allow. One that may
// pass, met with tries left, is not: the item waits for its next try.
TEST_F(EndTest, AFailureIsReportedOnceAsTheSettingsAllow) {
  struct Row {
    const char* name;
    const char* subject;
    std::int32_t error;
    bool suppressed;
    const char* expected;  // the message after string 2700; none: no subject
    std::int32_t tries;    // of the item before this job
  };
  const std::string fail = Text(2701);
  constexpr std::int32_t kLast = JobProcess::kMostTries - 1;
  const Row rows[] = {
      {"a general failure, the last try", "Offer", mapi::errFail, false, "Offer [Recieved 05-Mar/24 3:07p]",
       kLast},
      {"another failure, no subject", "", mapi::errNotFound, false, nullptr, 0},
      {"suppressed", "Offer", mapi::errFail, true, nullptr, kLast},
      {"a general failure, tries left", "Offer", mapi::errFail, false, nullptr, kLast - 1},
  };
  TrackClients();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    host->settings->SetDialogSuppressed(HideMsg_ProblemProcessingItem, row.suppressed);
    win::MessageBoxes::Instance().Reset();
    auto source = MailFromCarol(row.subject);
    // The log copy's own save fails.
    int saves = 0;
    session->Faults().FailWhen(
        mapi::Op::Save,
        [&](const mapi::Operation& op) { return op.folder == clientsMail.get() && ++saves == 2; }, row.error,
        {}, 1);
    Log(source, true, false, row.tries);
    session->Faults().Clear();
    EXPECT_EQ(Tag(source), "");
    if (row.tries < kLast && row.error == mapi::errFail) {
      EXPECT_TRUE(UserProp(source, PLHPROP_LOGGED).IsEmpty());
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(host->settings->UnfinishedItems(),
                (RegSettings::UnfinishedItemList{{source->EntryID(), source->StoreID(), false, kLast}}));
      continue;
    }
    EXPECT_TRUE(host->settings->UnfinishedItems().empty());
    EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(false).AsString());
    if (row.suppressed) {
      EXPECT_TRUE(Boxes().empty());
      continue;
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, Text(2));
    const std::string item = row.expected ? row.expected : Text(511) + " [Recieved 05-Mar/24 3:07p]";
    EXPECT_EQ(Boxes()[0].prompt, Text(2700) + "\r\n\r\n" + item +
                                     (row.error == mapi::errFail ? "\r\n\r\n" + fail : std::string()));
  }
}

// Screening cannot save the mark of a private mail, the network failing:
// with tries left the mail waits, listed and untold; on its last try the
// user is told, as of any job whose tries are used up, rather than the
// mail leaving the list unmarked without a word.
TEST_F(EndTest, AScreeningFailureOnTheLastTryIsReported) {
  constexpr std::int32_t kLast = JobProcess::kMostTries - 1;
  TrackClients();
  for (const std::int32_t tries : {kLast - 1, kLast}) {
    SCOPED_TRACE(tries);
    win::MessageBoxes::Instance().Reset();
    host->settings->ClearUnfinishedItems();
    const std::string subject = "Private " + std::to_string(tries);
    auto source = MailFromCarol(subject);
    mapi::ItemFields::Set(*source, "Sensitivity", 2);
    source->Save();
    session->Faults().FailWhen(
        mapi::Op::Save,
        [&](const mapi::Operation& op) { return op.message && op.message->SameItem(*source); },
        mapi::errNetworkError, {}, 1);
    Log(source, true, false, tries);
    session->Faults().Clear();
    const bool last = tries == kLast;
    EXPECT_EQ(host->settings->UnfinishedItems().size(), last ? 0u : 1u);
    ASSERT_EQ(Boxes().size(), last ? 1u : 0u);
    if (last) {
      EXPECT_EQ(Boxes()[0].prompt.rfind(Text(2700), 0), 0u);
      EXPECT_NE(Boxes()[0].prompt.find(subject), std::string::npos) << Boxes()[0].prompt;
    }
  }
}

// How a job that does not finish ends decides what its item is left as. The
// user's Abort in the task list gives the item up: marked not logged,
// stamped and untagged. A job ended by the add-in's stop decided nothing:
// whether the queue aborts it as the add-in quits, its search is aborted
// as the add-in quits, or the add-in's Kill comes between its two log
// copies, its item is left unmarked and untagged, a copy it had made goes,
// and the next start files the item once. None shows a dialog, and a job
// that waited for its search leaves the wait list.
TEST_F(EndTest, AJobEndedByTheStopLeavesItsItemForTheNextStart) {
  enum class End { UserAborts, QuitWhileQueued, QuitWhileSearching, KillBetweenCopies };
  struct Row {
    const char* name;
    End end;
    bool givenUp;  // marked not logged for good
  };
  const Row rows[] = {
      {"the user aborts", End::UserAborts, true},
      {"aborted by the queue as the add-in quits", End::QuitWhileQueued, false},
      {"its search aborted as the add-in quits", End::QuitWhileSearching, false},
      {"the add-in's Kill between two log copies", End::KillBetweenCopies, false},
  };
  AddSuppliers();
  auto copies = [](const std::shared_ptr<mapi::Folder>& folder, const std::string& subject) {
    const auto& m = folder->Messages();
    return std::count_if(m.begin(), m.end(), [&](const auto& c) { return c->Subject() == subject; });
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log.messages.clear();
    const bool searching = row.end == End::QuitWhileSearching;
    auto start = [&] {
      StartTrackingBoth(searching, row.end == End::UserAborts || row.end == End::QuitWhileQueued);
    };
    start();
    auto source = MailFromCarol(row.name);
    auto job = std::make_shared<JobProcess>();
    job->Initialize(addin, Wrap(source), true, false);
    EXPECT_EQ(Tag(source), PLHTAG_PROCESSING);
    switch (row.end) {
      case End::UserAborts:
        Queue()->Flush(true);
        break;
      case End::QuitWhileQueued:
        addin->quitting = true;
        Queue()->Flush(true);
        break;
      case End::QuitWhileSearching:
        // One job per tick: the fills' first chunks, then the job, which
        // waits for the foldersets; then the add-in quits and ends.
        TickUntilActivated(row.name);
        ASSERT_FALSE(Folderset(2)->Ready());
        addin->quitting = true;
        addin->KillStep();
        break;
      case End::KillBetweenCopies:
        for (int i = 0; i < 20 && copies(clientsMail, row.name) + copies(suppliersMail, row.name) == 0; ++i)
          win::MessageLoop::Instance().AdvanceBy(10);
        ASSERT_EQ(copies(clientsMail, row.name) + copies(suppliersMail, row.name), 1);
        addin->quitting = true;
        addin->KillStep();
        break;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Tag(source), "");
    EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(),
              row.givenUp ? com::Variant(false).AsString() : std::string());
    EXPECT_EQ(source->Named(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME).IsEmpty(), !row.givenUp);
    EXPECT_EQ(copies(clientsMail, row.name), 0);
    EXPECT_EQ(copies(suppliersMail, row.name), 0);
    EXPECT_FALSE(job->ValidateItem());
    EXPECT_FALSE(log.Names("Lingering Job objects")) << "the wait list was released";
    job->Kill();
    EXPECT_EQ(Logged("JobProcess_Kill called more than once"), 1);
    if (row.givenUp) continue;

    // The next start's scan hands the item to a new job.
    start();
    Queue()->SetPaused(false);
    Log(source);
    EXPECT_EQ(AccountOf(source->EntryID(), row.name, {clientsMail, suppliersMail}).problems, Names{});
    EXPECT_EQ(copies(clientsMail, row.name), 1);
    EXPECT_EQ(copies(suppliersMail, row.name), 1);
    EXPECT_EQ(LoggedCopies(source).size(), 2u);
    EXPECT_TRUE(Boxes().empty());
  }
}

// The add-in stops while items wait in the queue whose next start's Inbox
// scan would never reach them: a mail Ann sent, a meeting in her Calendar,
// a mail in the Inbox older than one filed since. The stop remembers them,
// and the next start, its Inbox scan done, files each once, without a word,
// and forgets them. One deleted before that start is passed over.
TEST_F(EndTest, ItemsTheStopCutOffAreFiledAtTheNextStart) {
  TrackClients(Assoc{clientsMail, clientsJournal});
  Queue()->SetPaused(true);
  auto sent = MailToCarol("Sent before the stop");
  auto meeting = b.AddItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Meeting before the stop");
  LinkTo(meeting, {carol});
  auto older = b.AddMail(inbox, "Older than the last filed", "Carol", "carol@client.example",
                         {"ann@acme.example"}, Noonish().AddSeconds(-7200));
  auto deleted = MailFromCarol("Deleted before the next start");
  const std::pair<std::shared_ptr<mapi::Message>, bool> items[] = {
      {sent, false}, {meeting, false}, {older, true}, {deleted, true}};
  for (const auto& [m, incoming] : items) {
    auto job = std::make_shared<JobProcess>();
    job->Initialize(addin, Wrap(m), incoming, !incoming);
    ASSERT_EQ(Tag(m), PLHTAG_PROCESSING);
  }
  // Filed since: the next start's scan of the Inbox stops here.
  auto newer = Wrap(MailFromCarol("Filed since"));
  utils->SetUserProperty(newer->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
  newer->Save();
  addin->quitting = true;
  addin->KillStep();
  EXPECT_EQ(host->settings->UnfinishedItems().size(), std::size(items));
  Wrap(deleted)->Delete();

  NextStart();
  for (const auto& m : {sent, meeting, older}) {
    SCOPED_TRACE(m->Subject());
    EXPECT_EQ(Tag(m), "");
    EXPECT_TRUE(UserProp(m, PLHPROP_LOGGED).AsBool());
    const auto destination = std::dynamic_pointer_cast<ol::MailItem>(Wrap(m)) ? clientsMail : clientsJournal;
    const auto a = AccountOf(m->EntryID(), m->Subject(), {destination});
    EXPECT_EQ(a.problems, Names{});
    EXPECT_EQ(a.copies, 1);
  }
  EXPECT_TRUE(log.Names("An item left unfinished by the last stop is no longer there"));
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
}

// The add-in stops while a mail Ann sent waits in the queue (Sent Items is
// not scanned at the start), and the next start cannot open it: its store
// fails the open, or its folder is out of reach. The entry is kept, and the
// start after files the mail once and forgets it. A mail moved while the
// add-in was not running has a new identifier: nothing finds it, and its
// entry goes with a warning that says so.
TEST_F(EndTest, ARememberedItemIsForgottenOnlyOnceTakenUpOrGone) {
  enum class Then { OpenFails, OutOfReach, Moved };
  struct Row {
    const char* name;
    Then then;
  };
  const Row rows[] = {
      {"its open fails", Then::OpenFails},
      {"its folder is out of reach", Then::OutOfReach},
      {"moved while the add-in was not running", Then::Moved},
  };
  auto sentItems = Store(mapi::olFolderSentMail);
  auto archive = b.AddFolder(sentItems, "Archive", mapi::olMailItem);
  TrackClients();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log.messages.clear();
    Queue()->SetPaused(true);
    auto sent = MailToCarol(row.name);
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(sent), false, true);
    addin->quitting = true;
    addin->KillStep();
    ASSERT_EQ(host->settings->UnfinishedItems().size(), 1u);
    const std::string id = sent->EntryID();
    switch (row.then) {
      case Then::OpenFails:
        session->Faults().FailWhen(
            mapi::Op::OpenItem, [&](const mapi::Operation& op) { return op.text == id; }, mapi::errFail);
        break;
      case Then::OutOfReach:
        sentItems->SetReachable(false);
        break;
      case Then::Moved:
        sent = sent->MoveTo(archive);
        break;
    }
    NextStart();
    session->Faults().Clear();
    sentItems->SetReachable(true);
    EXPECT_TRUE(UserProp(sent, PLHPROP_LOGGED).IsEmpty());
    // The failed open is logged by the procedure that settles the entry.
    if (row.then == Then::OpenFails) {
      EXPECT_TRUE(std::any_of(log.errors.begin(), log.errors.end(), [](const auto& e) {
        return e.Module == "Monitoring" && e.Procedure == "FindUnfinishedItem";
      }));
    }
    if (row.then == Then::Moved) {
      EXPECT_TRUE(host->settings->UnfinishedItems().empty());
      const auto warnings = log.Warnings();
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
        return w.find("moved while the add-in was not running") != std::string::npos &&
               w.find(id) != std::string::npos;
      }));
    } else {
      EXPECT_EQ(host->settings->UnfinishedItems().size(), 1u);
    }

    win::MessageBoxes::Instance().Reset();
    NextStart();
    EXPECT_TRUE(host->settings->UnfinishedItems().empty());
    EXPECT_EQ(UserProp(sent, PLHPROP_LOGGED).IsEmpty(), row.then == Then::Moved);
    const auto a = AccountOf(sent->EntryID(), row.name, {clientsMail});
    EXPECT_EQ(a.problems, Names{});
    EXPECT_EQ(a.copies, row.then == Then::Moved ? 0 : 1);
    EXPECT_TRUE(Boxes().empty());
  }
}

// The stop cannot untag the item it remembers: its save fails. The item is
// remembered as left tagged, and the next start clears the add-in's tag and
// files it once, also when an earlier entry of it (kept by a start that
// could not open it) said it was left untagged: the list keeps one entry,
// which says it was left tagged. An item the stop did untag
// that carries the tag again at the next start was taken on since (by the
// client of another computer, say): its tag is left alone.
TEST_F(EndTest, AnItemTheStopLeftTaggedIsUntaggedAndFiledAtTheNextStart) {
  TrackClients();
  Queue()->SetPaused(true);
  auto meeting = b.AddItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Meeting left tagged");
  LinkTo(meeting, {carol});
  auto other = MailToCarol("Taken on elsewhere");
  host->settings->AddUnfinishedItem({meeting->EntryID(), meeting->StoreID()});
  for (const auto& m : {meeting, other})
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(m), false, true);
  const std::string meetingId = meeting->EntryID();
  session->Faults().FailWhen(
      mapi::Op::Save, [&](const mapi::Operation& op) { return op.message->EntryID() == meetingId; },
      mapi::errFail);
  addin->quitting = true;
  addin->KillStep();
  session->Faults().Clear();
  ASSERT_EQ(Tag(meeting), PLHTAG_PROCESSING);
  ASSERT_EQ(Tag(other), "");
  using Entry = RegSettings::UnfinishedItem;
  EXPECT_EQ(host->settings->UnfinishedItems(),
            (RegSettings::UnfinishedItemList{Entry{meeting->EntryID(), meeting->StoreID(), true},
                                             Entry{other->EntryID(), other->StoreID(), false}}));
  auto elsewhere = Wrap(other);
  utils->SetUserProperty(elsewhere->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
  elsewhere->Save();

  NextStart();
  EXPECT_EQ(Tag(meeting), "");
  EXPECT_TRUE(UserProp(meeting, PLHPROP_LOGGED).AsBool());
  const auto a = AccountOf(meeting->EntryID(), meeting->Subject(), {clientsJournal});
  EXPECT_EQ(a.problems, Names{});
  EXPECT_EQ(a.copies, 1);
  EXPECT_EQ(Tag(other), PLHTAG_PROCESSING);
  EXPECT_TRUE(UserProp(other, PLHPROP_LOGGED).IsEmpty());
  EXPECT_TRUE(clientsMail->Messages().empty());
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The list of the earlier layout did not say whether the stop's untag
// failed. A mail it names that still carries the tag "Processing" and no
// mark was left tagged by that stop: the next start clears the tag and
// files it once. One that carries a mark was filed meanwhile (by the client
// of another computer on the same mailbox, whose tag it may carry): its tag
// and marks are left as they are, and it is not filed again.
TEST_F(EndTest, AnEntryOfTheEarlierListLayoutWhoseItemIsStillTaggedIsFiledOnce) {
  TrackClients();
  const struct Row {
    const char* name;
    bool filedMeanwhile;
  } rows[] = {
      {"left tagged by the stop", false},
      {"filed meanwhile", true},
  };
  const std::string key = "Software\\Tarvello\\PLH\\UnfinishedItems";
  std::vector<std::shared_ptr<mapi::Message>> sent;
  std::int32_t err = 0;
  for (const auto& row : rows) {
    auto m = MailToCarol(row.name);
    auto item = Wrap(m);
    utils->SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    if (row.filedMeanwhile)
      utils->SetUserProperty(item->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
    item->Save();
    sent.push_back(m);
    const std::string index = std::to_string(sent.size());
    modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, key + "\\EntryID", index, m->EntryID(), err);
    modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, key + "\\StoreID", index, m->StoreID(), err);
  }
  modRegistry::SetDWORD(modRegistry::HKEY_CURRENT_USER, key, "Count", 2, err);
  ASSERT_EQ(err, 0);

  NextStart();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(Tag(sent[i]), rows[i].filedMeanwhile ? PLHTAG_PROCESSING : "");
    EXPECT_TRUE(UserProp(sent[i], PLHPROP_LOGGED).AsBool());
    const auto a = AccountOf(sent[i]->EntryID(), rows[i].name, {clientsMail});
    EXPECT_EQ(a.copies, rows[i].filedMeanwhile ? 0 : 1);
  }
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  EXPECT_TRUE(Boxes().empty());
}

// One item remembered twice, by two stops that could not untag it, the
// second entry spelt in lower case: the next start takes it up once. Two
// jobs would each file it, the second entry clearing the tag the first
// job had just set.
TEST_F(EndTest, AnItemRememberedTwiceIsFiledOnce) {
  TrackClients();
  auto sent = MailToCarol("Remembered twice");
  auto item = Wrap(sent);
  utils->SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
  item->Save();
  host->settings->AddUnfinishedItem({sent->EntryID(), sent->StoreID(), true});
  host->settings->AddUnfinishedItem({com::LCase(sent->EntryID()), com::LCase(sent->StoreID()), true});
  NextStart();
  const auto a = AccountOf(sent->EntryID(), sent->Subject(), {clientsMail});
  EXPECT_EQ(a.problems, Names{});
  EXPECT_EQ(a.copies, 1);
  EXPECT_EQ(Tag(sent), "");
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The registry refuses the list of remembered items. A stop that cannot
// write it says in the error log that the item is not logged, rather than
// forget it without a word. A start that cannot delete the list's key
// rewrites it all the same: an entry it keeps (its item cannot be opened)
// stays one entry, start after start, and its item is filed once.
TEST_F(EndTest, AListTheRegistryRefusesLosesNoItemWithoutAWord) {
  const std::string key = "Software\\Tarvello\\PLH\\UnfinishedItems";
  auto& registry = reg::Registry::Instance();
  TrackClients();
  Queue()->SetPaused(true);
  auto refused = MailToCarol("Not remembered");
  std::make_shared<JobProcess>()->Initialize(addin, Wrap(refused), false, true);
  registry.Deny(modRegistry::HKEY_CURRENT_USER, key, reg::kDenyWrite);
  addin->quitting = true;
  addin->KillStep();
  registry.ClearDenials();
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  EXPECT_TRUE(
      log.Names("The item 'Not remembered' [Sent 05-Mar/24 3:07p] could not be remembered for the "
                "next start of the add-in; it is not logged."));
  EXPECT_EQ(Tag(refused), "");

  auto kept = MailToCarol("Kept");
  host->settings->AddUnfinishedItem({kept->EntryID(), kept->StoreID()});
  const std::string id = kept->EntryID();
  session->Faults().FailWhen(
      mapi::Op::OpenItem, [&](const mapi::Operation& op) { return op.text == id; }, mapi::errFail);
  registry.Deny(modRegistry::HKEY_CURRENT_USER, key, reg::kDenyDelete);
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    NextStart();
    EXPECT_EQ(host->settings->UnfinishedItems().size(), 1u);
  }
  session->Faults().Clear();
  NextStart();
  registry.ClearDenials();
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  const auto a = AccountOf(kept->EntryID(), kept->Subject(), {clientsMail});
  EXPECT_EQ(a.problems, Names{});
  EXPECT_EQ(a.copies, 1);
}

// The user watches Sent Items alone. A remembered mail there lies in no
// watched folder at the next start when Sent Items cannot be opened as the
// add-in starts (the user hears so): the entry is kept, and the start after
// files the mail. Once the user watches the Inbox alone, the entry goes.
TEST_F(EndTest, ARememberedItemWhoseFolderCannotBeWatchedForNowIsKept) {
  auto sentItems = Store(mapi::olFolderSentMail);
  auto watchAlone = [](const std::shared_ptr<mapi::Folder>& folder) {
    return [folder](RegSettings& s) {
      s.SetMonitorMethod(MonitorCustom);
      s.SetMonitorFoldersCount(1);
      s.MonitorFolderEntryIDs()->Clear();
      s.MonitorFolderStoreIDs()->Clear();
      s.MonitorFolderFlags()->Clear();
      s.MonitorFolderEntryIDs()->Add(folder->EntryID());
      s.MonitorFolderStoreIDs()->Add(folder->StoreID());
      s.MonitorFolderFlags()->Add(MailItem);
    };
  };
  Configure(watchAlone(sentItems));
  TrackClients();
  struct Row {
    const char* name;
    bool watched;  // at the start after the stop
  };
  const Row rows[] = {{"Sent Items cannot be opened for a moment", true},
                      {"the Inbox is watched instead", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    win::MessageBoxes::Instance().Reset();
    Queue()->SetPaused(true);
    auto sent = MailToCarol(row.name);
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(sent), false, true);
    addin->quitting = true;
    addin->KillStep();
    const std::string folderId = sentItems->EntryID();
    if (row.watched)
      session->Faults().FailWhen(
          mapi::Op::OpenFolder, [&](const mapi::Operation& op) { return op.text == folderId; },
          mapi::errNetworkError, {}, 1);
    else
      Configure(watchAlone(inbox));
    NextStart();
    session->Faults().Clear();
    // Sent Items is tried again a minute later and scanned then: the item
    // is filed in that session, and its entry is kept all the same.
    EXPECT_EQ(UserProp(sent, PLHPROP_LOGGED).IsEmpty(), !row.watched);
    EXPECT_EQ(Boxes().size(), row.watched ? 1u : 0u);
    if (!row.watched) {
      EXPECT_TRUE(host->settings->UnfinishedItems().empty());
      continue;
    }
    ASSERT_EQ(host->settings->UnfinishedItems().size(), 1u);
    NextStart();
    EXPECT_TRUE(host->settings->UnfinishedItems().empty());
    const auto a = AccountOf(sent->EntryID(), row.name, {clientsMail});
    EXPECT_EQ(a.problems, Names{});
    EXPECT_EQ(a.copies, 1);
  }
}

// The client quits as the add-in takes up the items its last stop left,
// inside the first item's job, where an older client lets its user work
// (the jobs run at once, each in its own start). Neither item is lost:
// both are remembered, untagged and unmarked, for the start after, which
// files each once.
TEST_F(EndTest, AStopWhileTheStartTakesItemsUpLeavesThemForTheNextStart) {
  TrackClients();
  Queue()->SetPaused(true);
  auto first = MailToCarol("First taken up");
  auto second = MailToCarol("Second taken up");
  for (const auto& m : {first, second})
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(m), false, true);
  addin->quitting = true;
  addin->KillStep();
  ASSERT_EQ(host->settings->UnfinishedItems().size(), 2u);

  addin->KillStep();
  Configure([](RegSettings& s) { s.SetUserFirstRun(false); });
  utils->Initialize(host);
  auto watcher = FakeLoggingHost::Make(utils, host);
  addin = watcher;
  watcher->runJobsAsync = false;
  watcher->outlook12 = false;
  bool quit = false;
  std::function<void()> quitInTheFirstJob = [&] {
    if (!log.Names("Taking up 'First taken up'")) return win::MessageLoop::Instance().Post(quitInTheFirstJob);
    quit = true;
    watcher->Quit();
  };
  win::MessageLoop::Instance().Post(quitInTheFirstJob);
  watcher->StartWatching();
  // The double hands monitoring over only once it has started, after the
  // kill step that the quit ran: it is killed now, as that step would.
  if (auto m = std::move(watcher->monitoring)) m->Kill();
  RunJobs();
  ASSERT_TRUE(quit);
  for (const auto& m : {first, second}) {
    SCOPED_TRACE(m->Subject());
    EXPECT_EQ(Tag(m), "");
    EXPECT_TRUE(UserProp(m, PLHPROP_LOGGED).IsEmpty());
  }
  EXPECT_EQ(host->settings->UnfinishedItems().size(), 2u);
  EXPECT_TRUE(Boxes().empty());

  NextStart();
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  for (const auto& m : {first, second}) {
    SCOPED_TRACE(m->Subject());
    const auto a = AccountOf(m->EntryID(), m->Subject(), {clientsMail});
    EXPECT_EQ(a.problems, Names{});
    EXPECT_EQ(a.copies, 1);
  }
}

// The item goes after its first copy was filed and before its second:
// deleted, or filed away by the user. The job ends as it finds the item
// gone and tells the user; the copy it made stays filed, linked to its
// contact, and is finished: left tagged "Processing", it would be kept out
// of every later audit for good.
TEST_F(EndTest, ACopyFiledBeforeItsItemWentIsFinished) {
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  auto suppliersMail = b.AddFolder(pub->RootFolder(), "Suppliers Mail", mapi::olMailItem);
  b.AddContact(suppliers, "Carol at Suppliers", "carol@client.example");
  auto archive = b.AddFolder(inbox, "Archive", mapi::olMailItem);
  Configure([](RegSettings& s) { s.SetUniqueEmailAddresses(false); });
  AddFolderset(suppliers, Assoc{suppliersMail, nullptr});
  TrackClients();
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "deleted");
    win::MessageBoxes::Instance().Reset();
    const std::string subject = moved ? "Moved" : "Deleted";
    auto source = MailFromCarol(subject);
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(source), true, false);
    std::vector<std::pair<std::shared_ptr<mapi::Message>, std::string>> filed;
    for (int i = 0; i < 20 && filed.empty(); ++i) {
      win::MessageLoop::Instance().AdvanceBy(10);
      for (const auto& [folder, contact] :
           {std::pair{clientsMail, "Carol Client"}, std::pair{suppliersMail, "Carol at Suppliers"}})
        for (const auto& m : folder->Messages())
          if (m->Subject() == subject) filed.emplace_back(m, contact);
    }
    ASSERT_EQ(filed.size(), 1u);
    if (moved)
      source->MoveTo(archive);
    else
      source->Delete();
    RunJobs();
    const auto& [copy, contact] = filed.front();
    EXPECT_FALSE(copy->IsDeleted());
    EXPECT_EQ(Tag(copy), "");
    EXPECT_EQ(LinkNames(copy), Names{contact});
    EXPECT_EQ(clientsMail->Messages().size() + suppliersMail->Messages().size(), moved ? 2u : 1u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt.rfind(Text(2700), 0), 0u);
  }
}

// With a working copy, the job works on a copy in Drafts, marks the source
// found again by its identifiers, and deletes the copy at the end; when the
// source has gone meanwhile, nothing is marked and the copies stay.
TEST_F(EndTest, AWorkingCopyStandsInForTheSourceAndGoes) {
  Configure([](RegSettings& s) { s.SetMakeWorkingCopy(true); });
  TrackClients();
  auto drafts = Store(mapi::olFolderDrafts);
  for (bool sourceGoes : {false, true}) {
    SCOPED_TRACE(sourceGoes);
    auto source = MailFromCarol(sourceGoes ? "Gone" : "Kept");
    auto job = std::make_shared<JobProcess>();
    job->Initialize(addin, Wrap(source), true, false);
    ASSERT_EQ(drafts->Messages().size(), 1u);
    EXPECT_EQ(Tag(drafts->Messages().front()), PLHTAG_PROCESSING);
    if (sourceGoes) source->Delete();
    RunJobs();
    EXPECT_TRUE(drafts->Messages().empty());
    EXPECT_EQ(log.Names("Unable to find original item 'Gone'"), sourceGoes);
    if (!sourceGoes) {
      EXPECT_EQ(Tag(source), "");
      EXPECT_EQ(LoggedCopies(source).size(), 1u);
    }
  }
  EXPECT_EQ(clientsMail->Messages().size(), 2u);
  for (const auto& copy : clientsMail->Messages()) EXPECT_EQ(Tag(copy), "");
  EXPECT_TRUE(Boxes().empty());
}

// An item deleted while its job waits in the queue: the job ends when it
// finds it gone, tells the user once, and makes no copy.
TEST_F(EndTest, AnItemDeletedBeforeItsJobRunsEndsTheJob) {
  TrackClients();
  auto source = MailFromCarol();
  auto job = std::make_shared<JobProcess>();
  job->Initialize(addin, Wrap(source), true, false);
  source->Delete();
  RunJobs();
  EXPECT_TRUE(log.Names("Item 'Offer' [Recieved 05-Mar/24 3:07p] was deleted by another process."));
  EXPECT_TRUE(clientsMail->Messages().empty());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Queue()->QueuedJobsCount(), 0);
}

// The user files an item away while its job waits in the queue: the job no
// longer reaches it, and the moved item keeps its tag "Processing", which
// keeps it from every later scan (and from a second client that watches the
// same folder). The user is told, unless a working copy stood in for it:
// then the entry is filed from the copy, and only the moved item stays
// tagged.
TEST_F(EndTest, AnItemMovedWhileItsJobWaitsStaysTagged) {
  auto archive = b.AddFolder(inbox, "Archive", mapi::olMailItem);
  for (bool workingCopy : {false, true}) {
    SCOPED_TRACE(workingCopy ? "with a working copy" : "without");
    Restart();
    win::MessageBoxes::Instance().Reset();
    Configure([&](RegSettings& s) { s.SetMakeWorkingCopy(workingCopy); });
    TrackClients();
    const std::string subject = workingCopy ? "Filed from its copy" : "Not filed";
    auto source = MailFromCarol(subject);
    auto job = std::make_shared<JobProcess>();
    job->Initialize(addin, Wrap(source), true, false);
    auto moved = source->MoveTo(archive);
    RunJobs();
    EXPECT_EQ(Tag(moved), PLHTAG_PROCESSING);
    EXPECT_TRUE(UserProp(moved, PLHPROP_LOGGED).IsEmpty());
    const auto& m = clientsMail->Messages();
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [&](const auto& c) { return c->Subject() == subject; }),
              workingCopy ? 1 : 0);
    EXPECT_EQ(Boxes().size(), workingCopy ? 0u : 1u);
    EXPECT_TRUE(Store(mapi::olFolderDrafts)->Messages().empty());
  }
}

// The job waits for its search while a folderset fills its cache, and the
// user aborts the work in the task list: the fill gives way, the search
// completes, and the children, aborted as they start, end inside their own
// start. The next step still runs once, and so does the final one.
TEST_F(EndTest, ChildrenThatEndInsideTheirStartMoveTheJobOnOnce) {
  AddSuppliers();
  StartTrackingBoth(true);
  // Clients fills in two steps, Suppliers in three; the job comes in after
  // the first two.
  win::MessageLoop::Instance().AdvanceBy(10);
  win::MessageLoop::Instance().AdvanceBy(10);
  auto source = MailFromCarol();
  auto job = std::make_shared<JobProcess>();
  job->Initialize(addin, Wrap(source), true, false);
  TickUntilActivated("Offer");
  ASSERT_TRUE(Folderset(1)->Ready());
  ASSERT_FALSE(Folderset(2)->Ready());

  Queue()->Flush(true);
  RunJobs();
  EXPECT_EQ(Logged("Final post-processing for item 'Offer'"), 1);
  EXPECT_EQ(Logged("_Kill called more than once"), 0);
  EXPECT_EQ(Tag(source), "");
  EXPECT_TRUE(clientsMail->Messages().empty());
  EXPECT_TRUE(suppliersMail->Messages().empty());
}

// The job waits for its search while the foldersets fill their caches, and
// the client of another computer on the same mailbox files the mail
// meanwhile: it marks it logged and clears its tag. The job does not file
// it a second time and leaves the other's marks as they are. A mail nobody
// filed meanwhile is filed once the fills end.
TEST_F(EndTest, AWaitingJobDoesNotFileAnItemFiledMeanwhile) {
  AddSuppliers();
  const struct Row {
    const char* name;
    bool filedElsewhere;
  } rows[] = {
      {"filed elsewhere meanwhile", true},
      {"left to the job", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartTrackingBoth(true);
    auto source = MailFromCarol(row.name);
    std::make_shared<JobProcess>()->Initialize(addin, Wrap(source), true, false);
    TickUntilActivated(row.name);
    ASSERT_FALSE(Folderset(2)->Ready());
    if (row.filedElsewhere) {
      auto elsewhere = Wrap(source);
      utils->SetUserProperty(elsewhere->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
      utils->SetUserProperty(elsewhere->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
      elsewhere->Save();
    }
    RunJobs();
    ASSERT_TRUE(Folderset(2)->Ready());
    EXPECT_EQ(LoggedCopies(source).size(), row.filedElsewhere ? 0u : 2u);
    for (const auto& folder : {clientsMail, suppliersMail}) {
      const auto& m = folder->Messages();
      EXPECT_EQ(std::count_if(m.begin(), m.end(), [&](const auto& c) { return c->Subject() == row.name; }),
                row.filedElsewhere ? 0 : 1)
          << folder->Name();
    }
    EXPECT_TRUE(UserProp(source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(source->Named(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME).IsEmpty(),
              row.filedElsewhere);
    EXPECT_EQ(Tag(source), "");
    EXPECT_TRUE(Boxes().empty());
  }
}

// An item that arrives with link lists did not get them from the add-in
// (an item it marked is never taken on again): they are dropped, so that
// the lists name the add-in's own copies only, and the copies carry none.
// A list whose read fails for a moment is dropped all the same: the look
// costs the item nothing, and the job files it at once.
TEST_F(EndTest, LinkListsAnItemArrivesWithAreDropped) {
  TrackClients();
  const char* const lists[] = {PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS, PLHPROP_SHARED_ENTRYIDS,
                               PLHPROP_SHARED_STOREIDS};
  for (const char* unread : {"", lists[0], lists[1], lists[2], lists[3]}) {
    SCOPED_TRACE(std::string("unread: ") + unread);
    log.messages.clear();
    auto source = MailFromCarol(std::string("Offer ") + unread);
    auto elsewhere = b.AddItem(Store(mapi::olFolderTasks), "IPM.Task", "Someone else's task");
    for (const char* list : {PLHPROP_LOGGED_ENTRYIDS, PLHPROP_SHARED_ENTRYIDS})
      source->SetNamed(PLHPROP_GUID, list, mapi::PT_MV_STRING8, mapi::StringList{elsewhere->EntryID()});
    for (const char* list : {PLHPROP_LOGGED_STOREIDS, PLHPROP_SHARED_STOREIDS})
      source->SetNamed(PLHPROP_GUID, list, mapi::PT_MV_STRING8, mapi::StringList{elsewhere->StoreID()});
    source->Save();
    session->Faults().FailWhen(
        mapi::Op::NamedId,
        [&](const mapi::Operation& op) {
          return op.message && op.message->SameItem(*source) && op.text == std::string("s:") + unread;
        },
        mapi::errNetworkError, {}, 1);
    Log(source);
    session->Faults().Clear();
    ASSERT_EQ(clientsMail->Messages().size(), 1u);
    auto copy = clientsMail->Messages().front();
    EXPECT_EQ(LoggedCopies(source), Names{copy->EntryID()});
    EXPECT_EQ(SharedCopies(source), Names{});
    EXPECT_TRUE(copy->Named(PLHPROP_GUID, PLHPROP_LOGGED_ENTRYIDS, mapi::PT_MV_STRING8).IsEmpty());
    EXPECT_EQ(log.Warnings().size(), 4u);
    EXPECT_EQ(addin->triedAgainLater, 0);
    EXPECT_TRUE(Boxes().empty());
    copy->Delete();
  }
}

}  // namespace
