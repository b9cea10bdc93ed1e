// What finding a contact by address costs in a tracked folder of 10,000
// contacts: filling the folder's address cache (every chunk, as the queue
// runs them), then one lookup through the cache against one through the
// client's filter, for the same addresses, side by side in one run. Last,
// what one contact changed in a tracked folder of 1,000 and of 10,000
// contacts costs while the cache follows the folder, against the same change
// in a folder nobody follows: a change should cost the same at any size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "addin/tracking/tests/FakeTrackingHost.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/ContactItem.h"
#include "testsupport/HostState.h"

namespace {

constexpr int kContacts = 10000;

// Every third contact has a second address, as an office's contacts do.
std::string Address(int i) {
  return "contact" + std::to_string(i) + "@example.com";
}
std::string SecondAddress(int i) {
  return "c" + std::to_string(i) + "@home.example.org";
}

// One mailbox for the whole run, with the tracked folders in the public folders.
struct World {
  // A contact folder of this many contacts, made on first use.
  std::shared_ptr<mapi::Folder> Folder(int contacts) {
    auto& folder = folders[contacts];
    if (!folder) {
      folder = b.AddFolder(pub->RootFolder(), "Clients " + std::to_string(contacts), mapi::olContactItem);
      for (int i = 0; i < contacts; ++i)
        b.AddContact(folder, "Contact " + std::to_string(i), Address(i), i % 3 == 0 ? SecondAddress(i) : "");
    }
    return folder;
  }
  testsupport::ScopedRegistry registry;
  testsupport::ScopedClock clock;
  testsupport::ScopedMessageLoop loop;
  testsupport::ScopedMessageBoxes boxes;
  mapi::MailboxBuilder b;
  std::shared_ptr<mapi::Session> session = b.GetSession();
  std::shared_ptr<mapi::Store> box = b.AddMailbox("Mailbox - Ann");
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::map<int, std::shared_ptr<mapi::Folder>> folders;
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
};

World& TheWorld() {
  static World world;
  return world;
}

// The folder tracked, cached or not, with a synchronous queue: the first
// fill runs to its end inside Start.
struct Tracking {
  explicit Tracking(bool cached, int contacts = kContacts) {
    auto& world = TheWorld();
    utilsHost->app = world.app;
    utilsHost->settings = std::make_shared<RegSettings>();
    utilsHost->settings->Read(false, false, false);
    utilsHost->settings->SetCacheContactFolders(cached);
    AppendFolderset(*utilsHost->settings, world.Folder(contacts));
    utils->Initialize(utilsHost);
    host->runJobsAsync = false;
  }
  ~Tracking() {
    host->KillStep();
    utils->Kill();
  }
  void Start() { host->StartTracking(); }
  TrackedContactFolder& Folderset() { return *host->trackedContacts->Folders(1); }

  std::shared_ptr<FakeUtilsHost> utilsHost = std::make_shared<FakeUtilsHost>();
  std::shared_ptr<PLHUtils> utils = std::make_shared<PLHUtils>();
  std::shared_ptr<FakeTrackingHost> host = FakeTrackingHost::Make(utils, utilsHost);
};

void BM_FillCache(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto tracking = std::make_unique<Tracking>(true);
    state.ResumeTiming();
    tracking->Start();
    state.PauseTiming();
    if (!tracking->Folderset().Ready() || tracking->Folderset().CacheCount() < kContacts)
      state.SkipWithError("the fill did not complete");
    tracking.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_FillCache)->Unit(benchmark::kMillisecond);

// Lookups of addresses spread over the folder, in the same order for both.
void BM_Lookup(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  Tracking tracking(cached);
  tracking.Start();
  auto& folderset = tracking.Folderset();
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % kContacts;
    auto found = folderset.GetContactItems(i % 2 ? Address(i) : SecondAddress(i - i % 3));
    if (!found || found->Count() != 1) state.SkipWithError("a lookup missed its contact");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached Find");
}
BENCHMARK(BM_Lookup)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One contact's second address changed and saved, contacts spread over the
// folder, each changed back on its next turn; with the folder tracked and
// its cache following it, or in a folder nobody tracks (the store's own cost).
void BM_ContactChange(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const bool following = state.range(1) != 0;
  auto& world = TheWorld();
  auto folder = world.Folder(contacts);
  std::unique_ptr<Tracking> tracking;
  if (following) {
    tracking = std::make_unique<Tracking>(true, contacts);
    tracking->Start();
    if (!tracking->Folderset().Ready()) state.SkipWithError("the fill did not complete");
  }
  std::vector<std::shared_ptr<ol::ContactItem>> items;
  for (const auto& m : folder->Messages())
    items.push_back(std::dynamic_pointer_cast<ol::ContactItem>(world.app->Wrap(m)));
  std::vector<bool> changed(items.size());
  auto address = [&](int c) {
    return changed[c] ? "moved" + std::to_string(c) + "@example.net" : SecondAddress(c);
  };
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % contacts;
    changed[i] = !changed[i];
    items[i]->SetEmail2Address(address(i));
    items[i]->Save();
  }
  if (following && tracking->Folderset().GetContactItems(address(i))->Count() != 1)
    state.SkipWithError("the cache did not follow the change");
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(following ? "cache following the folder" : "folder not tracked");
}
BENCHMARK(BM_ContactChange)
    ->ArgsProduct({{1000, 10000}, {1, 0}})
    ->ArgNames({"contacts", "following"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
