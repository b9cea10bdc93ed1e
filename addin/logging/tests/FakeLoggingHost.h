// A test double of the application object for item logging on watched
// folders: contact tracking's double with folder monitoring, whose new items
// go to real logging jobs and changed items to real change jobs, as the
// application object hands them over.
#pragma once

#include <memory>
#include <utility>

#include "addin/jobs/IMonitoringHost.h"
#include "addin/jobs/Monitoring.h"
#include "addin/logging/JobChanged.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/tests/FakeTrackingHost.h"

class FakeLoggingHost : public FakeTrackingHost, public IMonitoringHost {
 public:
  static std::shared_ptr<FakeLoggingHost> Make(std::shared_ptr<PLHUtils> Utils,
                                               std::shared_ptr<FakeUtilsHost> UtilsHost) {
    auto host = std::make_shared<FakeLoggingHost>();
    host->utils = std::move(Utils);
    host->utilsHost = std::move(UtilsHost);
    return host;
  }

  // Start-up as far as logging goes: the queue, the tracked contacts, then
  // monitoring, which scans the Inbox unless it is the user's first run.
  void StartWatching() {
    StartTracking();
    auto m = std::make_shared<Monitoring>();
    m->Initialize(std::dynamic_pointer_cast<FakeLoggingHost>(shared_from_this()));
    monitoring = m;
  }

  std::shared_ptr<::RegSettings> RegSettings() override { return FakeTrackingHost::RegSettings(); }
  std::shared_ptr<ol::NameSpace> Namespace() override { return FakeTrackingHost::Namespace(); }
  std::shared_ptr<PLHUtils> Utils() override { return FakeTrackingHost::Utils(); }
  com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() override {
    return FakeTrackingHost::RegSettingsChangedEvent();
  }
  void StartJobProcess(const std::shared_ptr<ol::Item>& Item, bool IsIncoming, bool IsOutgoing,
                       std::int32_t Tries) override {
    auto job = std::make_shared<JobProcess>();
    job->Initialize(std::dynamic_pointer_cast<FakeLoggingHost>(shared_from_this()), Item, IsIncoming,
                    IsOutgoing, Tries);
  }
  // As the application object: monitoring takes the list up again.
  void TryAgainLater(const std::string& EntryID, const std::string& StoreID) override {
    if (monitoring) monitoring->TryItemAgainLater(EntryID, StoreID);
    FakeTrackingHost::TryAgainLater(EntryID, StoreID);
  }
  void StartJobChanged(const std::shared_ptr<ol::Item>& Item) override {
    std::make_shared<JobChanged>()->Initialize(std::dynamic_pointer_cast<FakeLoggingHost>(shared_from_this()),
                                               Item);
  }

  std::shared_ptr<Monitoring> monitoring;

 protected:
  // As the application object's kill step: monitoring goes first.
  void KillParts() override {
    if (auto m = std::move(monitoring)) m->Kill();
    FakeTrackingHost::KillParts();
  }
};
