// Saving and deleting under the item-send guard. A handler of the client's
// ItemSend plays the application object's part: it cancels a send while the
// guard is set.
#include <gtest/gtest.h>

#include <vector>

#include "UtilsFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Items.h"
#include "host/outlook/MailItem.h"

namespace {

class ItemSendGuard : public UtilsFixture {
 protected:
  std::shared_ptr<mapi::Folder> sentItems = Store(mapi::olFolderSentMail);
  std::vector<bool> sends;  // whether each send raised was cancelled
  // Stands in for the application object: while the guard is set, a send is cancelled. Every
  // ItemSend raised is recorded with its outcome.
  com::Subscription itemSend =
      app->ItemSend.Subscribe([this](const std::shared_ptr<ol::Item>&, bool* Cancel) {
        if (utils->SquelchItemSend()) *Cancel = true;
        sends.push_back(*Cancel);
      });

  // An item whose save also sends, as a meeting update does.
  std::shared_ptr<ol::Item> SendingItem(const std::string& subject) {
    auto item = NewItem(inbox, "IPM.Note", subject);
    // Makes Save raise ItemSend, so a guarded save can be seen cancelling the send.
    item->SetSendsOnSave(true);
    return item;
  }
  // Sent Items only gains a message when a send is not cancelled.
  std::size_t SentCount() const { return sentItems->Messages().size(); }
};

TEST_F(ItemSendGuard, PreSaveTwiceIsRefused) {
  EXPECT_FALSE(utils->SquelchItemSend());
  utils->PreSaveItem();
  EXPECT_TRUE(utils->SquelchItemSend());
  try {
    // The guard cannot nest: a second PreSaveItem raises errInvalidCall and leaves the first guard
    // in place until PostSaveItem.
    utils->PreSaveItem();
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), com::errInvalidCall);
    EXPECT_EQ(e.Description(), "Called PreSaveItem again before PostSaveItem was called.");
  }
  EXPECT_TRUE(utils->SquelchItemSend());
  utils->PostSaveItem();
  EXPECT_FALSE(utils->SquelchItemSend());
}

