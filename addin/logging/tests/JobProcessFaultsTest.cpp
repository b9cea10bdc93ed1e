// Store faults on the road of an item: each copy, save, move, list write
// and delete of a run fails in turn. Whatever fails, the item is never
// lost, no copy is left that its source does not link, no folder holds two
// copies, and a copy that did not make it is reported to the user.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/com/Error.h"
#include "host/mapi/FaultInjector.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

using FaultsTest = LoggingFixture;

TEST_F(FaultsTest, EveryStoreOperationOfTheRoadMayFail) {
  const mapi::Op kinds[] = {mapi::Op::Copy, mapi::Op::Create,  mapi::Op::Save,
                            mapi::Op::Move, mapi::Op::SetProp, mapi::Op::Delete};
  const char* kindNames[] = {"copy", "create", "save", "move", "list write", "delete"};
  const std::string failureText = modResourceAccess::GetResString(2700);
  for (const auto& v : kRoadVariants) {
    SCOPED_TRACE(v.name);
    // A clean run counts the operations of each kind.
    auto clean = Prepare(v);
    session->Faults().ResetCounts();
    Log(clean.source);
    const auto complete = Finish(clean);
    ASSERT_EQ(complete.problems, Names{});
    std::int32_t counts[std::size(kinds)];
    for (std::size_t k = 0; k < std::size(kinds); ++k) counts[k] = session->Faults().Count(kinds[k]);

    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      for (std::int32_t nth = 1; nth <= counts[k]; ++nth) {
        SCOPED_TRACE(std::string(kindNames[k]) + " number " + std::to_string(nth));
        auto run = Prepare(v);
        const auto boxes = Boxes().size();
        session->Faults().FailNth(kinds[k], nth, mapi::errFail);
        Log(run.source);
        session->Faults().Clear();

        // A working copy whose delete fails stays behind, still tagged.
        const auto a = Finish(run, kinds[k] == mapi::Op::Delete && v.workingCopy);
        EXPECT_EQ(a.problems, Names{});
        // A routed item that cannot be deleted is kept, marked and linked:
        // nothing is missing, so there is nothing to report.
        if (a.copies != complete.copies) {
          ASSERT_GT(Boxes().size(), boxes) << "an item that did not make it is reported";
          EXPECT_EQ(Boxes().back().prompt.rfind(failureText, 0), 0u);
        }
      }
    }
  }
}

// A shared copy whose save fails is deleted: the routed item, which would
// have lived on in it alone, is kept.
TEST_F(FaultsTest, ARoutedItemWhoseSharedCopyFailsIsKept) {
  auto run = Prepare({"meeting routed", true, 0, true, false});
  const auto calendar = run.destinations[2];
  // The second save in the calendar: the copy's own, after its links.
  int saves = 0;
  session->Faults().FailWhen(
      mapi::Op::Save, [&](const mapi::Operation& op) { return op.folder == calendar.get() && ++saves == 2; },
      mapi::errFail);
  Log(run.source);
  EXPECT_TRUE(calendar->Messages().empty());
  ASSERT_NE(session->FindMessage(run.sourceId), nullptr);
  EXPECT_EQ(Tag(run.source), "");
  EXPECT_EQ(Finish(run).problems, Names{});
  EXPECT_EQ(Boxes().size(), 1u);
}

// Two log copies, the first of which fails after it was made: the source
// lists the other one, and only it.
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
      [&](const mapi::Operation& op) { return op.folder == clientsMail.get() && ++saves == 2; },
      mapi::errFail);
  Log(source);
  EXPECT_TRUE(clientsMail->Messages().empty());
  ASSERT_EQ(secondMail->Messages().size(), 1u);
  EXPECT_EQ(LoggedCopies(source), Names{secondMail->Messages().front()->EntryID()});
  EXPECT_EQ(AccountOf(source->EntryID(), "Offer", {clientsMail, secondMail}).problems, Names{});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].prompt.find(modResourceAccess::GetResString(2701)), std::string::npos)
      << "a general failure of a log copy may be a full store";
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

// Once the routed item is deleted, the job ends without touching it: it
// does not even look it up again by its identifiers.
TEST_F(FaultsTest, ADeletedRoutedItemIsLeftAlone) {
  auto run = Prepare({"meeting routed, working copy", true, 0, true, true});
  int afterDelete = 0;
  session->Faults().FailWhen(
      mapi::Op::OpenItem,
      [&](const mapi::Operation& op) {
        if (op.text == run.sourceId && run.source->IsDeleted()) ++afterDelete;
        return false;
      },
      mapi::errFail);
  Log(run.source);
  EXPECT_TRUE(run.source->IsDeleted());
  EXPECT_EQ(afterDelete, 0);
  EXPECT_EQ(Finish(run).problems, Names{});
}

}  // namespace
