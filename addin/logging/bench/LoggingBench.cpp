// What logging costs: 1,000 mails from a contact whom two foldersets track,
// each filed into the two foldersets' e-mail folders by its logging job,
// against the same store operations made directly (the source tagged and
// saved, two library copies with their fields, tags, links and saves, the
// source's links, lists and marks), side by side in one run. Each run starts
// on a fresh mailbox, so that both work on folders alike. The add-in's part
// is what it costs beyond the store: screening, the search, the jobs and the
// queue, and its log lines. The counters give the store's changes per item,
// which are the same on both rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/TrackedContacts.h"
#include "addin/tracking/tests/FakeTrackingHost.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOItems.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/UserProperties.h"
#include "support/LogLevels.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"

namespace {

constexpr int kItems = 1000;

// A mailbox of its own for each run: two foldersets that both know Carol,
// each with its e-mail folder, and a utilities object over the client.
struct World {
  World() {
    clock.Clock()->SetNow(com::Date::FromParts(2024, 3, 5, 15, 7, 9));
    session->SetCurrentUser({"Ann", "ann@acme.example", ""});
    host->app = app;
    host->settings = std::make_shared<RegSettings>();
    host->settings->Read(false, false, false);
    host->settings->SetCacheContactFolders(true);
    host->settings->SetUniqueEmailAddresses(false);
    host->settings->SetRunJobsAsync(false);
    for (auto [contacts, mail] : {std::pair{clients, clientsMail}, std::pair{suppliers, suppliersMail}}) {
      AppendFolderset(*host->settings, contacts, FoldersetFolders{mail, nullptr});
      b.AddContact(contacts, "Carol", "carol@client.example");
    }
    utils->Initialize(host);
  }
  ~World() { utils->Kill(); }

  // Fresh mails in the Inbox, not yet logged.
  std::vector<std::shared_ptr<ol::Item>> Arrivals(int n) {
    std::vector<std::shared_ptr<ol::Item>> items;
    for (int i = 0; i < n; ++i)
      items.push_back(
          app->Wrap(b.AddMail(inbox, "Offer " + std::to_string(i), "Carol", "carol@client.example",
                              {"ann@acme.example"}, com::Date::FromParts(2024, 3, 5, 9, 0, 0))));
    return items;
  }

  testsupport::ScopedRegistry registry;
  testsupport::ScopedClock clock;
  testsupport::ScopedMessageLoop loop;
  testsupport::ScopedMessageBoxes boxes;
  // The log level of a fresh installation: nothing is sent.
  testsupport::RecordingLogger log{LogNone};
  mapi::MailboxBuilder b;
  std::shared_ptr<mapi::Session> session = b.GetSession();
  std::shared_ptr<mapi::Store> box = b.AddMailbox("Mailbox - Ann");
  std::shared_ptr<mapi::Folder> inbox = box->DefaultFolder(mapi::olFolderInbox);
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> clientsMail =
      b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
  std::shared_ptr<mapi::Folder> suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> suppliersMail =
      b.AddFolder(pub->RootFolder(), "Suppliers Mail", mapi::olMailItem);
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
  std::shared_ptr<FakeUtilsHost> host = std::make_shared<FakeUtilsHost>();
  std::shared_ptr<PLHUtils> utils = std::make_shared<PLHUtils>();
};

// One way of logging the arrivals of a fresh world: Prepare runs untimed,
// Log is what the row measures.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual void Prepare(World& w) = 0;
  virtual void Log(World& w, const std::vector<std::shared_ptr<ol::Item>>& items) = 0;
  virtual void Finish() {}
};

// Runs the logger on kItems fresh mails per iteration, each iteration on a
// world of its own, and counts the store's changes per item.
void Measure(benchmark::State& state, Logger& logger) {
  // One run first, untimed: each row then works on a heap its own work has
  // grown, rather than the first row paying for the process's memory and
  // the second reusing what the first left.
  auto world = std::make_unique<World>();
  logger.Prepare(*world);
  logger.Log(*world, world->Arrivals(kItems));
  double saves = 0, copies = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    logger.Finish();
    world.reset();
    world = std::make_unique<World>();
    logger.Prepare(*world);
    auto items = world->Arrivals(kItems);
    auto& faults = world->session->Faults();
    faults.ResetCounts();
    state.ResumeTiming();
    logger.Log(*world, items);
    state.PauseTiming();
    if (world->clientsMail->Messages().size() != kItems || world->suppliersMail->Messages().size() != kItems)
      state.SkipWithError("an item was not filed to both folders");
    saves += faults.Count(mapi::Op::Save);
    copies += faults.Count(mapi::Op::Create) + faults.Count(mapi::Op::Copy);
    writes += faults.Count(mapi::Op::SetProp);
    state.ResumeTiming();
  }
  logger.Finish();
  const double items = static_cast<double>(state.iterations()) * kItems;
  state.SetItemsProcessed(static_cast<std::int64_t>(items));
  state.counters["saves"] = saves / items;
  state.counters["copies"] = copies / items;
  state.counters["writes"] = writes / items;
}

