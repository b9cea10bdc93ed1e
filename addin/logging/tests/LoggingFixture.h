// What the tests of item logging start from: contact tracking's fixture (Ann's
// mailbox, public folders with the contact folder "Clients" and its journal,
// a double of the application object), with an e-mail folder and shared
// folders for "Clients", the contact Carol of an outside company, and Ann as
// an Exchange user of the organisation ACME. Items go to logging jobs as
// folder monitoring hands them over, and the queue runs until it is idle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/logging/JobProcess.h"
#include "addin/logging/tests/FakeLoggingHost.h"
#include "addin/tracking/LoggedItemsLink.h"
#include "addin/tracking/tests/TrackingFixture.h"
#include "host/com/Date.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/win/MessageBox.h"

// One way an item travels: a mail from Carol, or a meeting linked to her
// whose folderset has a shared calendar; the folderset's flags; how it is
// copied.
struct RoadVariant {
  const char* name;
  bool meeting;
  std::int32_t flags;
  bool libraryCopy;
  bool workingCopy;
};

// The ways the runs that stop or fail half-way are tried.
inline const RoadVariant kRoadVariants[] = {
    {"mail, library's copy", false, 0, true, false},
    {"mail, client's copy", false, 0, false, false},
    {"mail, working copy", false, 0, true, true},
    {"meeting logged and shared, personal copy", true,
     TrackedContactFolder::Flag_LogRoutedItemsBit | TrackedContactFolder::Flag_LeavePersonalCopyBit, true,
     false},
    {"meeting routed, client's copy", true, 0, false, false},
};

// Names the two runs of a test that runs with caches and without.
inline std::string CachedOrNot(const testing::TestParamInfo<bool>& info) {
  return info.param ? "Cached" : "Uncached";
}

class LoggingFixture : public TrackingFixture {
 protected:
  static constexpr const char* kAnnX500 = "/O=ACME/OU=FIRST ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=ANN";

  LoggingFixture() {
    session->SetCurrentUser({"Ann", "ann@acme.example", kAnnX500});
    // The default folderset: Carol's journal and e-mail folder.
    Configure([&](RegSettings& s) { s.SetCacheContactFolders(false); });
  }

  // Tracks "Clients" with these folders and flags and starts the add-in.
  void TrackClients(const Assoc& assoc, std::int32_t flags = 0, bool async = true) {
    AddFolderset(clients, assoc, flags);
    Start(async);
    RunJobs();
  }
  void TrackClients() { TrackClients(Assoc{clientsMail, clientsJournal}); }

  // The item goes to a new logging job, as monitoring hands it over (with
  // the tries its list entry counts); the queue then runs until it is idle.
  std::shared_ptr<JobProcess> Log(const std::shared_ptr<mapi::Message>& m, bool incoming = true,
                                  bool outgoing = false, std::int32_t tries = 0) {
    auto job = std::make_shared<JobProcess>();
    job->Initialize(addin, Wrap(m), incoming, outgoing, tries);
    RunJobs();
    return job;
  }
  // As monitoring takes the list up again later in the session: each item
  // listed to be taken up goes to a new logging job, with its tries; the
  // list is emptied first. Returns how many were taken.
  std::size_t TakeUp(bool incoming = true) {
    const auto entries = host->settings->UnfinishedItems();
    host->settings->ClearUnfinishedItems();
    for (const auto& entry : entries) {
      auto job = std::make_shared<JobProcess>();
      job->Initialize(addin, addin->Namespace()->GetItemFromID(entry.EntryID, entry.StoreID), incoming, false,
                      entry.Tries);
    }
    RunJobs();
    return entries.size();
  }

  // The client's next session as the add-in lives it: the add-in ends by its
  // kill step, starts again watching its folders, scans the Inbox as after
  // the user's first run (newest first, stopping at the first item already
  // marked), takes up the items its stop left unfinished, and runs until it
  // is idle.
  void NextStart() {
    addin->KillStep();
    Configure([](RegSettings& s) { s.SetUserFirstRun(false); });
    utils->Initialize(host);
    auto watcher = FakeLoggingHost::Make(utils, host);
    addin = watcher;
    watcher->StartWatching();
    RunJobs();
  }

