// Contact searches across every folderset: their results, and their one
// completion whatever state the foldersets are in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "addin/tracking/tests/TrackingFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Text.h"
#include "host/mapi/Tags.h"
#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class SearchTest : public TrackingFixture {
 protected:
  // Listens to a search's completion: how often, and with what.
  struct Listener {
    explicit Listener(ContactSearch& s)
        : sink(s.SearchComplete.Subscribe([this](bool Aborted) { aborts.push_back(Aborted); })) {}
    std::vector<bool> aborts;
    com::Subscription sink;
  };
  std::shared_ptr<ContactSearch> Search(const std::vector<std::string>& addresses) {
    auto list = Emails(addresses);
    return Tracked()->Search(list.get());
  }
  static Names GroupNames(ContactSearch& s) {
    Names out;
    for (const auto& g : *s.GroupedResults()) {
      std::string line = g.item->Folderset->Name() + ":";
      for (const auto& c : g.item->Found) line += " " + c.item->FullName();
      out.push_back(line);
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// Completion, in every state of the foldersets, with the queue timer-driven
// and synchronous. The one folderset's first fill is held by a paused queue
// until the search has started, unless the mode says otherwise.

class CompletionTest;

struct CompletionMode {
  const char* name;
  bool cached;
  std::function<void(CompletionTest&)> before;  // after start-up, before the search
  std::function<void(CompletionTest&)> during;  // while the search waits
  bool completesInside;
  bool aborted;
  Names found;  // for the one address somebody carries, when it completed
};

void PrintTo(const CompletionMode& mode, std::ostream* os) {
  *os << mode.name;
}

class CompletionTest : public SearchTest,
                       public testing::WithParamInterface<std::tuple<CompletionMode, bool>> {
 public:
  using SearchTest::ChangeSettings;
  using SearchTest::Queue;
  using SearchTest::Resume;
  void LoseTheFolder() { clients->Delete(); }
  void FailTheNextRowRead() { session->Faults().FailNext(mapi::Op::GetRows, mapi::errFail); }
  void Quit() { addin->Quit(); }
  void SetQuitting() { addin->quitting = true; }
  void FailTheNextSearchOfTheFolder() { session->Faults().FailNext(mapi::Op::Find, mapi::errNetworkError); }
};

const std::vector<CompletionMode> kModes = {
    {"Uncached", false, nullptr, nullptr, true, false, {"Ann"}},
    {"CacheComplete", true, [](CompletionTest& t) { t.Resume(); }, nullptr, true, false, {"Ann"}},
    {"FillRunning", true, nullptr, [](CompletionTest& t) { t.Resume(); }, false, false, {"Ann"}},
    {"FoldersetLost",
     true,
     nullptr,
     [](CompletionTest& t) {
       t.LoseTheFolder();
       t.Resume();
     },
     false,
     false,
     {}},
    // The fill fails while the folder is there: the folderset asks its folder.
    {"FillFails",
     true,
     nullptr,
     [](CompletionTest& t) {
       t.FailTheNextRowRead();
       t.Resume();
     },
     false,
     false,
     {"Ann"}},
    {"FoldersetRemoved",
     true,
     nullptr,
     [](CompletionTest& t) { t.ChangeSettings([](RegSettings& s) { s.SetFoldersetCount(0); }); },
     false,
     false,
     {}},
    {"CachingSwitchedOff",
     true,
     nullptr,
     [](CompletionTest& t) { t.ChangeSettings([](RegSettings& s) { s.SetCacheContactFolders(false); }); },
     false,
     false,
     {"Ann"}},
    {"FillAborted", true, nullptr, [](CompletionTest& t) { t.Queue()->Flush(true); }, false, false, {"Ann"}},
    // The lookup handed over as the fill is aborted fails: the folder is given
    // up, as after a failed fill step, and that completes the search.
    {"FillAbortedAndItsLookupFails",
     true,
     nullptr,
     [](CompletionTest& t) {
       t.FailTheNextSearchOfTheFolder();
       t.Queue()->Flush(true);
     },
     false,
     false,
     {}},
    // The client's quit lets the fill give way (the folderset drops to uncached
    // mode) or, while other work is listed, finish: either way every folderset
    // has been searched, and the search completes with what it found.
    {"ClientQuits", true, nullptr, [](CompletionTest& t) { t.Quit(); }, false, false, {"Ann"}},
    {"ClientQuitsWhileALoggingJobIsListed",
     true,
     nullptr,
     [](CompletionTest& t) {
       t.Queue()->TaskListAdd("Logging an item", 127, 1);
       t.Quit();
     },
     false,
     false,
     {"Ann"}},
    // A folderset that goes away unsearched while the client quits: what the
    // search found may be short.
    {"FillAbortedWhileQuitting",
     true,
     nullptr,
     [](CompletionTest& t) {
       t.SetQuitting();
       t.Queue()->Flush(true);
     },
     false,
     true,
     {}},
};

TEST_P(CompletionTest, TheSearchCompletesExactlyOnce) {
  // Not a structured binding: clang 14 cannot capture one in a lambda.
  const CompletionMode& mode = std::get<0>(GetParam());
  const bool async = std::get<1>(GetParam());
  Contact("Ann", "ann@acme.com");
  Contact("Bob", "bob@acme.com");
  AddFolderset(clients);
  Configure([&](RegSettings& s) { s.SetCacheContactFolders(mode.cached); });
  Start(async, /*paused=*/true);
  if (mode.before) mode.before(*this);

  // Two addresses, one of which nobody carries: the search cannot end early.
  auto search = Search({"ann@acme.com", "nobody@acme.com"});
  ASSERT_EQ(search->Completed(), mode.completesInside);
  Names found = mode.completesInside ? NamesOf(search->Results("ann@acme.com")) : Names{"not completed"};
  std::vector<bool> aborts;
  auto sink = search->SearchComplete.Subscribe([&](bool Aborted) {
    aborts.push_back(Aborted);
    found = NamesOf(search->Results("ann@acme.com"));
  });
  if (mode.during) mode.during(*this);
  EXPECT_TRUE(search->Completed());
  EXPECT_EQ(found, mode.found);

  // Nothing later completes it again: not the rest of the queue, not the end.
  if (!addin->killed) {
    Resume();
    EXPECT_EQ(TaskRows(), Names{});
  }
  addin->KillStep();
  EXPECT_EQ(aborts, mode.completesInside ? std::vector<bool>{} : std::vector<bool>{mode.aborted});
  EXPECT_FALSE(log.Names("Lingering pSearches"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CompletionTest, testing::Combine(testing::ValuesIn(kModes), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Async" : "Sync");
                         });

// ---------------------------------------------------------------------------
// What a search finds

TEST_F(SearchTest, AnEmptyListOrNoFoldersetCompletesInsideSearchAndNoListIsError5) {
  Start(true, /*paused=*/true);
  EXPECT_TRUE(Search({"ann@acme.com"})->Completed()) << "no folderset";
  EXPECT_EQ(com::ErrorNumberOf([&] { Tracked()->Search(nullptr); }), com::errInvalidCall);

  Contact("Ann", "ann@acme.com");
  ChangeSettings([&](RegSettings& s) { AppendFolderset(s, clients); });
  ASSERT_FALSE(Folderset()->Ready());
  auto empty = Search({});
  EXPECT_TRUE(empty->Completed()) << "while a folderset fills";
  EXPECT_TRUE(empty->AllResults()->Count() == 0);
  EXPECT_TRUE(Search({""})->Completed()) << "an empty address can find nobody";
}

TEST_F(SearchTest, AddressesDifferingInLetterCaseAreSearchedOnceUnderTheFirst) {
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  session->Faults().ResetCounts();
  auto search = Search({"Ann@Acme.com", "nobody@acme.com", "ANN@ACME.COM"});
  EXPECT_EQ(session->Faults().Count(mapi::Op::Find), 2);
  EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), Names{"Ann"});
  EXPECT_EQ(NamesOf(search->AllResults()), Names{"Ann"});
  EXPECT_FALSE(search->Results("someone@else.org"));
}

TEST_F(SearchTest, UniqueAddressesStopAtTheFirstFoldersetThatHasTheContact) {
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  Contact("Ann", "ann@acme.com");
  Contact("Ann at Suppliers", "ann@acme.com", "", "", suppliers);
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  AddFolderset(clients);
  AddFolderset(suppliers);
  for (bool unique : {true, false}) {
    SCOPED_TRACE(unique);
    host->settings->SetUniqueEmailAddresses(unique);
    Start();
    auto search = Search({"ann@acme.com"});
    EXPECT_TRUE(search->Completed());
    EXPECT_EQ(GroupNames(*search),
              unique ? Names{"Clients: Ann"} : (Names{"Clients: Ann", "Suppliers: Ann at Suppliers"}));
    Restart();
  }
}

TEST_F(SearchTest, AContactWithTwoOfTheAddressesIsListedOnceExceptUnderEachAddress) {
  Contact("Ann", "ann@acme.com", "ann@home.org");
  Contact("Bob", "bob@acme.com");
  AddFolderset(clients);
  Start();
  RunJobs();
  auto search = Search({"ann@acme.com", "bob@acme.com", "ann@home.org"});
  ASSERT_TRUE(search->Completed());
  EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), Names{"Ann"});
  EXPECT_EQ(NamesOf(search->Results("ann@home.org")), Names{"Ann"});
  EXPECT_EQ(NamesOf(search->AllResults()), (Names{"Ann", "Bob"}));
  EXPECT_EQ(GroupNames(*search), Names{"Clients: Ann Bob"});
}

