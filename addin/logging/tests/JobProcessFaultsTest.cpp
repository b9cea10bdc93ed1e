// Store faults on the road of an item, with caches and without. Each
// operation of a run, of every kind the road asks of the store, fails in
// turn, and each open fails in turn as finding nothing; the store stops at
// each of its operations in turn, as if the client died there; and the
// add-in stops after each step of the client's message loop, as when it is
// ended while it works. After a stop the client starts again, and the
// add-in's start files what its Inbox scan takes and what the stop left
// unfinished, and forgets the list of those. Whatever happens, no folder
// holds two copies and no link list names a missing copy. The clean run's
// copies link the item's contact. Each run ends one of three ways: the item
// is filed once with its links, each copy linking the contacts the clean
// run's copy links (after an open that found nothing, as the road files it
// once what was not found has gone; an item or copy may stay tagged
// "Processing", which the runs count); the job ends with its error message
// and the item untagged (a copy its source does not list may then stay,
// found through its contacts), or the folder of its contacts is lost, which
// the user is told; or, after a stop, the item is left unfiled as a crash
// leaves it: tagged "Processing", or untouched where the start's scan does
// not look. An item whose job the stop cut off, though, is the next start's
// to file, wherever it is. A stopped client shows nothing, so a message does
// not count after a stop.
// Anything else loses the item (marked "PLH Logged" False without a
// message, left tagged after one, living on only in a copy that was never
// finished, a copy its source links deleted, a copy that names no contact
// without a message, ...), and no run may.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/com/Error.h"
#include "host/mapi/FaultInjector.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/win/MessageLoop.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

enum Outcome { Filed, LeftUnfiled, Shown, Lost, kOutcomes };
const char* const kOutcomeNames[] = {"filed", "left unfiled", "shown", "LOST"};

class FaultsTest : public LoggingFixture {
 protected:
  // What a run left, against the clean run: the item's copies and the
  // contacts they link, its marks, and whether the user heard of a
  // failure, which counts only when the client did not stop. Filed as the
  // clean run files it (or, after "not found", as it files the item without
  // what was not found); left unfiled as a
  // crash leaves it, tagged "Processing" after a stop, or untouched where
  // the next start's scan does not look, unless the stop cut its job off
  // (cutOff): the next start takes that item up; shown, and untagged, after
  // a message; else lost.
  struct Result {
    Outcome outcome;
    std::string leaves;
    bool tagged;  // an item or copy left tagged "Processing"
  };
  Result ResultOf(const Run& run, const Account& a, const Account& clean, const com::Variant& cleanMark,
                  bool shown, bool stopped, bool notFound = false, bool cutOff = false) {
    const auto source = a.sourceThere ? session->FindMessage(run.sourceId) : nullptr;
    const com::Variant mark = Mark(run);
    const bool tagged = source && Tag(source) == PLHTAG_PROCESSING;
    std::string leaves = std::to_string(a.copies) + " of " + std::to_string(clean.copies) + " copies, ";
    leaves +=
        source ? "the source marked \"" + mark.AsString() + "\"" + (Tag(source).empty() ? "" : " and tagged")
               : std::string("no source");
    if (!stopped) leaves += shown ? ", a message" : ", no message";
    if (cutOff) leaves += ", its job cut off by the stop";
    if (a.unlisted > 0) leaves += ", " + std::to_string(a.unlisted) + " copies the source does not list";
    if (a.links != clean.links) leaves += ", copies linking other contacts";
    for (const auto& p : a.problems) leaves += ", " + p;
    // What the store did not find has gone for the road: it files the item
    // as it would without that object (a contact, a link's contact, ...),
    // with fewer copies, other links or another mark, but every copy listed
    // and the source marked.
    const bool filedAsIfGone = notFound && !shown && a.unlisted == 0 && (!source || !mark.IsEmpty());
    Outcome outcome = Lost;
    if (!a.problems.empty()) outcome = Lost;
    // A routed item the road could not delete is kept, marked and linked.
    else if (FiledAsClean(run, a, clean, cleanMark) || filedAsIfGone)
      outcome = Filed;
    else if (cutOff)
      outcome = Lost;
    else if ((stopped && tagged) || (Untouched(run, a) && source->Parent() != inbox))
      outcome = LeftUnfiled;
    else if (!stopped && shown && !tagged)
      outcome = Shown;
    return {outcome, leaves, a.unfinished > 0};
  }
  // Nothing was done to the item: the next start's scan takes it, when it
  // looks where the item is.
  bool Untouched(const Run& run, const Account& a) {
    if (!a.sourceThere || a.copies > 0) return false;
    const auto source = session->FindMessage(run.sourceId);
    return UserProp(source, PLHPROP_LOGGED).IsEmpty() && Tag(source).empty();
  }
  struct Tally {
    std::array<int, kOutcomes> outcomes{};
    int filedTagged = 0;
    std::string Text() const {
      std::string t;
      for (int o = 0; o < kOutcomes; ++o) t += std::to_string(outcomes[o]) + " " + kOutcomeNames[o] + ", ";
      return t + "of the filed " + std::to_string(filedTagged) + " left tagged";
    }
  };
  // Whether a box that reports the failure of the job appeared since
  // `before`; with `orFolder`, or one that reports the loss of the folder
  // of the item's contacts, after which nothing of theirs is logged.
  bool ShownSince(std::size_t before, bool orFolder = false) {
    for (std::size_t i = before; i < Boxes().size(); ++i)
      for (std::int32_t id : {2700, 1100})
        if ((id == 2700 || orFolder) && Boxes()[i].prompt.rfind(modResourceAccess::GetResString(id), 0) == 0)
          return true;
    return false;
  }
};