  // Links the contacts to the item in the client, as the user does, and saves it.
  void LinkTo(const std::shared_ptr<mapi::Message>& m,
              std::initializer_list<std::shared_ptr<mapi::Message>> contacts) {
    auto item = Wrap(m);
    for (const auto& c : contacts) item->Links()->Add(Wrap(c));
    item->Save();
  }

  // A mail from Carol in the Inbox, with an attachment.
  std::shared_ptr<mapi::Message> MailFromCarol(const std::string& subject = "Offer") {
    auto m = b.AddMail(inbox, subject, "Carol", "carol@client.example", {"ann@acme.example"}, Noonish());
    m->SetBody("Please find our offer attached.");
    m->AddAttachment(mapi::Attachment{"offer.pdf", "offer.pdf", mapi::olByValue, 0, "%PDF", nullptr});
    m->Save();
    return m;
  }
  // A mail Ann sent to Carol, in Sent Items.
  std::shared_ptr<mapi::Message> MailToCarol(const std::string& subject = "Re: Offer") {
    auto m = b.AddMail(Store(mapi::olFolderSentMail), subject, "Ann", kAnnX500, {"carol@client.example"},
                       Noonish());
    return m;
  }

  static void Collect(const std::shared_ptr<mapi::Folder>& folder,
                      std::vector<std::shared_ptr<mapi::Folder>>& out) {
    out.push_back(folder);
    for (const auto& f : folder->Folders()) Collect(f, out);
  }
  static std::string Tag(const std::shared_ptr<mapi::Message>& m) {
    return UserProp(m, PLHPROP_TAG).AsString();
  }
  static com::Variant UserProp(const std::shared_ptr<mapi::Message>& m, const std::string& name) {
    const int i = m->FindUserProp(name);
    return i < 0 ? com::Variant() : m->UserProps()[static_cast<std::size_t>(i)].Value;
  }
  // The entry identifiers a link list of the source names, in order.
  std::vector<std::string> Listed(const std::shared_ptr<mapi::Message>& source, const char* entries,
                                  const char* stores) {
    LoggedItemsLink link;
    link.Initialize(addin, Wrap(source), entries, stores);
    std::vector<std::string> ids;
    for (const auto& c : link.LinkedCopies()) ids.push_back(c.EntryID);
    link.Kill();
    return ids;
  }
  std::vector<std::string> LoggedCopies(const std::shared_ptr<mapi::Message>& source) {
    return Listed(source, PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS);
  }
  std::vector<std::string> SharedCopies(const std::shared_ptr<mapi::Message>& source) {
    return Listed(source, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS);
  }
  // The names of the contacts an item links, in order.
  static std::vector<std::string> LinkNames(const std::shared_ptr<mapi::Message>& m) {
    std::vector<std::string> names;
    for (const auto& l : m->Links()) names.push_back(l.Name);
    return names;
  }
  const std::vector<win::ShownMessage>& Boxes() { return win::MessageBoxes::Instance().Shown(); }

