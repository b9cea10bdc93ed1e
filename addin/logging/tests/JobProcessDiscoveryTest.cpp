// Contact discovery: which contacts an item concerns, by its links and by
// the addresses of its sender or recipients, and which copies they lead to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/ItemFields.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/win/MessageLoop.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class DiscoveryTest : public LoggingFixture {
 protected:
  std::shared_ptr<mapi::Folder> suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> suppliersMail =
      b.AddFolder(pub->RootFolder(), "Suppliers Mail", mapi::olMailItem);

  std::shared_ptr<mapi::Message> SentTo(const std::vector<std::string>& to) {
    return b.AddMail(Store(mapi::olFolderSentMail), "Proposal", "Ann", kAnnX500, to, Noonish());
  }
  // The messages shown, of a folderset lost (1100) and an item not logged
  // wholly (2700), in order.
  std::vector<std::int32_t> Shown() {
    std::vector<std::int32_t> shown;
    for (const auto& box : Boxes())
      for (std::int32_t id : {1100, 2700})
        if (box.prompt.rfind(modResourceAccess::GetResString(id), 0) == 0) shown.push_back(id);
    return shown;
  }
  // A new session of the add-in, with no box shown yet, no folderset and
  // these settings.
  void RestartWithoutFoldersets(const std::function<void(RegSettings&)>& configure = {}) {
    Restart();
    win::MessageBoxes::Instance().Reset();
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      if (configure) configure(s);
    });
  }
  // The item was left as the job found it, listed to be taken up again
  // after its first failure that may pass, and the user was told nothing.
  void ExpectWaiting(const std::shared_ptr<mapi::Message>& source) {
    EXPECT_EQ(Tag(source), "");
    EXPECT_TRUE(UserProp(source, PLHPROP_LOGGED).IsEmpty());
    EXPECT_EQ(host->settings->UnfinishedItems(),
              (RegSettings::UnfinishedItemList{{source->EntryID(), source->StoreID(), false, 1}}));
    EXPECT_EQ(Boxes().size(), 0u);
  }
  std::vector<Names> CopiesLinks(const std::shared_ptr<mapi::Folder>& folder) {
    std::vector<Names> links;
    for (const auto& m : folder->Messages()) links.push_back(LinkNames(m));
    return links;
  }
};

TEST_F(DiscoveryTest, ContactsOfOneFolderShareOneCopy) {
  Contact("Dave Client", "dave@client.example");
  TrackClients();
  auto source = SentTo({"carol@client.example", "dave@client.example"});
  Log(source, false, true);
  EXPECT_EQ(CopiesLinks(clientsMail), (std::vector<Names>{{"Carol Client", "Dave Client"}}));
  EXPECT_EQ(LinkNames(source), (Names{"Carol Client", "Dave Client"}));
}

TEST_F(DiscoveryTest, FoldersetsWithOneJournalShareOneCopy) {
  b.AddContact(suppliers, "Sam Supplier", "sam@supplier.example");
  AddFolderset(suppliers, Assoc{nullptr, clientsJournal});
  TrackClients(Assoc{nullptr, clientsJournal});
  Log(SentTo({"carol@client.example", "sam@supplier.example"}), false, true);
  EXPECT_EQ(CopiesLinks(clientsJournal), (std::vector<Names>{{"Sam Supplier", "Carol Client"}}));
}

// The contacts linked to the item come first; the address search may find
// them again, and the copy still links each once.
TEST_F(DiscoveryTest, ALinkedContactFoundAgainIsLinkedOnce) {
  TrackClients();
  auto source = MailFromCarol();
  LinkTo(source, {carol});
  Log(source);
  EXPECT_EQ(CopiesLinks(clientsMail), (std::vector<Names>{{"Carol Client"}}));
  EXPECT_EQ(LinkNames(source), Names{"Carol Client"});
}