// The road's runs, with caches (the item comes while the first fill runs)
// and without.
class RoadFaultsTest : public FaultsTest, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Caches, RoadFaultsTest, testing::Bool(), CachedOrNot);

TEST_P(RoadFaultsTest, EveryStoreOperationOfTheRoadMayFail) {
  const bool cached = GetParam();
  // A general failure of each kind; and "not found" where the code takes
  // it apart, for what has gone (an item, a contact, a folder opened by its
  // identifier).
  struct Kind {
    mapi::Op op;
    const char* name;
    bool writes;
    std::int32_t error = mapi::errFail;
  };
  const Kind kinds[] = {
      {mapi::Op::Copy, "copy", true},
      {mapi::Op::Create, "create", true},
      {mapi::Op::Save, "save", true},
      {mapi::Op::Move, "move", true},
      {mapi::Op::SetProp, "list write", true},
      {mapi::Op::Delete, "delete", true},
      {mapi::Op::OpenItem, "open", false},
      {mapi::Op::GetProp, "read", false},
      {mapi::Op::NamedId, "named id", false},
      {mapi::Op::AddUserProperty, "user property", false},
      {mapi::Op::AddLink, "link add", false},
      {mapi::Op::RemoveLink, "link remove", false},
      {mapi::Op::Find, "search", false},
      {mapi::Op::GetRows, "row read", false},
      {mapi::Op::OpenFolder, "folder open", false},
      {mapi::Op::OpenItem, "open, not found", false, mapi::errNotFound},
      {mapi::Op::OpenFolder, "folder open, not found", false, mapi::errNotFound},
  };
  auto& faults = session->Faults();
  auto& loop = win::MessageLoop::Instance();
  std::vector<std::string> lost;
  enum Family { Failed, NotFound, StoreStopped, AddinStopped, kFamilies };
  std::array<Tally, kFamilies> totals{};
  for (const auto& v : kRoadVariants) {
    SCOPED_TRACE(v.name);
    // A clean run counts the operations of each kind.
    auto clean = Prepare(v, cached);
    faults.ResetCounts();
    Log(clean.source);
    const auto complete = Finish(clean);
    ASSERT_EQ(complete.problems, Names{});
    ExpectCopiesLinkTheirContacts(complete);
    const com::Variant cleanMark = Mark(clean);
    std::vector<std::int32_t> counts;
    for (const auto& k : kinds) counts.push_back(faults.Count(k.op));
    const std::int32_t operations = faults.Operations();

    auto record = [&](Family family, const char* kind, std::int32_t nth, const Result& r, Tally& tally) {
      for (Tally* t : {&tally, &totals[family]}) {
        ++t->outcomes[r.outcome];
        if (r.outcome == Filed && r.tagged) ++t->filedTagged;
      }
      if (r.outcome == Lost)
        lost.push_back(std::string(v.name) + " / " + kind + " " + std::to_string(nth) + ": " + r.leaves);
      EXPECT_NE(r.outcome, Lost) << kind << " number " << nth << " leaves " << r.leaves;
    };

    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      Tally tally;
      for (std::int32_t nth = 1; nth <= counts[k]; ++nth) {
        SCOPED_TRACE(std::string(kinds[k].name) + " number " + std::to_string(nth));
        auto run = Prepare(v, cached);
        const auto boxes = Boxes().size();
        faults.FailNth(kinds[k].op, nth, kinds[k].error);
        Log(run.source);
        faults.Clear();

        // A working copy whose delete fails, or the open that precedes it,
        // stays behind in Drafts, still tagged: a leftover, not a loss.
        const bool leftover =
            v.workingCopy && (kinds[k].op == mapi::Op::Delete || kinds[k].op == mapi::Op::OpenItem);
        auto a = Finish(run, leftover, true);
        const bool shown = ShownSince(boxes, true);
        // An item the failure left as it was, or listed to be untagged, is
        // a later take-up's to take (here the next start's).
        if (Untouched(run, a) || !host->settings->UnfinishedItems().empty()) {
          NextStart();
          a = Finish(run, leftover, true);
        }
        const bool notFound = kinds[k].error == mapi::errNotFound;
        const auto result = ResultOf(run, a, complete, cleanMark, shown, false, notFound);
        record(notFound ? NotFound : Failed, kinds[k].name, nth, result, tally);
        // A save that fails for a moment leaves nothing tagged for good.
        if (kinds[k].op == mapi::Op::Save) {
          EXPECT_FALSE(result.tagged) << result.leaves;
        }
        if (!kinds[k].writes) continue;
        EXPECT_EQ(a.problems, Names{});
        // A routed item that cannot be deleted is kept, marked and linked:
        // nothing is missing, so there is nothing to report.
        if (a.copies != complete.copies) {
          ASSERT_GT(Boxes().size(), boxes) << "an item that did not make it is reported";
          EXPECT_EQ(Boxes().back().prompt.rfind(modResourceAccess::GetResString(2700), 0), 0u);
        }
      }
      std::printf("[ failed   ] %s, %s: %d runs: %s\n", v.name, kinds[k].name, counts[k],
                  tally.Text().c_str());
    }

    // The store stops at its Nth operation of any kind, and the add-in with
    // it, its kill step refused by the store as everything after; the
    // client then starts again on what the store holds.
    Tally tally;
    for (std::int32_t n = 1; n <= operations; ++n) {
      SCOPED_TRACE("store stopped at operation " + std::to_string(n));
      auto run = Prepare(v, cached);
      faults.ResetCounts();
      faults.StopAtOperation(n);
      Log(run.source);
      const bool cutOff = InTaskList(run);
      addin->KillStep();
      faults.Resume();
      NextStart();
      record(StoreStopped, "store stop", n,
             ResultOf(run, Finish(run, true, true), complete, cleanMark, false, true, false, cutOff), tally);
      EXPECT_TRUE(host->settings->UnfinishedItems().empty());
    }
    std::printf("[ stopped  ] %s, the store at each of %d operations: %s\n", v.name, operations,
                tally.Text().c_str());

    // The add-in is ended (its kill step, the store working) after each
    // step of the client's message loop until the road is done; the client
    // then starts again.
    tally = {};
    int steps = 0;
    for (int k = 0;; ++k) {
      SCOPED_TRACE("add-in stopped after step " + std::to_string(k));
      auto run = Prepare(v, cached);
      auto job = std::make_shared<JobProcess>();
      job->Initialize(addin, Wrap(run.source), true, false);
      bool done = false;
      for (int step = 0; step < k && !done; ++step) done = loop.RunUntilIdle(1);
      if (done) break;
      ++steps;
      const bool cutOff = InTaskList(run);
      addin->quitting = true;
      NextStart();
      record(AddinStopped, "add-in stop", k,
             ResultOf(run, Finish(run, true, true), complete, cleanMark, false, true, false, cutOff), tally);
      EXPECT_TRUE(host->settings->UnfinishedItems().empty());
    }
    std::printf("[ stopped  ] %s, the add-in after each of %d steps: %s\n", v.name, steps,
                tally.Text().c_str());
  }
  const char* const familyNames[] = {"store operations failed", "opens found nothing", "the store stopped",
                                     "the add-in stopped"};
  for (int f = 0; f < kFamilies; ++f)
    std::printf("[ total    ] %s, %s: %s\n", cached ? "cached" : "uncached", familyNames[f],
                totals[static_cast<std::size_t>(f)].Text().c_str());
  for (const auto& l : lost) std::printf("[ LOST     ] %s\n", l.c_str());
}

