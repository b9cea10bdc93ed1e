// What the tests of contact tracking start from: the utilities test's
// mailbox, settings and utilities, public folders with a contact folder
// "Clients" and its journal, an empty message loop, and a double of the
// application object whose kill step runs at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/RegSettings.h"
#include "addin/core/tests/UtilsFixture.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/tracking/ContactSearch.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "addin/tracking/tests/FakeTrackingHost.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Store.h"
#include "host/outlook/ContactItem.h"
#include "host/win/MessageLoop.h"
#include "testsupport/HostState.h"

class TrackingFixture : public UtilsFixture {
 protected:
  ~TrackingFixture() override { addin->KillStep(); }

  using Assoc = FoldersetFolders;

  // Appends a folderset to the live settings and saves them, so that a
  // fresh read (a settings change) finds it too.
  void AddFolderset(const std::shared_ptr<mapi::Folder>& contactFolder, const Assoc& assoc = {},
                    std::int32_t flags = 0) {
    Configure([&](RegSettings& s) { AppendFolderset(s, contactFolder, assoc, flags); });
  }

  // Edits the live settings before start-up.
  template <class F>
  void Configure(F&& edit) {
    edit(*host->settings);
    host->settings->Save(false);
  }
  // A settings change as the options page makes one: a fresh object is read,
  // edited, saved and applied.
  template <class F>
  void ChangeSettings(F&& edit) {
    auto fresh = std::make_shared<RegSettings>();
    fresh->Read(false, false, false);
    edit(*fresh);
    fresh->Save(false);
    addin->ApplySettings(fresh);
  }

  // Starts the queue (timer-driven or synchronous; paused: no job runs
  // until Resume) and the tracked contacts.
  void Start(bool async = true, bool paused = false) {
    addin->runJobsAsync = async;
    addin->StartTracking(paused);
  }
  // Tracks "Clients" alone, cached or not, finding every contact of an
  // address, and lets its first fill finish.
  void TrackClientsFindingEvery(bool cached) {
    Configure([&](RegSettings& s) {
      s.SetCacheContactFolders(cached);
      s.SetUniqueEmailAddresses(false);
    });
    AddFolderset(clients);
    Start();
    RunJobs();
  }
  void Resume() {
    Queue()->SetPaused(false);
    RunJobs();
  }
  // Ends the add-in by its kill step and readies a new start, as the
  // client's next session would.
  void Restart() {
    addin->KillStep();
    utils->Initialize(host);
    addin = FakeTrackingHost::Make(utils, host);
  }
  // Runs the queue's timer until no job is left.
  void RunJobs() { ASSERT_TRUE(win::MessageLoop::Instance().RunUntilIdle()); }
  std::shared_ptr<TrackedContacts> Tracked() { return addin->trackedContacts; }
  std::shared_ptr<TrackedContactFolder> Folderset(std::int32_t index = 1) {
    return Tracked()->Folders(index);
  }
  std::shared_ptr<JobQueue> Queue() { return addin->queue; }
  // The texts of the task list's rows, in order.
  std::vector<std::string> TaskRows() {
    std::vector<std::string> rows;
    auto& lv = Queue()->TaskListWindowForTesting()->lv;
    for (std::int32_t i = 1; i <= lv.Count(); ++i) rows.push_back(lv.Item(i).Text());
    return rows;
  }

  std::shared_ptr<mapi::Message> Contact(const std::string& name, const std::string& email1,
                                         const std::string& email2 = {}, const std::string& email3 = {},
                                         const std::shared_ptr<mapi::Folder>& folder = nullptr) {
    return b.AddContact(folder ? folder : clients, name, email1, email2, email3);
  }
  std::shared_ptr<ol::ContactItem> AsContact(const std::shared_ptr<mapi::Message>& m) {
    return std::dynamic_pointer_cast<ol::ContactItem>(Wrap(m));
  }
  // The full names of the contacts a lookup gave, in order; "none" for no collection.
  static std::vector<std::string> NamesOf(const std::shared_ptr<TrackedContactFolder::Contacts>& found) {
    if (!found) return {"none"};
    std::vector<std::string> names;
    for (const auto& entry : *found) names.push_back(entry.item->FullName());
    return names;
  }
  static std::shared_ptr<TrackedContacts::EmailList> Emails(const std::vector<std::string>& addresses) {
    auto list = std::make_shared<TrackedContacts::EmailList>();
    for (const auto& a : addresses) list->Add(a);
    return list;
  }

  testsupport::ScopedMessageLoop loopGuard;
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> clientsJournal =
      b.AddFolder(pub->RootFolder(), "Clients Journal", mapi::olJournalItem);
  std::shared_ptr<FakeTrackingHost> addin = FakeTrackingHost::Make(utils, host);
};
