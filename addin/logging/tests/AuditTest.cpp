// Auditing later changes: a journal entry about Carol in the watched default
// Journal is filed in her folderset's journal; a later change to it adds one
// line, "Changed by" the user "on" the date, to each copy, at most once per
// interval, and never to an item the link lists name that the add-in did
// not make.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin/logging/JobChanged.h"
#include "addin/logging/tests/FakeLoggingHost.h"
#include "addin/logging/tests/LoggingFixture.h"
#include "host/com/Error.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/win/Locale.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class AuditTest : public LoggingFixture {
 protected:
  static constexpr const char* kLine = "Changed by Ann on 2024-03-05";

  AuditTest() {
    Configure([](RegSettings& s) {
      s.SetProcessingDelay(0);
      s.SetUserFirstRun(false);
      s.SetAuditTrail(true);
    });
  }
  // Tracks "Clients" with these folders and watches the default folders.
  void Watch(const Assoc& assoc, std::int32_t flags = 0) {
    AddFolderset(clients, assoc, flags);
    // The add-in that watches is the one the fixture ends and applies
    // settings to.
    NextStart();
    watcher = std::dynamic_pointer_cast<FakeLoggingHost>(addin);
  }
  void Watch() { Watch(Assoc{clientsMail, clientsJournal}); }
  // Also a shared journal, where items are routed and kept: a journal entry
  // gets a logged and a shared copy.
  void WatchWithSharedJournal() {
    sharedJournal = b.AddFolder(pub->RootFolder(), "Shared Journal", mapi::olJournalItem);
    Assoc assoc{clientsMail, clientsJournal};
    assoc.sharedJournal = sharedJournal;
    Watch(assoc,
          TrackedContactFolder::Flag_LogRoutedItemsBit | TrackedContactFolder::Flag_LeavePersonalCopyBit);
  }
  // The item filed so, with its two copies.
  struct Filed {
    std::shared_ptr<mapi::Message> item, logged, shared;
  };
  Filed LoggedAndShared() {
    WatchWithSharedJournal();
    auto item = Logged();
    return {item, Copy(clientsJournal), Copy(sharedJournal)};
  }

  // A journal entry linked to Carol, saved in the default Journal: the
  // add-in files it as it arrives.
  std::shared_ptr<mapi::Message> Logged(const std::string& subject = "Call with Carol") {
    auto m = Store(mapi::olFolderJournal)->CreateMessage("IPM.Activity");
    m->SetSubject(subject);
    m->SetBody("Carol asked for a new offer.");
    m->AddLink({"Carol Client", carol->EntryID(), carol->StoreID()});
    m->Save();
    RunJobs();
    return m;
  }
  // The user changes the item and saves it; the queue runs until it is idle.
  void Change(const std::shared_ptr<mapi::Message>& m, const std::string& body = "Carol wants two offers.") {
    m->SetBody(body);
    m->Save();
    RunJobs();
  }
  void Later(double seconds) { clock.Clock()->SetNow(win::Now().AddSeconds(seconds)); }

  static std::string Body(const std::shared_ptr<mapi::Message>& m) { return m->Body(); }
  static int Lines(const std::shared_ptr<mapi::Message>& m) {
    int n = 0;
    for (auto at = m->Body().find("Changed by"); at != std::string::npos;
         at = m->Body().find("Changed by", at + 1))
      ++n;
    return n;
  }
  com::Date Audited(const std::shared_ptr<mapi::Message>& m) {
    return utils->GetNamedProp(Wrap(m)->MAPIOBJECT(), PLHPROP_LASTAUDITED, mapi::PT_SYSTIME, false).AsDate();
  }
  int ChangeJobs() const {
    int n = 0;
    for (const auto& [text, warning] : log.messages)
      if (text.rfind("Begin auditing for item", 0) == 0) ++n;
    return n;
  }
  std::int32_t TaskRowCount() { return watcher->queue->TaskListWindowForTesting()->lv.Count(); }
  // The only copy in the folder.
  static std::shared_ptr<mapi::Message> Copy(const std::shared_ptr<mapi::Folder>& f) {
    EXPECT_EQ(f->Messages().size(), 1u) << f->Name();
    return f->Messages().empty() ? nullptr : f->Messages().front();
  }
  // Writes the item's pair of link lists as given (not saved).
  void SetLists(const std::shared_ptr<ol::Item>& item, const Names& entries, const Names& stores) {
    auto object = item->MAPIOBJECT();
    utils->SetNamedProp(object, PLHPROP_LOGGED_ENTRYIDS, mapi::StringList(entries), mapi::PT_MV_STRING8);
    utils->SetNamedProp(object, PLHPROP_LOGGED_STOREIDS, mapi::StringList(stores), mapi::PT_MV_STRING8);
  }

  std::shared_ptr<FakeLoggingHost> watcher;
  std::shared_ptr<mapi::Folder> sharedJournal;
};