// A shared copy whose save fails is deleted: the routed item, which would
// have lived on in it alone, is kept. Left as it was found, it waits for
// its next try, which routes it, with nothing said.
TEST_F(FaultsTest, ARoutedItemWhoseSharedCopyFailsIsKept) {
  auto run = Prepare({"meeting routed", true, 0, true, false});
  const auto calendar = run.destinations[2];
  // The second save in the calendar: the copy's own, after its links.
  int saves = 0;
  session->Faults().FailWhen(
      mapi::Op::Save, [&](const mapi::Operation& op) { return op.folder == calendar.get() && ++saves == 2; },
      mapi::errFail, {}, 1);
  Log(run.source);
  EXPECT_TRUE(calendar->Messages().empty());
  ASSERT_NE(session->FindMessage(run.sourceId), nullptr);
  EXPECT_EQ(Tag(run.source), "");
  EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).IsEmpty());
  EXPECT_EQ(Finish(run).problems, Names{});
  EXPECT_EQ(TakeUp(false), 1u);
  EXPECT_EQ(calendar->Messages().size(), 1u);
  EXPECT_EQ(session->FindMessage(run.sourceId), nullptr) << "routed";
  EXPECT_EQ(Finish(run).problems, Names{});
  EXPECT_TRUE(Boxes().empty());
}