TEST_F(SearchTest, AFoldersetRefilledWhileASearchWaitsIsSearchedAgain) {
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  Contact("Ann", "ann@acme.com");
  for (const char* name : {"Sam", "Sue", "Sid"})
    Contact(name, com::LCase(name) + "@supply.com", "", "", suppliers);
  // One row per step: the second folderset's first fill outlasts the refill.
  Configure([](RegSettings& s) {
    s.SetUniqueEmailAddresses(false);
    s.SetGetRowChunkSize(1);
  });
  AddFolderset(clients);
  Start();
  RunJobs();
  // The second folderset starts filling, paused; the first is ready.
  Queue()->SetPaused(true);
  ChangeSettings([&](RegSettings& s) { AppendFolderset(s, suppliers); });
  auto search = Search({"ann@acme.com", "sam@supply.com"});
  Listener listener(*search);
  ASSERT_FALSE(search->Completed());
  Folderset(1)->RefreshCache();
  Resume();

  EXPECT_EQ(listener.aborts, std::vector<bool>{false});
  EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), (Names{"Ann", "Ann"}));
  EXPECT_EQ(NamesOf(search->AllResults()), (Names{"Ann", "Sam"}));
  EXPECT_EQ(GroupNames(*search), (Names{"Clients: Ann", "Suppliers: Sam"}));
}