TEST_F(ItemSendGuard, ASendRaisedInsideTheAddinsSaveIsCancelledAndOnlyThere) {
  utils->SaveItem(SendingItem("inside"));
  EXPECT_EQ(sends, std::vector<bool>{true});
  EXPECT_EQ(SentCount(), 0u);
  // SaveItem pairs PreSaveItem and PostSaveItem around the save, so the guard is clear once it
  // returns.
  EXPECT_FALSE(utils->SquelchItemSend());

  // The user's own save and send go out.
  SendingItem("user's save")->Save();
  NewItem(inbox, "IPM.Note", "user's send")->Send();
  // Outside SaveItem nothing is cancelled, so both the user's save and the user's send reach Sent
  // Items.
  EXPECT_EQ(sends, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(SentCount(), 2u);
}

// An item event raised inside the add-in's save leads to a second save,
// which is refused; the send the outer save raises afterwards must still be
// cancelled.
TEST_F(ItemSendGuard, AFailedNestedSaveLeavesTheOuterGuardSet) {
  auto outer = SendingItem("outer");
  auto other = NewItem(inbox, "IPM.Note", "other");
  auto items = ol::Items::Create(app, inbox);
  std::vector<std::int32_t> nestedErrors;
  bool guardAfterNested = false;
  auto sub = items->ItemChange.Subscribe([&](const std::shared_ptr<ol::Item>& changed) {
    if (changed->Subject() != "outer") return;
    // A nested SaveItem tries to take the guard the outer save holds and raises errInvalidCall.
    // With true as second argument, the next call swallows that error.
    nestedErrors.push_back(com::ErrorNumberOf([&] { utils->SaveItem(other); }));
    utils->SaveItem(other, true);
    // Passing false as the last argument saves without the guard, so it succeeds inside the outer
    // save. The guarded variant that follows raises like SaveItem.
    utils->SetNamedProp(other->MAPIOBJECT(), PLHPROP_LASTAUDITED, Noonish(), mapi::PT_SYSTIME, true,
                        PLHPROP_GUID, false);
    nestedErrors.push_back(com::ErrorNumberOf([&] {
      utils->SetNamedProp(other->MAPIOBJECT(), PLHPROP_LASTAUDITED, Noonish(), mapi::PT_SYSTIME, true,
                          PLHPROP_GUID, true);
    }));
    // PermDeleteItem does not raise, even when its guarded save is refused here.
    utils->PermDeleteItem(NewItem(inbox, "IPM.Note", "deleted inside"));
    guardAfterNested = utils->SquelchItemSend();
  });

  utils->SaveItem(outer);
  EXPECT_EQ(nestedErrors, (std::vector<std::int32_t>{com::errInvalidCall, com::errInvalidCall}));
  // None of the refused nested attempts may clear the guard the outer save holds. Otherwise the
  // outer save's send would go out.
  EXPECT_TRUE(guardAfterNested);
  EXPECT_EQ(sends, std::vector<bool>{true});
  EXPECT_EQ(SentCount(), 0u);
  EXPECT_FALSE(utils->SquelchItemSend());
}

TEST_F(ItemSendGuard, AFailedSaveClearsItsGuardAndRaisesUnlessTold) {
  auto item = NewItem(inbox, "IPM.Note");
  session->Faults().FailNext(mapi::Op::Save, mapi::errFail, "The store refused.");
  try {
    utils->SaveItem(item);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errFail);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.SaveItem")) << e.Source();
  }
  EXPECT_FALSE(utils->SquelchItemSend());

  session->Faults().FailNext(mapi::Op::Save, mapi::errFail);
  EXPECT_NO_THROW(utils->SaveItem(item, true));
  EXPECT_FALSE(utils->SquelchItemSend());
  // A null item raises errObjectNotSet and must not leave the guard set.
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->SaveItem(nullptr); }), com::errObjectNotSet);
  EXPECT_FALSE(utils->SquelchItemSend());
}

TEST_F(ItemSendGuard, PermDeleteSavesThenDeletesForGood) {
  auto item = NewItem(inbox, "IPM.Note");
  item->SetSubject("changed before delete");
  const std::string id = item->EntryID();
  std::vector<std::string> saved;
  auto sub = inbox->MessageChanged.Subscribe([&](const std::shared_ptr<mapi::Message>& m) {
    saved.push_back(m->Subject() + (utils->SquelchItemSend() ? " (guarded)" : ""));
  });
  session->Faults().ResetCounts();
  EXPECT_TRUE(utils->PermDeleteItem(item));
  // Unsaved changes are saved under the guard before the delete, so the handler sees the new
  // subject marked guarded.
  EXPECT_EQ(saved, std::vector<std::string>{"changed before delete (guarded)"});
  EXPECT_EQ(session->Faults().Count(mapi::Op::Delete), 1);
  EXPECT_EQ(session->FindMessage(id), nullptr);
  // The delete is permanent: the message is gone and nothing lands in Deleted Items.
  EXPECT_TRUE(Store(mapi::olFolderDeletedItems)->Messages().empty());
  EXPECT_FALSE(utils->SquelchItemSend());

  // Never raises: a failing step is skipped.
  auto other = NewItem(inbox, "IPM.Note");
  session->Faults().FailNext(mapi::Op::Save, mapi::errFail);
  session->Faults().FailNext(mapi::Op::Delete, mapi::errFail);
  bool deleted = true;
  // With both the save and the delete failing, the call returns false instead of raising, and the
  // message stays in the store.
  EXPECT_NO_THROW(deleted = utils->PermDeleteItem(other));
  EXPECT_FALSE(deleted) << "the caller learns that the item is still there";
  EXPECT_NE(session->FindMessage(other->EntryID()), nullptr);
  EXPECT_NO_THROW(deleted = utils->PermDeleteItem(nullptr));
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(utils->SquelchItemSend());
}

}  // namespace