// Two log copies, the second of which fails after it was made: the source
// lists the other one, and only it. Having filed a copy, the job is not
// tried again, and the user hears that the item may be missing.
TEST_F(FaultsTest, ACopyThatFailedIsNotListed) {
  auto second = b.AddFolder(pub->RootFolder(), "Second", mapi::olContactItem);
  auto secondMail = b.AddFolder(pub->RootFolder(), "Second Mail", mapi::olMailItem);
  b.AddContact(second, "Carol at Second", "carol@client.example");
  Configure([](RegSettings& s) { s.SetUniqueEmailAddresses(false); });
  AddFolderset(clients, Assoc{clientsMail, clientsJournal});
  AddFolderset(second, Assoc{secondMail, nullptr});
  Start();
  RunJobs();
  auto source = MailFromCarol();
  int saves = 0;
  session->Faults().FailWhen(
      mapi::Op::Save,
      [&](const mapi::Operation& op) { return op.folder == secondMail.get() && ++saves == 2; },
      mapi::errFail);
  Log(source);
  EXPECT_TRUE(secondMail->Messages().empty());
  ASSERT_EQ(clientsMail->Messages().size(), 1u);
  EXPECT_EQ(LoggedCopies(source), Names{clientsMail->Messages().front()->EntryID()});
  EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  EXPECT_EQ(AccountOf(source->EntryID(), "Offer", {clientsMail, secondMail}).problems, Names{});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].prompt.find(modResourceAccess::GetResString(2701)), std::string::npos)
      << "a general failure of a log copy may be a full store";
}

// The contact cannot be linked to the logged copy, for a reason no later try
// mends: the copy stays, filed and listed by its source, which is marked
// logged, and the user is told once that the item may not show among the
// contact's items. (One that may pass has the job tried again.)
TEST_F(FaultsTest, ALoggedCopyThatCannotNameItsContactIsKeptAndReported) {
  for (const auto& v : {kRoadVariants[0], kRoadVariants[3]}) {
    SCOPED_TRACE(v.name);
    auto run = Prepare(v);
    const auto logFolder = v.meeting ? run.destinations[1] : run.destinations[0];
    const auto boxes = Boxes().size();
    session->Faults().FailWhen(
        mapi::Op::AddLink,
        [&](const mapi::Operation& op) { return op.message && op.message->Parent() == logFolder; },
        mapi::errNoSupport);
    Log(run.source);
    session->Faults().Clear();
    ASSERT_EQ(logFolder->Messages().size(), 1u);
    const auto copy = logFolder->Messages().front();
    EXPECT_EQ(LinkNames(copy), Names{});
    EXPECT_EQ(Tag(copy), "");
    EXPECT_EQ(LoggedCopies(run.source), Names{copy->EntryID()});
    EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(LinkNames(run.source), Names{"Carol Client"});
    EXPECT_EQ(Tag(run.source), "");
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_TRUE(ShownSince(boxes));
    EXPECT_EQ(Finish(run).problems, Names{});
  }
}