TEST_F(SearchTest, AKilledSearchCompletesNeverAndLeavesItsOwner) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  auto search = Search({"ann@acme.com"});
  Listener listener(*search);
  search->Kill();
  EXPECT_TRUE(search->Completed());
  EXPECT_FALSE(search->Results("ann@acme.com"));
  EXPECT_FALSE(search->GroupedResults());
  RunJobs();
  addin->KillStep();
  EXPECT_EQ(listener.aborts, std::vector<bool>{});
  EXPECT_FALSE(log.Names("Lingering pSearches"));
}

// A lookup in one folderset fails: the search notes that it is incomplete
// and still finds what the other folderset holds, whether the folderset was
// searched as the search started or handed over as its first fill ended. A
// folder that has gone is lost (the user is told once); a folder that cannot
// be searched for a moment, one whose search answers that something is gone
// while it is there, or a contact that cannot be opened, costs its
// folderset nothing, and the search says it may be asked again.
TEST_F(SearchTest, ALookupThatFailsLeavesTheSearchIncompleteAndTheOthersSearched) {
  struct Row {
    const char* name;
    bool cached;
    bool handedOver;     // the clients' first fill ends while the search waits
    bool folderFails;    // the clients' folder cannot be searched, else Ann cannot be opened
    std::int32_t error;  // 0: the clients' folder is deleted for good
    bool lost;           // the clients' folderset is lost
  };
  const Row rows[] = {
      {"uncached, the folder cannot be searched for a moment", false, false, true, mapi::errNetworkError,
       false},
      {"uncached, the search answers not found", false, false, true, mapi::errNotFound, false},
      {"uncached, the search answers moved or deleted", false, false, true, mapi::errMovedOrDeleted, false},
      {"cached, a contact cannot be opened as the search starts", true, false, false, mapi::errNetworkError,
       false},
      {"cached, a contact cannot be opened as the fill ends", true, true, false, mapi::errNetworkError,
       false},
      // Last: the folder is gone for the rows after it.
      {"uncached, the folder has gone", false, false, true, 0, true},
  };
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  auto ann = Contact("Ann", "ann@acme.com");
  Contact("Ann at Suppliers", "ann@acme.com", "", "", suppliers);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    const auto& shown = win::MessageBoxes::Instance().Shown();
    const auto boxes = shown.size();
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      s.SetCacheContactFolders(row.cached);
      s.SetUniqueEmailAddresses(false);
    });
    // The clients come first, unless they come with a settings change.
    if (!row.handedOver) AddFolderset(clients);
    AddFolderset(suppliers);
    Start();
    RunJobs();
    if (row.handedOver) {
      Queue()->SetPaused(true);
      ChangeSettings([&](RegSettings& s) { AppendFolderset(s, clients); });
    }
    auto clientsFolderset = Folderset(row.handedOver ? 2 : 1);
    if (row.error == 0) {
      clients->Delete();
    } else if (row.folderFails) {
      session->Faults().FailWhen(
          mapi::Op::Find, [&](const mapi::Operation& op) { return op.folder == clients.get(); }, row.error);
    } else {
      session->Faults().FailWhen(
          mapi::Op::OpenItem, [&](const mapi::Operation& op) { return op.text == ann->EntryID(); },
          row.error);
    }
    auto search = Search({"ann@acme.com"});
    Listener listener(*search);
    if (row.handedOver) Resume();
    session->Faults().Clear();

    EXPECT_TRUE(search->Completed());
    EXPECT_TRUE(search->Incomplete());
    EXPECT_EQ(search->IncompleteForAMoment(), !row.lost);
    EXPECT_EQ(GroupNames(*search), Names{"Suppliers: Ann at Suppliers"});
    EXPECT_EQ(clientsFolderset->Killed(), row.lost);
    EXPECT_EQ(Tracked()->FolderCount(), row.lost ? 1 : 2);
    ASSERT_EQ(shown.size(), boxes + (row.lost ? 1 : 0));
    if (row.lost) {
      EXPECT_EQ(shown.back().prompt.rfind(modResourceAccess::GetResString(1100), 0), 0u);
    }
    addin->KillStep();
    EXPECT_EQ(listener.aborts, row.handedOver ? std::vector<bool>{false} : std::vector<bool>{});
  }
}