  // What the store holds of one item after its road: the items that carry
  // its subject, in every folder, against the source (by its entry
  // identifier) and the destination folders. A run that stopped half-way
  // may leave items tagged "Processing"; Unfinished counts them, and one
  // beside a finished copy in its folder is a leftover of the stop, which
  // the next start filed again: it is no copy of the account. A finished
  // copy its source does not list is a problem, unless the caller judges
  // it (acceptUnlisted): after a failure the user was told of, such a copy
  // stays, found through the contacts it links.
  struct Account {
    std::vector<std::string> problems;
    int copies = 0;      // items in the destination folders
    int unfinished = 0;  // items tagged "Processing"
    int unlisted = 0;    // finished copies their source does not list
    bool sourceThere = false;
    // The contacts each destination folder's copy links, by the folder's
    // place in the list given ("-" for a folder without a copy).
    std::vector<std::vector<std::string>> links;
  };
  // A routed item whose source has gone lives on in its copies, which must
  // be finished then.
  Account AccountOf(const std::string& sourceId, const std::string& subject,
                    const std::vector<std::shared_ptr<mapi::Folder>>& destinations, bool stopped = false,
                    bool acceptUnlisted = false) {
    Account a;
    auto source = session->FindMessage(sourceId);
    a.sourceThere = source && !source->IsDeleted();
    std::vector<std::string> listed;
    if (a.sourceThere) {
      for (auto ids : {LoggedCopies(source), SharedCopies(source)}) {
        for (const auto& id : ids) {
          if (!session->FindMessage(id)) a.problems.push_back("a link list names a missing item");
          listed.push_back(id);
        }
      }
      if (Tag(source) == PLHTAG_PROCESSING) ++a.unfinished;
    }
    a.links.assign(destinations.size(), {"-"});
    std::vector<std::shared_ptr<mapi::Folder>> folders;
    for (const auto& store : session->Stores()) Collect(store->RootFolder(), folders);
    for (const auto& folder : folders) {
      const auto place = std::find(destinations.begin(), destinations.end(), folder);
      const bool destination = place != destinations.end();
      const auto& messages = folder->Messages();
      const bool finishedHere = std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
        return m->Subject() == subject && m != source && Tag(m) != PLHTAG_PROCESSING;
      });
      int here = 0;
      for (const auto& m : messages) {
        if (m->Subject() != subject || m == source) continue;
        const bool tagged = Tag(m) == PLHTAG_PROCESSING;
        if (tagged) ++a.unfinished;
        const bool linked = std::find(listed.begin(), listed.end(), m->EntryID()) != listed.end();
        if (!destination) {
          // Temporary and working copies are gone once the road ends.
          if (!(stopped && tagged)) a.problems.push_back("a stray copy in " + folder->Name());
          continue;
        }
        if (stopped && tagged && finishedHere) continue;
        ++here;
        ++a.copies;
        a.links[static_cast<std::size_t>(place - destinations.begin())] = LinkNames(m);
        if (!a.sourceThere && tagged) a.problems.push_back("the item lives on in an unfinished copy");
        // Once routed, the copy is the item; otherwise its source links it.
        if (a.sourceThere && !linked && !(stopped && tagged)) {
          ++a.unlisted;
          if (!acceptUnlisted) a.problems.push_back("a copy nothing links in " + folder->Name());
        }
      }
      if (destination && here > 1) a.problems.push_back("two copies in " + folder->Name());
    }
    if (!a.sourceThere && a.copies == 0) a.problems.push_back("the item is lost");
    return a;
  }

  // A fresh start with new destination folders, and a new item of the
  // variant, whose subject is new each time. With caches, the item comes as
  // the client starts, while the first fill runs, a row a step: its search
  // waits for the fill and gets the folderset as the fill ends. The Inbox
  // holds only an earlier mail, filed, besides a new mail, and the Calendar
  // only a new meeting. The destination folders are public folders, unless
  // a folder to hold them is given.
  struct Run {
    std::shared_ptr<mapi::Message> source;
    std::string sourceId;
    std::vector<std::shared_ptr<mapi::Folder>> destinations;
  };
  Run Prepare(const RoadVariant& v, bool cached = false, std::shared_ptr<mapi::Folder> home = nullptr) {
    const std::string n = std::to_string(++m_Runs);
    Restart();
    // What the last run left goes, so that each run looks through a store
    // of the same size.
    for (const auto& f : std::exchange(m_LastDestinations, {})) f->Delete();
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      s.SetUseRedemptionCopy(v.libraryCopy);
      s.SetMakeWorkingCopy(v.workingCopy);
      s.SetCacheContactFolders(cached);
      s.SetGetRowChunkSize(1);
    });
    for (auto i = clients->Messages().size(); cached && i < 3; ++i)
      Contact("Client " + std::to_string(i), "client" + std::to_string(i) + "@client.example");
    Run run;
    if (!home) home = pub->RootFolder();
    auto mail = b.AddFolder(home, "Mail " + n, mapi::olMailItem);
    auto journal = b.AddFolder(home, "Journal " + n, mapi::olJournalItem);
    auto calendar = b.AddFolder(home, "Calendar " + n, mapi::olAppointmentItem);
    Assoc assoc{mail, journal};
    if (v.meeting) assoc.calendar = calendar;
    AddFolderset(clients, assoc, v.flags);
    Start();
    if (!cached) RunJobs();
    for (const auto& folder : {inbox, Store(mapi::olFolderCalendar)})
      for (const auto& m : std::vector<std::shared_ptr<mapi::Message>>(folder->Messages())) m->Delete();
    auto earlier = Wrap(b.AddMail(inbox, "Earlier " + n, "Carol", "carol@client.example",
                                  {"ann@acme.example"}, Noonish().AddSeconds(-3600)));
    utils->SetUserProperty(earlier->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
    earlier->Save();
    run.destinations = {mail, journal, calendar};
    m_LastDestinations = run.destinations;
    if (v.meeting) {
      run.source = b.AddItem(Store(mapi::olFolderCalendar), "IPM.Appointment", "Meeting " + n);
      run.source->AddRecipient(
          mapi::Recipient{"Carol", "carol@client.example", "SMTP", "carol@client.example", 1});
      run.source->Save();
      LinkTo(run.source, {carol});
    } else {
      run.source = MailFromCarol("Offer " + n);
    }
    run.sourceId = run.source->EntryID();
    return run;
  }
  Account Finish(const Run& run, bool tolerateUnfinished = false, bool acceptUnlisted = false) {
    return AccountOf(run.sourceId, run.source->Subject(), run.destinations, tolerateUnfinished,
                     acceptUnlisted);
  }

  // The clean run of a variant files at least one copy, and each copy links
  // the contact the item concerns, Carol: a run judged against it is judged
  // against copies that are right.
  static void ExpectCopiesLinkTheirContacts(const Account& clean) {
    EXPECT_GT(clean.copies, 0);
    for (const auto& links : clean.links) {
      if (links != std::vector<std::string>{"-"}) {
        EXPECT_EQ(links, std::vector<std::string>{"Carol Client"});
      }
    }
  }
  // The source's "PLH Logged" after a run; none when it has gone.
  com::Variant Mark(const Run& run) {
    const auto source = session->FindMessage(run.sourceId);
    return source && !source->IsDeleted() ? UserProp(source, PLHPROP_LOGGED) : com::Variant();
  }
  // Whether a run filed the item as the clean run did: as many copies, each
  // linking the contacts the clean run's copy in its folder links and listed
  // by its source, and a source that is marked as the clean run's (or one
  // that a routed item leaves, gone).
  bool FiledAsClean(const Run& run, const Account& a, const Account& clean, const com::Variant& cleanMark) {
    if (!a.problems.empty() || a.copies != clean.copies || a.unlisted > 0 || a.links != clean.links)
      return false;
    if (!a.sourceThere) return true;
    const com::Variant mark = Mark(run);
    return cleanMark.IsEmpty() ? !mark.IsEmpty() : mark.AsString() == cleanMark.AsString();
  }
  // Whether the logging job of the run's item is still alive: its row is in
  // the task list.
  bool InTaskList(const Run& run) {
    const auto rows = TaskRows();
    const std::string subject = run.source->Subject();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(subject) != std::string::npos; });
  }

  std::shared_ptr<mapi::Folder> clientsMail =
      b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
  std::shared_ptr<mapi::Folder> sharedCalendar =
      b.AddFolder(pub->RootFolder(), "Shared Calendar", mapi::olAppointmentItem);
  std::shared_ptr<mapi::Folder> sharedTasks =
      b.AddFolder(pub->RootFolder(), "Shared Tasks", mapi::olTaskItem);
  std::shared_ptr<mapi::Message> carol = Contact("Carol Client", "carol@client.example");
  int m_Runs = 0;
  std::vector<std::shared_ptr<mapi::Folder>> m_LastDestinations;
};