TEST_F(DiscoveryTest, WhichAddressesAreSearched) {
  // Carol writes through her company's Exchange server: her native address
  // is known in Suppliers, her SMTP address in Clients, where her company as
  // a whole is a contact too.
  const std::string carolX500 = "/O=CLIENT/OU=SITE/CN=RECIPIENTS/CN=CAROL";
  Contact("Client Company", "*@client.example");
  b.AddContact(suppliers, "Carol at Suppliers", carolX500);
  AddFolderset(suppliers, Assoc{suppliersMail, nullptr});
  Configure([](RegSettings& s) { s.SetUniqueEmailAddresses(false); });
  struct Row {
    const char* name;
    bool blanketDomain, onlyIfNoLinks, linked;
    bool incoming, outgoing;
    Names clients, suppliers;  // the contacts the copy in each e-mail folder links
  };
  const Row rows[] = {
      {"both sender's addresses", false, false, false, true, false, {"Carol Client"}, {"Carol at Suppliers"}},
      {"and the domain",
       true,
       false,
       false,
       true,
       false,
       {"Carol Client", "Client Company"},
       {"Carol at Suppliers"}},
      {"the recipients of an outgoing folder",
       true,
       false,
       false,
       false,
       true,
       {"Carol Client", "Client Company"},
       {}},
      {"nothing in a folder that is neither", true, false, false, false, false, {}, {}},
      {"only the link, when there is one", true, true, true, true, false, {"Carol Client"}, {}},
  };
  TrackClients();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    host->settings->SetEnableBlanketDomain(row.blanketDomain);
    host->settings->SetOnlySearchIfNoLinks(row.onlyIfNoLinks);
    auto source = b.AddMail(inbox, row.name, "Carol", carolX500, {"carol@client.example"}, Noonish());
    source->SetSender("Carol", carolX500, "EX", "carol@client.example");
    source->Save();
    if (row.linked) LinkTo(source, {carol});
    Log(source, row.incoming, row.outgoing);
    auto linksIn = [&](const std::shared_ptr<mapi::Folder>& folder) {
      for (const auto& m : folder->Messages())
        if (m->Subject() == row.name) return LinkNames(m);
      return Names{};
    };
    EXPECT_EQ(linksIn(clientsMail), row.clients);
    EXPECT_EQ(linksIn(suppliersMail), row.suppliers);
  }
}

// A logged copy links the contacts of its own folderset only; a shared copy
// keeps the links it inherited, and a folderset that does not also log routed
// items makes no logged copy.
TEST_F(DiscoveryTest, LoggedCopiesLinkTheirOwnContactsSharedCopiesKeepTheirs) {
  // Sam's folder is not tracked.
  auto sam = b.AddContact(suppliers, "Sam Supplier", "sam@supplier.example");
  TrackClients(
      Assoc{nullptr, clientsJournal, sharedCalendar},
      TrackedContactFolder::Flag_LogRoutedItemsBit | TrackedContactFolder::Flag_LeavePersonalCopyBit);
  auto meeting = b.AddItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Kick-off");
  LinkTo(meeting, {carol, sam});
  Log(meeting, false, false);
  EXPECT_EQ(CopiesLinks(clientsJournal), (std::vector<Names>{{"Carol Client"}}));
  EXPECT_EQ(CopiesLinks(sharedCalendar), (std::vector<Names>{{"Carol Client", "Sam Supplier"}}));

  // Without the flag, the routed item gets its shared copy only.
  Restart();
  Configure([](RegSettings& s) { ClearFoldersets(s); });
  auto journal = b.AddFolder(pub->RootFolder(), "Journal 2", mapi::olJournalItem);
  auto calendar = b.AddFolder(pub->RootFolder(), "Calendar 2", mapi::olAppointmentItem);
  TrackClients(Assoc{nullptr, journal, calendar}, TrackedContactFolder::Flag_LeavePersonalCopyBit);
  auto second = b.AddItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Review");
  LinkTo(second, {carol});
  Log(second, false, false);
  EXPECT_TRUE(journal->Messages().empty());
  EXPECT_EQ(CopiesLinks(calendar), (std::vector<Names>{{"Carol Client"}}));
}

