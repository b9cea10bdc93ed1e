// A test double of the application object as far as contact tracking and
// item logging use it: the job engine's double (the queue's settings,
// quitting, the orderly stop) with the utilities object, the settings, the
// namespace and the MAPI utilities that a utilities test set up, the tracked
// contacts, and the settings-change event. Its kill step runs the parts in
// the application object's order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/tests/UtilsFixture.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/tests/FakeQueueHost.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Event.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Store.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/outlook/Application.h"
#include "host/outlook/NameSpace.h"

// The folders of a folderset besides its contact folder; none by default.
struct FoldersetFolders {
  std::shared_ptr<mapi::Folder> email = nullptr, journal = nullptr, calendar = nullptr,
                                sharedJournal = nullptr, tasks = nullptr;
};

// Appends a folderset to the settings' lists.
inline void AppendFolderset(RegSettings& s, const std::shared_ptr<mapi::Folder>& contactFolder,
                            const FoldersetFolders& assoc = {}, std::int32_t flags = 0) {
  auto add = [](const std::shared_ptr<RegSettings::StringList>& entries,
                const std::shared_ptr<RegSettings::StringList>& stores,
                const std::shared_ptr<mapi::Folder>& f) {
    entries->Add(f ? f->EntryID() : std::string());
    stores->Add(f ? f->GetStore()->StoreID() : std::string());
  };
  add(s.ContactFolderEntryIDs(), s.ContactFolderStoreIDs(), contactFolder);
  add(s.EmailFolderEntryIDs(), s.EmailFolderStoreIDs(), assoc.email);
  add(s.JournalFolderEntryIDs(), s.JournalFolderStoreIDs(), assoc.journal);
  add(s.SharedCalendarEntryIDs(), s.SharedCalendarStoreIDs(), assoc.calendar);
  add(s.SharedJournalEntryIDs(), s.SharedJournalStoreIDs(), assoc.sharedJournal);
  add(s.SharedTaskListEntryIDs(), s.SharedTaskListStoreIDs(), assoc.tasks);
  s.FoldersetFlags()->Add(flags);
  s.SetFoldersetCount(s.FoldersetCount() + 1);
}

// Empties the settings' folderset lists.
inline void ClearFoldersets(RegSettings& s) {
  for (auto set : {&RegSettings::SetContactFolderEntryIDs, &RegSettings::SetContactFolderStoreIDs,
                   &RegSettings::SetEmailFolderEntryIDs, &RegSettings::SetEmailFolderStoreIDs,
                   &RegSettings::SetJournalFolderEntryIDs, &RegSettings::SetJournalFolderStoreIDs,
                   &RegSettings::SetSharedCalendarEntryIDs, &RegSettings::SetSharedCalendarStoreIDs,
                   &RegSettings::SetSharedJournalEntryIDs, &RegSettings::SetSharedJournalStoreIDs,
                   &RegSettings::SetSharedTaskListEntryIDs, &RegSettings::SetSharedTaskListStoreIDs})
    (s.*set)(nullptr);
  s.SetFoldersetFlags(nullptr);
  s.SetFoldersetCount(0);
}

class FakeTrackingHost : public FakeQueueHost, public ITrackingHost {
 public:
  std::shared_ptr<PLHUtils> utils;
  // What the utilities see of the application object: the settings, the
  // client and the MAPI utilities, shared so that both views agree.
  std::shared_ptr<FakeUtilsHost> utilsHost;
  std::shared_ptr<::TrackedContacts> trackedContacts;
  std::shared_ptr<mapi::TVLRDOSession> rdoSession;
  com::Event<const std::shared_ptr<::RegSettings>&> regSettingsChanged;
  // How often items were listed to be taken up again.
  int triedAgainLater = 0;

  static std::shared_ptr<FakeTrackingHost> Make(std::shared_ptr<PLHUtils> Utils,
                                                std::shared_ptr<FakeUtilsHost> UtilsHost = nullptr) {
    auto host = std::make_shared<FakeTrackingHost>();
    host->utils = std::move(Utils);
    host->utilsHost = std::move(UtilsHost);
    return host;
  }

  // Start-up as far as tracking goes: the queue (paused when asked, as the
  // options page may hold it), then the tracked contacts.
  void StartTracking(bool pauseQueue = false) {
    Start();
    if (pauseQueue) queue->SetPaused(true);
    trackedContacts = std::make_shared<::TrackedContacts>();
    trackedContacts->Initialize(Self());
  }

  // Applying new settings: the new object goes live, then the event tells
  // every listener, with the object that was live before.
  void ApplySettings(std::shared_ptr<::RegSettings> New) {
    auto old = std::exchange(utilsHost->settings, std::move(New));
    regSettingsChanged.Raise(old);
  }

  std::shared_ptr<PLHUtils> Utils() override { return utils; }
  std::shared_ptr<::RegSettings> RegSettings() override { return utilsHost ? utilsHost->settings : nullptr; }
  std::shared_ptr<ol::NameSpace> Namespace() override { return utilsHost ? utilsHost->Namespace() : nullptr; }
  std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() override {
    return utilsHost ? utilsHost->mapiUtils : nullptr;
  }
  // The library's session, bound to the client's on first use as start-up binds it.
  std::shared_ptr<mapi::TVLRDOSession> RDOSession() override {
    if (!rdoSession && utilsHost && utilsHost->app) {
      rdoSession = std::make_shared<mapi::TVLRDOSession>();
      rdoSession->SetMAPIOBJECT(utilsHost->app->Session()->MAPIOBJECT());
    }
    return rdoSession;
  }
  std::shared_ptr<::TrackedContacts> TrackedContacts() override { return trackedContacts; }
  std::shared_ptr<::JobQueue> JobQueue() override { return queue; }
  bool Quitting() override { return quitting; }
  // Counted; monitoring, which takes the list up again, is not here.
  void TryAgainLater(const std::string& /*EntryID*/, const std::string& /*StoreID*/) override {
    ++triedAgainLater;
  }
  com::Event<>& KillEvent() override { return killEvent; }
  com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() override {
    return regSettingsChanged;
  }
  // As the application object does: the queue registers with the utilities.
  void SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) override { utils->SetCheckLinger(std::move(Obj)); }

 protected:
  // As the application object's kill step: the tracked contacts die before
  // the queue, and the lingering check (through the utilities, where every
  // part registered) follows the queue's Kill.
  void KillParts() override {
    if (trackedContacts) trackedContacts->Kill();
    if (queue) queue->Kill();
    if (utils) utils->CheckLingering();
    trackedContacts.reset();
    rdoSession.reset();
  }

 private:
  std::shared_ptr<FakeTrackingHost> Self() {
    return std::static_pointer_cast<FakeTrackingHost>(shared_from_this());
  }
};