// Each item goes to a logging job, as monitoring hands it over; the queue
// is synchronous, so the job's whole road runs inside Initialize.
class AddinLogger : public Logger {
 public:
  void Prepare(World& w) override {
    m_Addin = FakeTrackingHost::Make(w.utils, w.host);
    m_Addin->runJobsAsync = false;
    m_Addin->StartTracking();
  }
  void Log(World&, const std::vector<std::shared_ptr<ol::Item>>& items) override {
    for (const auto& item : items) {
      auto job = std::make_shared<JobProcess>();
      job->Initialize(m_Addin, item, true, false);
    }
  }
  void Finish() override {
    if (m_Addin) m_Addin->KillStep();
    m_Addin.reset();
  }

 private:
  std::shared_ptr<FakeTrackingHost> m_Addin;
};

void BM_AddinLogsItems(benchmark::State& state) {
  AddinLogger logger;
  Measure(state, logger);
}

// The same changes of the store, made directly through the same views: each
// copy linked to its folderset's contact, the source to both, and the
// source's lists written and saved once per copy, as the job links them.
class DirectLogger : public Logger {
 public:
  void Prepare(World& w) override {
    m_Rdo = std::make_shared<mapi::TVLRDOSession>();
    m_Rdo->SetMAPIOBJECT(w.app->Session()->MAPIOBJECT());
    m_Destinations = {{w.app->WrapFolder(w.clientsMail), w.app->Wrap(w.clients->Messages().front())},
                      {w.app->WrapFolder(w.suppliersMail), w.app->Wrap(w.suppliers->Messages().front())}};
  }
  void Log(World& w, const std::vector<std::shared_ptr<ol::Item>>& items) override {
    auto& utils = *w.utils;
    auto& mapiUtils = *w.host->mapiUtils;
    auto ns = w.app->Session();
    for (const auto& item : items) {
      utils.SetUserProperty(item->UserProperties(), PLHPROP_TAG, 1, PLHTAG_PROCESSING, true);
      utils.SaveItem(item);
      std::vector<std::shared_ptr<ol::Item>> copies;
      for (const auto& [folder, contact] : m_Destinations) {
        auto created = m_Rdo->GetFolderFromID(folder->EntryID(), folder->StoreID())->Items()->Add(0);
        m_Rdo->GetItemFor(item)->CopyTo(created);
        for (std::int32_t tag : {mapi::PR_CLIENT_SUBMIT_TIME, mapi::PR_MESSAGE_DELIVERY_TIME})
          mapiUtils.SetProp(created->MAPIOBJECT(), tag, mapiUtils.GetProp(item->MAPIOBJECT(), tag));
        created->SetSent(true);
        utils.SaveRDOItem(created);
        auto copy = ns->GetItemFromID(created->EntryID(), folder->StoreID());
        copy->Links()->Add(contact);
        utils.SaveItem(copy);
        copies.push_back(copy);
      }
      for (const auto& destination : m_Destinations) item->Links()->Add(destination.contact);
      utils.SetUserProperty(item->UserProperties(), PLHPROP_LOGGED, 6, true);
      mapi::StringList entries, stores;
      for (const auto& copy : copies) {
        entries.push_back(copy->EntryID());
        stores.push_back(copy->Parent()->StoreID());
        utils.SetNamedProp(item->MAPIOBJECT(), PLHPROP_LOGGED_ENTRYIDS, entries, mapi::PT_MV_STRING8);
        utils.SetNamedProp(item->MAPIOBJECT(), PLHPROP_LOGGED_STOREIDS, stores, mapi::PT_MV_STRING8, true,
                           PLHPROP_GUID, true);
      }
      utils.SetUserProperty(item->UserProperties(), PLHPROP_SHARED, 6, false);
      utils.SaveItem(item);
      for (const auto& copy : copies) {
        utils.SetUserProperty(copy->UserProperties(), PLHPROP_TAG, 1, "", true);
        utils.SaveItem(copy);
      }
      utils.SetNamedProp(item->MAPIOBJECT(), PLHPROP_LASTAUDITED, w.clock.Clock()->Now(), mapi::PT_SYSTIME);
      utils.SetUserProperty(item->UserProperties(), PLHPROP_TAG, 1, "", true);
      utils.SaveItem(item);
    }
  }

 private:
  struct Destination {
    std::shared_ptr<ol::MAPIFolder> folder;
    std::shared_ptr<ol::Item> contact;
  };
  std::shared_ptr<mapi::TVLRDOSession> m_Rdo;
  std::vector<Destination> m_Destinations;
};

void BM_StoreOperationsDirectly(benchmark::State& state) {
  DirectLogger logger;
  Measure(state, logger);
}

BENCHMARK(BM_AddinLogsItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreOperationsDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