// The contact filter: a private contact takes no part.
TEST_F(DiscoveryTest, AContactTheFilterRefusesLeadsNowhere) {
  mapi::ItemFields::Set(*carol, "Sensitivity", 2);
  carol->Save();
  TrackClients();
  auto source = MailFromCarol();
  Log(source);
  EXPECT_TRUE(clientsMail->Messages().empty());
  EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(false).AsString());
  EXPECT_EQ(Tag(source), "");
  EXPECT_TRUE(Boxes().empty());
}

// A read that fails for a moment while the job looks for contacts is never
// a finding that nobody is concerned: the item waits, unmarked, and a later
// take-up files it, whether the linked contact could not be opened or the
// sender's address type could not be read. A link to a contact that was
// deleted is unresolved: it is skipped, and the item, concerning nobody
// tracked, is marked not logged.
TEST_F(DiscoveryTest, AReadThatFailsIsAnErrorNotNobody) {
  struct Row {
    const char* name;
    bool linked;       // Carol is known only through a link to her
    bool contactGone;  // and was deleted for good
    mapi::Op failing;  // the read that fails, on Carol's contact or the item
    std::int32_t tag;  // of a property read
    bool waits;
  };
  const Row rows[] = {
      {"the linked contact cannot be opened", true, false, mapi::Op::OpenItem, 0, true},
      {"the sender's address type cannot be read", false, false, mapi::Op::GetProp, mapi::PR_SENDER_ADDRTYPE,
       true},
      {"the linked contact was deleted", true, true, mapi::Op::OpenItem, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A session without monitoring, whose retry would take the item up at once.
    RestartWithoutFoldersets();
    TrackClients();
    auto target = Contact("Carol Linked", "carol.linked@elsewhere.example");
    auto source = row.linked ? b.AddMail(inbox, row.name, "Someone", "someone@nowhere.example",
                                         {"ann@acme.example"}, Noonish())
                             : MailFromCarol(row.name);
    if (row.linked) LinkTo(source, {target});
    if (row.contactGone) target->Delete();
    const std::string targetId = target->EntryID();
    session->Faults().FailWhen(
        row.failing,
        [&](const mapi::Operation& op) {
          if (row.tag < 0) return false;
          return row.failing == mapi::Op::OpenItem ? op.text == targetId
                                                   : op.tag == row.tag && op.message->SameItem(*source);
        },
        mapi::errFail);
    Log(source);
    session->Faults().Clear();
    if (row.waits) {
      ExpectWaiting(source);
      NextStart();
      EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(true).AsString());
      EXPECT_EQ(clientsMail->Messages().size(), 1u);
      for (const auto& m : std::vector<std::shared_ptr<mapi::Message>>(clientsMail->Messages())) m->Delete();
    } else {
      EXPECT_EQ(Tag(source), "");
      EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(false).AsString());
      EXPECT_TRUE(log.Names("is \"unresolved\""));
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(host->settings->UnfinishedItems().empty());
  }
}