// A folderset's log folder has gone (deleted, out of reach, or deleted to
// Deleted Items, itself or with a folder above it, where a copy would go
// when that is emptied) when the item's children are made: its child cannot
// be made, counts as one that failed, and the other folderset's child still
// files its copy. The item is marked with every contact found, and the user
// is told once.
TEST_F(FaultsTest, AChildWhoseFolderHasGoneFailsAloneAndTheOthersGoOn) {
  enum How { DeletedForGood, OutOfReach, InDeletedItems, UnderADeletedFolder };
  struct Row {
    const char* name;
    int gone;  // the folderset whose e-mail folder has gone
    How how;
  };
  const Row rows[] = {
      {"the first folderset's folder deleted", 1, DeletedForGood},
      {"the second folderset's folder out of reach", 2, OutOfReach},
      {"the first folderset's folder in Deleted Items", 1, InDeletedItems},
      {"the second folderset's folder under a folder in Deleted Items", 2, UnderADeletedFolder},
  };
  auto second = b.AddFolder(pub->RootFolder(), "Second", mapi::olContactItem);
  b.AddContact(second, "Carol at Second", "carol@client.example");
  Configure([](RegSettings& s) { s.SetUniqueEmailAddresses(false); });
  const auto deletedItems = box->DefaultFolder(mapi::olFolderDeletedItems);
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Configure([](RegSettings& s) { ClearFoldersets(s); });
    const std::string suffix = " " + std::to_string(++n);
    // Public folders are deleted for good; Ann's own go to Deleted Items.
    auto home = [&](bool gone) {
      if (!gone || row.how == DeletedForGood || row.how == OutOfReach) return pub->RootFolder();
      if (row.how == InDeletedItems) return box->RootFolder();
      return b.AddFolder(box->RootFolder(), "Projects" + suffix, mapi::olMailItem);
    };
    std::vector<std::shared_ptr<mapi::Folder>> mail;
    for (const char* name : {"Clients Mail", "Second Mail"})
      mail.push_back(b.AddFolder(home(mail.size() + 1 == static_cast<std::size_t>(row.gone)), name + suffix,
                                 mapi::olMailItem));
    AddFolderset(clients, Assoc{mail[0], clientsJournal});
    AddFolderset(second, Assoc{mail[1], nullptr});
    Start();
    RunJobs();
    const auto gone = mail[static_cast<std::size_t>(row.gone - 1)];
    const auto kept = mail[static_cast<std::size_t>(2 - row.gone)];
    switch (row.how) {
      case DeletedForGood:
        gone->Delete();
        break;
      case OutOfReach:
        gone->SetReachable(false);
        break;
      case InDeletedItems:
        gone->MoveTo(deletedItems);
        break;
      case UnderADeletedFolder:
        gone->Parent()->MoveTo(deletedItems);
        break;
    }
    const auto boxes = Boxes().size();
    log.messages.clear();
    auto source = MailFromCarol("Offer" + suffix);
    Log(source);
    gone->SetReachable(true);

    EXPECT_EQ(Queue()->QueuedJobsCount(), 0);
    EXPECT_TRUE(log.Names("Final post-processing for item 'Offer" + suffix + "'"));
    EXPECT_TRUE(clientsJournal->Messages().empty());
    EXPECT_TRUE(gone->Messages().empty());
    ASSERT_EQ(kept->Messages().size(), 1u);
    EXPECT_EQ(LoggedCopies(source), Names{kept->Messages().front()->EntryID()});
    EXPECT_EQ(LinkNames(source), (Names{"Carol Client", "Carol at Second"}));
    EXPECT_TRUE(UserProp(source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(Tag(source), "");
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_TRUE(ShownSince(boxes));
  }
}

// A routed meeting whose shared calendar has gone, or lies in Deleted Items
// under a folder the user deleted: its child cannot be made, so the meeting
// is not routed; it stays, marked with its contact and neither logged nor
// shared, and the user is told once. Nothing is filed in Deleted Items.
TEST_F(FaultsTest, ARoutedItemWhoseSharedFolderHasGoneStaysMarkedWithItsContact) {
  for (bool toDeletedItems : {true, false}) {
    SCOPED_TRACE(toDeletedItems ? "in Deleted Items" : "deleted");
    // Ann's own folders go to Deleted Items; public folders for good.
    auto projects =
        toDeletedItems ? b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem) : pub->RootFolder();
    auto run = Prepare({"meeting routed", true, 0, true, false}, false, projects);
    const auto boxes = Boxes().size();
    const auto calendar = run.destinations[2];
    if (toDeletedItems) {
      projects->MoveTo(box->DefaultFolder(mapi::olFolderDeletedItems));
    } else {
      calendar->Delete();
      m_LastDestinations.pop_back();  // gone already
    }
    Log(run.source);
    ASSERT_FALSE(run.source->IsDeleted());
    EXPECT_EQ(LinkNames(run.source), Names{"Carol Client"});
    EXPECT_FALSE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
    EXPECT_FALSE(UserProp(run.source, PLHPROP_SHARED).AsBool());
    EXPECT_EQ(Tag(run.source), "");
    EXPECT_TRUE(calendar->Messages().empty());
    EXPECT_TRUE(run.destinations[1]->Messages().empty()) << "a routed item is not logged for the folderset";
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_TRUE(ShownSince(boxes));
  }
}

// The library's copy lands in another folder and cannot be moved on, or
// cannot be opened again: nothing stays behind in either folder.
TEST_F(FaultsTest, ALibraryCopyThatFailsAfterItsSaveLeavesNoStray) {
  for (mapi::Op failing : {mapi::Op::Move, mapi::Op::OpenItem}) {
    SCOPED_TRACE(static_cast<int>(failing));
    auto run = Prepare({"mail", false, 0, true, false});
    auto elsewhere = b.AddFolder(pub->RootFolder(), "Elsewhere " + std::to_string(m_Runs), mapi::olMailItem);
    run.destinations[0]->RedirectNewItemsTo(elsewhere);
    session->Faults().FailWhen(
        failing,
        [&](const mapi::Operation& op) {
          return failing == mapi::Op::Move ? op.folder == run.destinations[0].get()
                                           : op.text != run.sourceId && op.text != carol->EntryID();
        },
        mapi::errFail, {}, 1);
    Log(run.source);
    EXPECT_TRUE(elsewhere->Messages().empty());
    EXPECT_TRUE(run.destinations[0]->Messages().empty());
    EXPECT_EQ(Finish(run).problems, Names{});
  }
}