// The road: logging stamps the item, so the change that follows at once is
// not audited; an hour later it is, on every copy; a second change inside
// the interval does nothing; later the same day the line is there already;
// the next day adds a second line.
TEST_F(AuditTest, AChangeAfterTheIntervalAuditsEveryCopyOnce) {
  const auto [item, logged, shared] = LoggedAndShared();
  ASSERT_TRUE(logged && shared);
  const std::string original = Body(logged);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 0) << "logging stamped the item just now";

  Later(3600);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 1);
  for (const auto& copy : {logged, shared}) {
    EXPECT_EQ(Body(copy), original + "\r\n\r\n" + kLine);
    EXPECT_EQ(Tag(copy), "");
  }
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Audited(item), win::Now());
  EXPECT_EQ(Body(item), "Carol wants two offers.") << "the item itself gets no line";
  EXPECT_EQ(TaskRowCount(), 0);

  Later(10);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 1) << "inside the interval";

  Later(3600);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 2);
  EXPECT_EQ(Lines(logged), 1) << "the same user on the same day";

  Later(86400);
  Change(item);
  EXPECT_EQ(Body(logged), original + "\r\n\r\n" + kLine + "\r\n\r\nChanged by Ann on 2024-03-06");
  EXPECT_EQ(Lines(shared), 2);
  EXPECT_TRUE(Boxes().empty());
}