// A contact that carries "*@domain" is found for every sender of that
// domain and no other, once the caller adds the sender's domain entry.
class DomainEntryTest : public SearchTest, public testing::WithParamInterface<bool> {};

TEST_P(DomainEntryTest, ADomainEntryMatchesEverySenderOfThatDomainAndOnlyThose) {
  struct Row {
    std::string sender;
    Names found;
  };
  const std::vector<Row> rows = {
      {"carol@acme.com", {"Acme"}},    {"CAROL@ACME.COM", {"Acme"}},  {"bob@acme.com", {"Bob", "Acme"}},
      {"carol@acme.com.evil.org", {}}, {"carol@sub.acme.com", {}},    {"carol@notacme.com", {}},
      {"acme.com@evil.org", {}},       {"carol*@acme.com", {"Acme"}},
  };
  Contact("Acme", "*@acme.com");
  Contact("Bob", "bob@acme.com");
  TrackClientsFindingEvery(GetParam());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sender);
    const std::string domain = "*" + row.sender.substr(row.sender.find('@'));
    EXPECT_EQ(NamesOf(Search({row.sender, domain})->AllResults()), row.found);
  }
}

INSTANTIATE_TEST_SUITE_P(CachedOrNot, DomainEntryTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Cached" : "Uncached"; });

}  // namespace