// A logged copy that failed cannot be taken away after its failure: the
// network drops the copy's own save and then its delete, or twice the open
// of the copy just saved. It stays in the log folder, a copy of the item
// the job has filed after all, so the job is not tried again as one that
// filed nothing: a next try would file a second copy beside it. The log
// folder never holds two copies of the item, and an item that is not marked
// logged is named to the user.
TEST_F(FaultsTest, ACopyThatStaysAfterItsFailureIsNeverFiledAgain) {
  struct Row {
    const char* name;
    mapi::Op failing;  // what keeps the failed copy from being taken away
  };
  const Row rows[] = {
      {"its save, then its delete", mapi::Op::Delete},
      {"the open of the copy just saved, twice", mapi::Op::OpenItem},
  };
  auto& faults = session->Faults();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = Prepare(kRoadVariants[0]);
    const auto mail = run.destinations[0];
    const auto boxes = Boxes().size();
    if (row.failing == mapi::Op::Delete) {
      int saves = 0;
      faults.FailWhen(
          mapi::Op::Save, [&](const mapi::Operation& op) { return op.folder == mail.get() && ++saves == 2; },
          mapi::errNetworkError, {}, 1);
      faults.FailWhen(
          mapi::Op::Delete, [&](const mapi::Operation& op) { return op.folder == mail.get(); },
          mapi::errNetworkError);
    } else {
      faults.FailWhen(
          mapi::Op::OpenItem,
          [&](const mapi::Operation& op) { return op.text != run.sourceId && op.text != carol->EntryID(); },
          mapi::errNetworkError, {}, 2);
    }
    Log(run.source);
    faults.Clear();
    TakeUp();
    const auto a = Finish(run, false, true);
    EXPECT_EQ(a.problems, Names{});
    EXPECT_LE(mail->Messages().size(), 1u);
    EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool() || ShownSince(boxes))
        << "an item not filed is named";
  }
}

// The network drops the link of the contact to the logged copy, before the
// copy is saved: nothing is filed yet, so the item waits, and its next try
// files the copy naming the contact, without a word to the user.
TEST_F(FaultsTest, ALinkToTheCopyThatFailsForAMomentIsTriedAgain) {
  auto run = Prepare(kRoadVariants[0]);
  const auto mail = run.destinations[0];
  session->Faults().FailWhen(
      mapi::Op::AddLink,
      [&](const mapi::Operation& op) { return op.message && op.message->Parent() == mail; },
      mapi::errNetworkError, {}, 1);
  Log(run.source);
  session->Faults().Clear();
  TakeUp();
  ASSERT_EQ(mail->Messages().size(), 1u);
  EXPECT_EQ(LinkNames(mail->Messages().front()), Names{"Carol Client"});
  EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Finish(run).problems, Names{});
}

// The final step's save of the source fails, and then the save that
// finishes the copy: the job's end saves the source with its list, so the
// copy it lists is a later take-up's to untag, not left tagged "Processing"
// for good, out of every audit.
TEST_F(FaultsTest, ACopyWhoseFinishFailsAfterTheFinalStepsSaveIsUntaggedLater) {
  auto run = Prepare(kRoadVariants[0]);
  const auto mail = run.destinations[0];
  auto& faults = session->Faults();
  // The source's save once the final step has written "PLH Shared", last.
  faults.FailWhen(
      mapi::Op::Save,
      [&](const mapi::Operation& op) {
        return op.message && op.message->SameItem(*run.source) &&
               op.message->FindUserProp(PLHPROP_SHARED) >= 0;
      },
      mapi::errNetworkError, {}, 1);
  // The copy's save once its tag is cleared.
  faults.FailWhen(
      mapi::Op::Save,
      [&](const mapi::Operation& op) {
        if (op.folder != mail.get() || !op.message) return false;
        const int tag = op.message->FindUserProp(PLHPROP_TAG);
        return tag >= 0 && op.message->UserProps()[static_cast<std::size_t>(tag)].Value.AsString().empty();
      },
      mapi::errNetworkError, {}, 1);
  Log(run.source);
  faults.Clear();
  NextStart();
  ASSERT_EQ(mail->Messages().size(), 1u);
  const auto copy = mail->Messages().front();
  EXPECT_EQ(LoggedCopies(run.source), Names{copy->EntryID()});
  EXPECT_EQ(Tag(copy), "");
  EXPECT_EQ(Tag(run.source), "");
  EXPECT_EQ(Finish(run).problems, Names{});
}