// With caches, a read that fails for a moment is never a finding that
// nobody is concerned: the item waits, and a later take-up files it. A
// cached contact that cannot be opened for a moment, whether the cache was
// complete when the job searched or the job waited for the first fill and
// the lookup failed as the folderset was handed over. The mail comes from an
// address Carol no longer carries, so that a search of the folder would find
// nobody. When the fill the job waits for fails, the folder is searched
// instead: a mail from her address now is filed at once, and without an
// answer from the folder either, it waits too. Nothing costs the folderset
// its session, and the user is told nothing.
TEST_F(DiscoveryTest, WithCachesAReadThatFailsIsAnErrorNotNobody) {
  auto& faults = session->Faults();
  const auto openingCarol = [&] {
    faults.FailWhen(
        mapi::Op::OpenItem, [&](const mapi::Operation& op) { return op.text == carol->EntryID(); },
        mapi::errFail, {}, 1);
  };
  const auto secondRowRead = [&] { faults.FailNth(mapi::Op::GetRows, 2, mapi::errFail); };
  struct Row {
    const char* name;
    bool filling;  // the job searches while the first fill runs
    std::function<void()> failing;
    bool fromHerNewAddress;
    bool waits;
  };
  const Row rows[] = {
      {"the cache complete", false, openingCarol, false, true},
      {"handed over as the first fill ends", true, openingCarol, false, true},
      // Its second step reads more rows; the job waits for its third.
      {"the first fill fails", true, secondRowRead, true, false},
      {"the first fill fails, and the folder does not answer", true,
       [&] {
         secondRowRead();
         faults.FailWhen(
             mapi::Op::Find, [&](const mapi::Operation& op) { return op.folder == clients.get(); },
             mapi::errNetworkError, {}, 1);
       },
       true, true},
  };
  for (int i = 0; i < 5; ++i) Contact("Filler " + std::to_string(i), "f" + std::to_string(i) + "@x");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RestartWithoutFoldersets([](RegSettings& s) {
      s.SetCacheContactFolders(true);
      s.SetGetRowChunkSize(2);
    });
    auto contact = AsContact(carol);
    contact->SetEmail1Address("carol@client.example");
    contact->Save();
    AddFolderset(clients, Assoc{clientsMail, clientsJournal});
    Start();
    // The fill reads Carol's row in its first step.
    if (row.filling) {
      const std::int32_t rows = Folderset()->CacheLeftToFill();
      for (int i = 0; i < 10 && Folderset()->CacheLeftToFill() == rows; ++i)
        win::MessageLoop::Instance().AdvanceBy(10);
      ASSERT_FALSE(Folderset()->Ready());
    } else {
      RunJobs();
    }
    // She moves to a new address; the cache, following the folder, knows
    // her by both.
    contact->SetEmail1Address("carol@newclient.example");
    contact->Save();
    auto source = row.fromHerNewAddress ? b.AddMail(inbox, row.name, "Carol", "carol@newclient.example",
                                                    {"ann@acme.example"}, Noonish())
                                        : MailFromCarol(row.name);
    row.failing();
    Log(source);
    faults.Clear();
    EXPECT_EQ(Tracked()->FolderCount(), 1) << "the folderset lives on";
    if (row.waits) {
      ExpectWaiting(source);
      EXPECT_TRUE(clientsMail->Messages().empty());
      // In the session, while the cache still knows her old address.
      EXPECT_EQ(TakeUp(), 1u);
    }
    EXPECT_EQ(Tag(source), "");
    EXPECT_EQ(clientsMail->Messages().size(), 1u);
    EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(true).AsString());
    EXPECT_EQ(Boxes().size(), 0u);
    for (const auto& m : std::vector<std::shared_ptr<mapi::Message>>(clientsMail->Messages())) m->Delete();
  }
}