// The audit rule on an item that is linked to its copy by hand.
TEST_F(AuditTest, TheRuleDecidesWhetherAChangeIsAudited) {
  struct Row {
    const char* name;
    bool trail;
    const char* tag;
    com::Variant logged, shared;
    double stampedAgo;  // seconds; < 0: never stamped
    bool audited;
  } rows[] = {
      {"trail off", false, "", true, {}, -1, false},
      {"being processed", true, PLHTAG_PROCESSING, true, {}, -1, false},
      {"never processed", true, PLHTAG_NEVERPROCESS, true, {}, -1, false},
      {"marked not logged", true, "", false, {}, -1, false},
      {"never marked", true, "", {}, {}, -1, false},
      {"only shared", true, "", {}, true, -1, true},
      {"stamped 10 s ago", true, "", true, {}, 10, false},
      {"stamped 20 s ago", true, "", true, {}, 20, true},
      {"never stamped", true, "", true, {}, -1, true},
  };
  Watch();
  auto copy = b.AddItem(clientsJournal, "IPM.Activity", "Copy");
  {
    // Finished, as the add-in leaves its copies.
    auto finished = Wrap(copy);
    utils->SetUserProperty(finished->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
    finished->Save();
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ChangeSettings([&](RegSettings& s) { s.SetAuditTrail(r.trail); });
    copy->SetBody("");
    copy->Save();
    Later(1);
    // Written on the new item, then stored as another session left it: no
    // event, no logging job.
    auto item = Store(mapi::olFolderJournal)->CreateMessage("IPM.Activity");
    item->SetSubject(r.name);
    auto client = ol::Item::Wrap(app, item);
    auto props = client->UserProperties();
    utils->SetUserProperty(props, PLHPROP_TAG, mapi::olText, r.tag, true);
    if (!r.logged.IsEmpty()) utils->SetUserProperty(props, PLHPROP_LOGGED, mapi::olYesNo, r.logged);
    if (!r.shared.IsEmpty()) utils->SetUserProperty(props, PLHPROP_SHARED, mapi::olYesNo, r.shared);
    if (r.stampedAgo >= 0)
      utils->SetNamedProp(client->MAPIOBJECT(), PLHPROP_LASTAUDITED, win::Now().AddSeconds(-r.stampedAgo),
                          mapi::PT_SYSTIME);
    SetLists(client, {copy->EntryID()}, {copy->StoreID()});
    item->Restore();
    const auto lastModified = item->Prop(mapi::PR_LAST_MODIFICATION_TIME);
    const auto jobs = ChangeJobs();
    // The client tells of a change made elsewhere: nothing is saved here.
    Store(mapi::olFolderJournal)->MessageChanged.Raise(item->StoreObject());
    RunJobs();
    EXPECT_EQ(Lines(copy), r.audited ? 1 : 0);
    EXPECT_EQ(ChangeJobs() - jobs, r.audited ? 1 : 0);
    if (!r.audited) {
      EXPECT_EQ(item->Prop(mapi::PR_LAST_MODIFICATION_TIME), lastModified) << "the item is not touched";
      EXPECT_EQ(Tag(item), r.tag);
    } else {
      EXPECT_EQ(Tag(item), "");
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

// What the link lists name is audited only where it is a copy the add-in
// may edit: one that is there, that the add-in made, and that is not being
// worked on.
TEST_F(AuditTest, OnlyCopiesTheAddinMadeThatAreFreeAreAudited) {
  Watch();
  auto item = Logged();
  auto good = Copy(clientsJournal);
  ASSERT_TRUE(good);
  auto busy = b.AddItem(clientsJournal, "IPM.Activity", "Busy");
  auto never = b.AddItem(clientsJournal, "IPM.Activity", "Never");
  for (const auto& [m, tag] : {std::pair{busy, PLHTAG_PROCESSING}, std::pair{never, PLHTAG_NEVERPROCESS}}) {
    auto tagged = Wrap(m);
    utils->SetUserProperty(tagged->UserProperties(), PLHPROP_TAG, mapi::olText, tag, true);
    tagged->Save();
  }
  auto gone = b.AddItem(clientsJournal, "IPM.Activity", "Gone");
  const std::string goneId = gone->EntryID();
  gone->Delete();
  // Crafted: an item put by hand into the folderset's e-mail folder, one of
  // the user's own Inbox and a contact.
  auto byHand = b.AddItem(clientsMail, "IPM.Activity", "By hand");
  auto foreign = b.AddItem(inbox, "IPM.Note", "Private");
  const auto s = good->StoreID();
  auto listing = Wrap(item);
  SetLists(listing,
           {goneId, "", busy->EntryID(), never->EntryID(), byHand->EntryID(), foreign->EntryID(),
            carol->EntryID(), good->EntryID()},
           {s, s, s, s, s, foreign->StoreID(), carol->StoreID(), s});
  listing->Save();
  Later(3600);
  Change(item);

  EXPECT_EQ(Lines(good), 1);
  for (const auto& untouched : {busy, never, byHand, foreign, carol}) {
    SCOPED_TRACE(untouched->Subject());
    EXPECT_EQ(Lines(untouched), 0);
  }
  EXPECT_EQ(Tag(busy), PLHTAG_PROCESSING);
  EXPECT_EQ(Tag(never), PLHTAG_NEVERPROCESS);
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Audited(item), win::Now());
  EXPECT_TRUE(log.Names("that the add-in did not make"));
  EXPECT_TRUE(Boxes().empty());
}

// An item that comes already marked logged is never screened, so the link
// lists it came with are not dropped: a later change of it does not reach
// the user's own items they name, one the add-in filed (and so tagged)
// among them.
TEST_F(AuditTest, TheListsOfAnItemThatCameMarkedReachNoneOfTheUsersItems) {
  Watch();
  auto ownMail = b.AddItem(inbox, "IPM.Note", "Own mail");
  auto filedMail = MailFromCarol("Filed mail");
  RunJobs();
  ASSERT_TRUE(UserProp(filedMail, PLHPROP_LOGGED).AsBool());
  auto arrived = Store(mapi::olFolderJournal)->CreateMessage("IPM.Activity");
  arrived->SetSubject("Came marked");
  auto client = ol::Item::Wrap(app, arrived);
  utils->SetUserProperty(client->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true);
  SetLists(client, {ownMail->EntryID(), filedMail->EntryID()}, {ownMail->StoreID(), filedMail->StoreID()});
  client->Save();
  RunJobs();
  ASSERT_TRUE(log.Names("already marked logged"));
  Later(3600);
  Change(arrived);
  EXPECT_EQ(ChangeJobs(), 1);
  EXPECT_EQ(Lines(ownMail), 0);
  EXPECT_EQ(Lines(filedMail), 0);
  EXPECT_EQ(Tag(arrived), "");
  EXPECT_TRUE(Boxes().empty());
}

// The user points the folderset at another journal, or drops it: the copies
// filed before stay the add-in's copies, and a later change reaches them.
TEST_F(AuditTest, CopiesFiledBeforeTheFoldersetsFoldersChangedAreStillAudited) {
  auto partnersJournal = b.AddFolder(pub->RootFolder(), "Partners Journal", mapi::olJournalItem);
  struct Row {
    const char* name;
    bool keepFolderset;
  } rows[] = {
      {"the journal is another folder", true},
      {"the folderset is gone", false},
  };
  Watch();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ChangeSettings([&](RegSettings& s) {
      ClearFoldersets(s);
      AppendFolderset(s, clients, Assoc{clientsMail, clientsJournal});
    });
    auto item = Logged(std::string("Call: ") + r.name);
    auto copy = clientsJournal->Messages().back();
    ASSERT_EQ(copy->Subject(), item->Subject());
    ChangeSettings([&](RegSettings& s) {
      ClearFoldersets(s);
      if (r.keepFolderset) AppendFolderset(s, clients, Assoc{clientsMail, partnersJournal});
    });
    Later(3600);
    Change(item);
    EXPECT_EQ(Lines(copy), 1);
    EXPECT_EQ(Tag(item), "");
    EXPECT_FALSE(log.Names("did not make"));
  }
  EXPECT_TRUE(partnersJournal->Messages().empty());
  EXPECT_TRUE(Boxes().empty());
}

// An arriving item already marked logged is never screened, so the lists
// it came with name what they like. A change of it never reaches the
// user's own items, even those that look like a copy: mail a stop left
// with the add-in's tag cleared and no mark (for good when the next start
// cannot find it), and a duplicate the user made of a copy elsewhere.
TEST_F(AuditTest, TheListsOfAnArrivingItemNeverChangeTheUsersOwnItem) {
  Watch();
  auto contracts = b.AddFolder(inbox, "Contracts", mapi::olMailItem);
  struct Row {
    const char* name;
    bool markedAsFiledInTheJournal;
  } rows[] = {
      {"mail untagged after a stop", false},
      {"a duplicate of a copy", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto own = b.AddMail(contracts, r.name, "Carol", "carol@client.example", {"ann@acme.example"}, Noonish());
    own->SetBody("Signed.");
    auto ownItem = Wrap(own);
    utils->SetUserProperty(ownItem->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
    if (r.markedAsFiledInTheJournal)
      utils->SetNamedProp(ownItem->MAPIOBJECT(), PLHPROP_FILEDIN, clientsJournal->EntryID());
    ownItem->Save();
    auto arrived = Store(mapi::olFolderJournal)->CreateMessage("IPM.Activity");
    arrived->SetSubject(std::string("Came marked: ") + r.name);
    auto client = ol::Item::Wrap(app, arrived);
    utils->SetUserProperty(client->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true);
    SetLists(client, {own->EntryID()}, {own->StoreID()});
    client->Save();
    RunJobs();
    Later(3600);
    Change(arrived);
    EXPECT_EQ(Body(own), "Signed.");
    EXPECT_EQ(Tag(own), "");
    EXPECT_EQ(Tag(arrived), "");
  }
  EXPECT_EQ(ChangeJobs(), 2);
  EXPECT_TRUE(log.Names("that the add-in did not make"));
  EXPECT_TRUE(Boxes().empty());
}

// Copies made before copies were marked with their folder carry only the
// add-in's tag: one is audited where a folderset files into now, and one
// elsewhere is left alone, as the user's own item would be.
TEST_F(AuditTest, CopiesMadeBeforeTheyWereMarkedAreAuditedWhereAFoldersetFilesNow) {
  Watch();
  auto item = Logged();
  auto former = b.AddFolder(pub->RootFolder(), "Former Journal", mapi::olJournalItem);
  std::vector<std::shared_ptr<mapi::Message>> earlier;
  for (const auto& folder : {clientsJournal, former}) {
    auto copy = b.AddItem(folder, "IPM.Activity", "Call with Carol");
    auto copyItem = Wrap(copy);
    utils->SetUserProperty(copyItem->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
    copyItem->Save();
    earlier.push_back(copy);
  }
  auto listing = Wrap(item);
  auto ids = LoggedCopies(item);
  Names stores(ids.size(), clientsJournal->StoreID());
  for (const auto& copy : earlier) {
    ids.push_back(copy->EntryID());
    stores.push_back(copy->StoreID());
  }
  SetLists(listing, ids, stores);
  listing->Save();
  Later(3600);
  Change(item);
  EXPECT_EQ(Lines(earlier[0]), 1);
  EXPECT_EQ(Lines(earlier[1]), 0);
  EXPECT_TRUE(log.Names("names an item in folder 'Former Journal' that the add-in did not make"));
  EXPECT_TRUE(Boxes().empty());
}

// An entry list longer than its store list was damaged after the add-in
// last linked a copy: the change fails with its message, and the audits
// queued before the entry without its store do nothing.
TEST_F(AuditTest, AnEntryListLongerThanItsStoreListEndsTheChangeWithItsMessage) {
  const auto [item, logged, shared] = LoggedAndShared();
  ASSERT_TRUE(logged && shared);
  auto listing = Wrap(item);
  SetLists(listing, {logged->EntryID(), shared->EntryID()}, {logged->StoreID()});
  listing->Save();
  Later(3600);
  Change(item);

  EXPECT_EQ(Lines(logged), 0);
  EXPECT_EQ(Lines(shared), 0);
  EXPECT_EQ(Tag(logged), "");
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Audited(item), win::Now());
  EXPECT_EQ(TaskRowCount(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt, modResourceAccess::GetResString(2800) + "\r\n\r\nCall with Carol");
  // The next change, with the lists mended, audits every copy.
  SetLists(listing, {logged->EntryID()}, {logged->StoreID()});
  listing->Save();
  Later(3600);
  Change(item);
  EXPECT_EQ(Lines(logged), 1);
  EXPECT_EQ(Lines(shared), 1);
}

// With no copy left, the job ends in its first step and still stamps the item.
TEST_F(AuditTest, AnItemWhoseCopiesAreGoneIsStampedAndUntagged) {
  Watch();
  auto item = Logged();
  Copy(clientsJournal)->Delete();
  Later(3600);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 1);
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Audited(item), win::Now());
  EXPECT_TRUE(Boxes().empty());
}

// The line is string 2852 with the current user of the MAPI library and
// the short date of the user's language.
TEST_F(AuditTest, TheLineNamesTheCurrentUserAndTheShortDate) {
  struct Row {
    const char* user;
    std::int32_t language;
    const char* line;
  } rows[] = {
      {"Ann", 1033, "Changed by Ann on 2024-03-05"},
      {"Bob Baker", 1033, "Changed by Bob Baker on 2024-03-05"},
      {"Ann", 1036, "Modifi\xc3\xa9 par Ann le 05/03/2024"},
  };
  Watch();
  const auto language = win::UserLanguage();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    session->SetCurrentUser({r.user, "ann@acme.example", kAnnX500});
    win::SetUserLanguage(r.language);
    auto item = Logged(std::string("Call ") + r.line);
    auto copy = clientsJournal->Messages().back();
    Later(3600);
    Change(item);
    win::SetUserLanguage(language);
    EXPECT_EQ(copy->Body(), "Carol asked for a new offer.\r\n\r\n" + std::string(r.line));
    clock.Clock()->SetNow(Noonish());
  }
}

// The line goes to the plain-text body; the formatted forms of the body
// that the copy holds are kept as they are.
TEST_F(AuditTest, TheFormattedBodiesOfACopyAreKept) {
  const std::int32_t kHtml = mapi::MakeTag(0x1013, mapi::PT_BINARY);
  const std::int32_t kRtf = mapi::MakeTag(0x1009, mapi::PT_BINARY);
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  ASSERT_TRUE(copy);
  copy->SetProp(kHtml, mapi::Binary{"<html><body><p>Carol asked for a new offer.</p></body></html>"});
  copy->SetProp(kRtf, mapi::Binary{"compressed rich text"});
  copy->Save();
  Later(3600);
  Change(item);
  EXPECT_EQ(Lines(copy), 1);
  EXPECT_EQ(copy->Prop(kHtml).AsBinary().bytes,
            "<html><body><p>Carol asked for a new offer.</p></body></html>");
  EXPECT_EQ(copy->Prop(kRtf).AsBinary().bytes, "compressed rich text");
}

// Switching the trail off ends the change jobs that wait: they stamp and
// untag their items and audit nothing.
TEST_F(AuditTest, SwitchingTheTrailOffEndsWaitingChangeJobs) {
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  Later(3600);
  watcher->queue->SetPaused(true);
  item->SetBody("Changed");
  item->Save();
  ASSERT_EQ(Tag(item), PLHTAG_PROCESSING);
  ChangeSettings([](RegSettings& s) { s.SetAuditTrail(false); });
  watcher->queue->SetPaused(false);
  RunJobs();
  EXPECT_EQ(Lines(copy), 0);
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(TaskRowCount(), 0);
  EXPECT_TRUE(Boxes().empty());
}

// With an interval of 0 the save that ends a change job raises a change
// that is due at once: the add-in's own saves still start no audit.
TEST_F(AuditTest, TheAddinsOwnSavesStartNoAuditEvenWithoutAnInterval) {
  Configure([](RegSettings& s) { s.SetMinAuditInterval(0); });
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  EXPECT_EQ(ChangeJobs(), 0);
  Change(item);
  EXPECT_EQ(ChangeJobs(), 1);
  EXPECT_EQ(Lines(copy), 1);
  EXPECT_EQ(Tag(item), "");
  EXPECT_TRUE(Boxes().empty());
}

// ---------------------------------------------------------------------------
// Store faults

// The save that tags the changed item fails: the job ends with its message,
// and the item is not left tagged "Processing".
TEST_F(AuditTest, AFailedSaveOfTheTagLeavesTheItemUntagged) {
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  Later(3600);
  item->SetBody("Changed");
  // The user's save, then the job's.
  session->Faults().FailNth(mapi::Op::Save, 2, mapi::errFail);
  item->Save();
  RunJobs();
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Lines(copy), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt, modResourceAccess::GetResString(2800) + "\r\n\r\nCall with Carol");
  EXPECT_EQ(TaskRowCount(), 0);
}

// An audit that fails after it tagged its copy saves the copy untagged: a
// copy saved as "Processing" would never be audited or processed again.
TEST_F(AuditTest, AFailedAuditSavesTheCopyUntagged) {
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  std::vector<std::string> committed;
  auto sink = clientsJournal->MessageChanged.Subscribe([&](const std::shared_ptr<mapi::Message>& m) {
    if (m == copy) committed.push_back(Tag(copy));
  });
  // The copy's second save, the one after its line.
  int saves = 0;
  session->Faults().FailWhen(
      mapi::Op::Save, [&](const mapi::Operation& op) { return op.message->SameItem(*copy) && ++saves == 2; },
      mapi::errFail, {}, 1);
  Later(3600);
  Change(item);
  EXPECT_EQ(committed, (Names{PLHTAG_PROCESSING, ""}));
  EXPECT_EQ(Tag(item), "");
  EXPECT_EQ(Boxes().size(), 1u);
  // The next change audits the copy again.
  session->Faults().Clear();
  Later(86400);
  Change(item);
  EXPECT_EQ(Lines(copy), 2);
}

// Another user's change on the same day is a change of its own: the copy
// gets a second line, with that user's name.
TEST_F(AuditTest, AnotherUsersChangeOnTheSameDayAddsALine) {
  Watch();
  auto item = Logged();
  auto copy = Copy(clientsJournal);
  Later(3600);
  Change(item);
  Later(3600);
  session->SetCurrentUser({"Bob Baker", "bob@acme.example", kAnnX500});
  Change(item);
  EXPECT_EQ(Body(copy), "Carol asked for a new offer.\r\n\r\n" + std::string(kLine) +
                            "\r\n\r\nChanged by Bob Baker on 2024-03-05");
}

// Switching the trail off ends a change job whose first audit failed while
// the second waits: it ends with the failure message, as any job that had
// an error, and the copy still waiting is not audited.
TEST_F(AuditTest, SwitchingTheTrailOffShowsTheMessageOfAJobThatFailed) {
  const auto filed = LoggedAndShared();
  const auto &item = filed.item, &logged = filed.logged, &shared = filed.shared;
  ASSERT_TRUE(logged && shared);
  bool failed = false;
  session->Faults().FailWhen(
      mapi::Op::Save,
      [&](const mapi::Operation& op) {
        failed = op.message->SameItem(*logged) || op.message->SameItem(*shared);
        return failed;
      },
      mapi::errFail, {}, 1);
  Later(3600);
  item->SetBody("Changed");
  item->Save();
  // One job per tick, until the first audit has failed.
  for (int i = 0; i < 20 && !failed; ++i) win::MessageLoop::Instance().AdvanceBy(10);
  ASSERT_TRUE(failed);
  ASSERT_TRUE(Boxes().empty());
  ChangeSettings([](RegSettings& s) { s.SetAuditTrail(false); });
  RunJobs();
  EXPECT_EQ(Lines(logged) + Lines(shared), 0);
  EXPECT_EQ(Tag(item), "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt.rfind(modResourceAccess::GetResString(2800), 0), 0u);
}

}  // namespace