// The final step's save of the source fails: what it wrote (the contacts,
// the link lists, "PLH Logged") stays in the object it wrote to, and the
// job's end saves that object, with or without a working copy, so the copy
// stays linked from its source.
TEST_F(FaultsTest, TheJobsEndSavesWhatTheFinalStepCouldNot) {
  for (const auto& v : {kRoadVariants[0], kRoadVariants[2]}) {
    SCOPED_TRACE(v.name);
    auto run = Prepare(v);
    int saves = 0;
    session->Faults().FailWhen(
        mapi::Op::Save,
        [&](const mapi::Operation& op) { return op.message->SameItem(*run.source) && ++saves == 2; },
        mapi::errFail);
    Log(run.source);
    session->Faults().Clear();
    EXPECT_EQ(saves, 3) << "tagged, the final step, the job's end";
    const auto a = Finish(run);
    EXPECT_EQ(a.problems, Names{});
    ASSERT_EQ(run.destinations[0]->Messages().size(), 1u);
    EXPECT_EQ(LoggedCopies(run.source), Names{run.destinations[0]->Messages().front()->EntryID()});
    EXPECT_EQ(LinkNames(run.source), Names{"Carol Client"});
    EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(Tag(run.source), "");
  }
}

// Once the routed item is deleted, the job ends without touching it: no
// operation of any kind addresses it any more, whichever way it was copied.
TEST_F(FaultsTest, ADeletedRoutedItemIsLeftAlone) {
  const RoadVariant variants[] = {
      {"meeting routed, client's copy", true, 0, false, false},
      {"meeting routed, library's copy", true, 0, true, false},
      {"meeting routed, working copy", true, 0, true, true},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    auto run = Prepare(v);
    int afterDelete = 0;
    for (mapi::Op kind : {mapi::Op::OpenItem, mapi::Op::GetProp, mapi::Op::SetProp, mapi::Op::Save,
                          mapi::Op::AddUserProperty, mapi::Op::NamedId, mapi::Op::Delete})
      session->Faults().FailWhen(
          kind,
          [&](const mapi::Operation& op) {
            const bool source = op.text == run.sourceId || (op.message && op.message->SameItem(*run.source));
            if (source && run.source->IsDeleted()) ++afterDelete;
            return false;
          },
          mapi::errFail);
    Log(run.source);
    session->Faults().Clear();
    EXPECT_TRUE(run.source->IsDeleted());
    EXPECT_EQ(afterDelete, 0);
    EXPECT_EQ(Finish(run).problems, Names{});
  }
}

// The final step cannot write the source's first "PLH Logged" or one of its
// link lists, and with or without that, the lists cannot be read: the copy
// stays, finished and linked to its contact, the source is marked logged,
// and the user hears of the failure. Nothing deletes the copy.
TEST_F(FaultsTest, AFinalStepThatCannotListItsCopyKeepsIt) {
  struct Row {
    const char* name;
    mapi::Op failing;
    const char* property;  // the user property added, or the list written
  };
  const Row rows[] = {
      {"the first PLH Logged", mapi::Op::AddUserProperty, PLHPROP_LOGGED},
      {"the entry list", mapi::Op::SetProp, PLHPROP_LOGGED_ENTRYIDS},
      {"the store list", mapi::Op::SetProp, PLHPROP_LOGGED_STOREIDS},
  };
  for (const auto& row : rows) {
    for (bool listsUnreadable : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (listsUnreadable ? ", lists unreadable" : ""));
      auto run = Prepare(kRoadVariants[0]);
      const auto boxes = Boxes().size();
      auto store = run.source->GetStore();
      auto tagOf = [&](const char* list) {
        return store->NamedTag(PLHPROP_GUID, list, true) | mapi::PT_MV_STRING8;
      };
      bool failed = false;
      session->Faults().FailWhen(
          row.failing,
          [&](const mapi::Operation& op) {
            if (!op.message || !op.message->SameItem(*run.source)) return false;
            failed =
                row.failing == mapi::Op::SetProp ? op.tag == tagOf(row.property) : op.text == row.property;
            return failed;
          },
          mapi::errFail, {}, 1);
      session->Faults().FailWhen(
          mapi::Op::GetProp,
          [&](const mapi::Operation& op) {
            return listsUnreadable && failed &&
                   (op.tag == tagOf(PLHPROP_LOGGED_ENTRYIDS) || op.tag == tagOf(PLHPROP_LOGGED_STOREIDS));
          },
          mapi::errFail);
      Log(run.source);
      session->Faults().Clear();
      ASSERT_TRUE(failed);
      const auto mail = run.destinations[0];
      ASSERT_EQ(mail->Messages().size(), 1u);
      EXPECT_EQ(Tag(mail->Messages().front()), "");
      EXPECT_EQ(LinkNames(mail->Messages().front()), Names{"Carol Client"});
      EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
      EXPECT_EQ(Tag(run.source), "");
      EXPECT_TRUE(ShownSince(boxes));
      EXPECT_EQ(Finish(run, false, true).problems, Names{});
    }
  }
}