// Without caches, a search of the contact folder that fails for a moment (an
// unspecified failure, the network, an answer that something has gone while
// the folder is there) costs nothing: the item that met it waits, the
// folderset stays, the next mail is filed, and a later take-up files the
// first. A folder that has gone is lost, as the user hears, with the item
// that could not be searched.
TEST_F(DiscoveryTest, WithoutCachesALookupThatFailsForAMomentIsTriedAgain) {
  struct Row {
    const char* name;
    std::int32_t error;  // 0: the folder is deleted for good
    std::vector<std::int32_t> messages;
    bool lost;
  };
  const Row rows[] = {
      {"an unspecified failure", mapi::errFail, {}, false},
      {"a network error", mapi::errNetworkError, {}, false},
      {"not found while the folder is there", mapi::errNotFound, {}, false},
      // Last: the folder is gone for the rows after it.
      {"the folder has gone", 0, {1100, 2700}, true},
  };
  auto filed = [&](const std::string& subject) {
    for (const auto& m : clientsMail->Messages())
      if (m->Subject() == subject) return true;
    return false;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RestartWithoutFoldersets();
    TrackClients();
    if (row.error == 0)
      clients->Delete();
    else
      session->Faults().FailWhen(
          mapi::Op::Find, [&](const mapi::Operation& op) { return op.folder == clients.get(); }, row.error,
          {}, 1);
    const std::string first = std::string(row.name) + ": offer";
    const std::string next = std::string(row.name) + ": reminder";
    auto firstSource = MailFromCarol(first);
    Log(firstSource);
    session->Faults().Clear();
    auto source = MailFromCarol(next);
    Log(source);

    EXPECT_EQ(Shown(), row.messages);
    EXPECT_EQ(Boxes().size(), row.messages.size());
    if (row.lost) {
      EXPECT_NE(Boxes().back().prompt.find(first), std::string::npos) << Boxes().back().prompt;
    }
    EXPECT_FALSE(filed(first));
    EXPECT_EQ(filed(next), !row.lost);
    EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(!row.lost).AsString());
    EXPECT_EQ(Tracked()->FolderCount(), row.lost ? 0 : 1);
    if (row.lost) continue;
    NextStart();
    EXPECT_TRUE(filed(first));
    EXPECT_EQ(UserProp(firstSource, PLHPROP_LOGGED).AsString(), com::Variant(true).AsString());
    EXPECT_TRUE(Boxes().empty());
  }
}

// A linked contact whose folderset could not start for a moment, its
// contact folder not answering, leads nowhere yet: the item waits, and is
// not taken for one that concerns nobody; the user hears once that the
// folder does not answer, naming it by its place in the list. Once the
// folder answers, the next item that links her is filed, and the take-up
// files the first. The mails come from an address no contact carries.
TEST_F(DiscoveryTest, ALinkedContactOfAFoldersetDownIsAnErrorNotNobody) {
  struct Row {
    const char* name;
    bool cached;
    bool searchAddresses;
  };
  const Row rows[] = {
      {"uncached, addresses not searched", false, false},
      {"cached, the address search finds nobody", true, true},
  };
  auto linkedMail = [&](const std::string& subject) {
    auto m = b.AddMail(inbox, subject, "Someone", "someone@nowhere.example", {"ann@acme.example"}, Noonish());
    LinkTo(m, {carol});
    return m;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RestartWithoutFoldersets([&](RegSettings& s) {
      s.SetCacheContactFolders(row.cached);
      s.SetSearchEmailAddresses(row.searchAddresses);
    });
    session->Faults().FailWhen(
        mapi::Op::OpenFolder, [&](const mapi::Operation& op) { return op.text == clients->EntryID(); },
        mapi::errNetworkError);
    TrackClients();
    ASSERT_TRUE(Tracked()->FoldersetsDown());

    const std::string first = std::string(row.name) + ": offer";
    auto source = linkedMail(first);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, modResourceAccess::GetResString(1102) + "\r\n\r\n" +
                                     modResourceAccess::GetResString(1103, "1"));
    win::MessageBoxes::Instance().Reset();
    Log(source);
    session->Faults().Clear();
    EXPECT_TRUE(clientsMail->Messages().empty());
    ExpectWaiting(source);

    auto next = linkedMail(std::string(row.name) + ": reminder");
    Log(next);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Tracked()->FoldersetsDown());
    EXPECT_EQ(CopiesLinks(clientsMail), (std::vector<Names>{{"Carol Client"}}));
    EXPECT_EQ(UserProp(next, PLHPROP_LOGGED).AsString(), com::Variant(true).AsString());
    EXPECT_EQ(TakeUp(), 1u);
    EXPECT_EQ(CopiesLinks(clientsMail), (std::vector<Names>{{"Carol Client"}, {"Carol Client"}}));
    EXPECT_EQ(UserProp(source, PLHPROP_LOGGED).AsString(), com::Variant(true).AsString());
    EXPECT_TRUE(Boxes().empty());
    for (const auto& m : std::vector<std::shared_ptr<mapi::Message>>(clientsMail->Messages())) m->Delete();
  }
}

}  // namespace
