// What logging costs: 1,000 mails from a contact whom two foldersets track,
// each filed into the two foldersets' e-mail folders by its logging job,
// against the same store operations made directly (the source tagged and
// saved, two library copies with their fields, tags, links and saves, the
// source's links, lists and marks), side by side in one run. The add-in's
// part is what it costs beyond the store: screening, the search, the jobs
// and the queue, and its log lines.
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

// One mailbox for the whole run: two foldersets that both know Carol, each
// with its e-mail folder, and a utilities object over the client.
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

World& TheWorld() {
  static World world;
  return world;
}

// Each item goes to a logging job, as monitoring hands it over; the queue
// is synchronous, so the job's whole road runs inside Initialize.
void BM_AddinLogsItems(benchmark::State& state) {
  auto& w = TheWorld();
  auto addin = FakeTrackingHost::Make(w.utils, w.host);
  addin->runJobsAsync = false;
  addin->StartTracking();
  for (auto _ : state) {
    state.PauseTiming();
    auto items = w.Arrivals(kItems);
    state.ResumeTiming();
    for (const auto& item : items) {
      auto job = std::make_shared<JobProcess>();
      job->Initialize(addin, item, true, false);
    }
  }
  if (w.clientsMail->Messages().size() != w.suppliersMail->Messages().size())
    state.SkipWithError("the two folders got different copies");
  state.SetItemsProcessed(state.iterations() * kItems);
  addin->KillStep();
}

// The same changes of the store, made directly through the same views.
void BM_StoreOperationsDirectly(benchmark::State& state) {
  auto& w = TheWorld();
  auto& utils = *w.utils;
  auto rdo = std::make_shared<mapi::TVLRDOSession>();
  rdo->SetMAPIOBJECT(w.app->Session()->MAPIOBJECT());
  auto mapiUtils = w.host->mapiUtils;
  auto carol = w.app->Wrap(w.clients->Messages().front());
  auto ns = w.app->Session();
  std::vector<std::shared_ptr<ol::MAPIFolder>> folders = {w.app->WrapFolder(w.clientsMail),
                                                          w.app->WrapFolder(w.suppliersMail)};
  for (auto _ : state) {
    state.PauseTiming();
    auto items = w.Arrivals(kItems);
    state.ResumeTiming();
    for (const auto& item : items) {
      utils.SetUserProperty(item->UserProperties(), PLHPROP_TAG, 1, PLHTAG_PROCESSING, true);
      utils.SaveItem(item);
      std::vector<std::shared_ptr<ol::Item>> copies;
      for (const auto& folder : folders) {
        auto created = rdo->GetFolderFromID(folder->EntryID(), folder->StoreID())->Items()->Add(0);
        rdo->GetItemFor(item)->CopyTo(created);
        for (std::int32_t tag : {mapi::PR_CLIENT_SUBMIT_TIME, mapi::PR_MESSAGE_DELIVERY_TIME})
          mapiUtils->SetProp(created->MAPIOBJECT(), tag, mapiUtils->GetProp(item->MAPIOBJECT(), tag));
        created->SetSent(true);
        utils.SaveRDOItem(created);
        auto copy = ns->GetItemFromID(created->EntryID(), folder->StoreID());
        copy->Links()->Add(carol);
        utils.SaveItem(copy);
        copies.push_back(copy);
      }
      item->Links()->Add(carol);
      mapi::StringList entries, stores;
      for (const auto& copy : copies) {
        entries.push_back(copy->EntryID());
        stores.push_back(copy->Parent()->StoreID());
      }
      utils.SetNamedProp(item->MAPIOBJECT(), PLHPROP_LOGGED_ENTRYIDS, entries, mapi::PT_MV_STRING8);
      utils.SetNamedProp(item->MAPIOBJECT(), PLHPROP_LOGGED_STOREIDS, stores, mapi::PT_MV_STRING8, true,
                         PLHPROP_GUID, true);
      utils.SetUserProperty(item->UserProperties(), PLHPROP_LOGGED, 6, true);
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
  state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_AddinLogsItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreOperationsDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