// Neither the final step nor the job's end can add "PLH Logged" to the
// source, the network failing twice: the copy stays, filed and linked to
// its contact, and the user hears of the failure. The job's end must not
// leave the source untagged and unmarked, which the next start's scan
// takes for a new item and files a second time.
TEST_F(FaultsTest, ASourceThatCannotBeMarkedIsNotFiledTwice) {
  auto run = Prepare(kRoadVariants[0]);
  const auto boxes = Boxes().size();
  session->Faults().FailWhen(
      mapi::Op::AddUserProperty,
      [&](const mapi::Operation& op) {
        return op.message && op.message->SameItem(*run.source) && op.text == PLHPROP_LOGGED;
      },
      mapi::errNetworkError, {}, 2);
  Log(run.source);
  session->Faults().Clear();
  EXPECT_TRUE(ShownSince(boxes));
  NextStart();
  EXPECT_EQ(run.destinations[0]->Messages().size(), 1u);
  EXPECT_EQ(Finish(run, true, true).problems, Names{});
}

// With a working copy, the source cannot be opened again for the final
// step: that is the job's error, shown to the user, not a source that has
// gone. Or the store finds it not, and then again at the job's end: the
// final step took it for gone and listed no copy on it, which the user is
// told too. Either way the copy stays, finished and linked to its contact,
// and the source is marked logged at the job's end.
TEST_F(FaultsTest, ASourceThatCannotBeReopenedIsAnError) {
  for (std::int32_t error : {mapi::errFail, mapi::errNotFound}) {
    SCOPED_TRACE(error);
    auto run = Prepare(kRoadVariants[2]);
    const auto boxes = Boxes().size();
    log.messages.clear();
    const auto mail = run.destinations[0];
    session->Faults().FailWhen(
        mapi::Op::OpenItem,
        [&](const mapi::Operation& op) { return op.text == run.sourceId && !mail->Messages().empty(); },
        error, {}, 1);
    Log(run.source);
    session->Faults().Clear();
    ASSERT_EQ(mail->Messages().size(), 1u);
    EXPECT_EQ(Tag(mail->Messages().front()), "");
    EXPECT_EQ(LinkNames(mail->Messages().front()), Names{"Carol Client"});
    EXPECT_TRUE(UserProp(run.source, PLHPROP_LOGGED).AsBool());
    EXPECT_EQ(Tag(run.source), "");
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_TRUE(ShownSince(boxes));
    EXPECT_EQ(log.Names("Unable to find original item"), error == mapi::errNotFound);
    EXPECT_EQ(Finish(run, false, true).problems, Names{});
  }
}

// A routed item's shared copy cannot be finished (its untagging save
// fails): the source, which would otherwise be deleted and leave the item
// only in a copy tagged "Processing", is kept, marked and linked to it, and
// the user hears of the failure.
TEST_F(FaultsTest, ARoutedItemWhoseCopyCannotBeFinishedIsKept) {
  auto run = Prepare({"meeting routed", true, 0, true, false});
  const auto calendar = run.destinations[2];
  // The copy's save once its tag is cleared.
  session->Faults().FailWhen(
      mapi::Op::Save,
      [&](const mapi::Operation& op) {
        if (op.folder != calendar.get() || !op.message) return false;
        const int tag = op.message->FindUserProp(PLHPROP_TAG);
        return tag >= 0 && op.message->UserProps()[static_cast<std::size_t>(tag)].Value.AsString().empty();
      },
      mapi::errFail);
  Log(run.source);
  session->Faults().Clear();
  ASSERT_FALSE(run.source->IsDeleted());
  ASSERT_EQ(calendar->Messages().size(), 1u);
  const auto copy = calendar->Messages().front();
  EXPECT_EQ(Tag(copy), PLHTAG_PROCESSING);
  EXPECT_EQ(SharedCopies(run.source), Names{copy->EntryID()});
  EXPECT_TRUE(UserProp(run.source, PLHPROP_SHARED).AsBool());
  EXPECT_EQ(Tag(run.source), "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Finish(run, true).problems, Names{});
}

}  // namespace
