// A test double of the application object for folder monitoring: the job
// engine's part (FakeQueueHost), the live settings, namespace and utilities
// of a mailbox, the settings-changed event, and recording jobs in place of the
// logging job and the change job.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/tests/UtilsFixture.h"
#include "addin/jobs/IMonitoringHost.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/Monitoring.h"
#include "addin/jobs/tests/FakeQueueHost.h"
#include "host/outlook/Item.h"

// The job an item becomes: it keeps the item's subject and the folder's
// roles and, as the logging job does once it takes an item, queues itself.
class RecordingItemJob : public IJob {
 public:
  enum Kind { Process, Changed };
  RecordingItemJob(Kind kind, const ol::Item& item, bool incoming, bool outgoing)
      : kind(kind), subject(item.Subject()), incoming(incoming), outgoing(outgoing) {}

  std::string TypeName() const override { return kind == Process ? "JobProcess" : "JobChanged"; }
  void Activate() override {}
  void Abort() override {}
  std::string JobDescription() override { return subject; }

  Kind kind;
  std::string subject;
  bool incoming;
  bool outgoing;
};

class FakeMonitoringHost : public FakeQueueHost, public IMonitoringHost {
 public:
  FakeMonitoringHost(std::shared_ptr<FakeUtilsHost> utilsHost, std::shared_ptr<PLHUtils> utils)
      : m_UtilsHost(std::move(utilsHost)), m_Utils(std::move(utils)) {}

  std::shared_ptr<::RegSettings> RegSettings() override { return m_UtilsHost->settings; }
  std::shared_ptr<ol::NameSpace> Namespace() override { return m_UtilsHost->Namespace(); }
  std::shared_ptr<PLHUtils> Utils() override { return m_Utils; }
  com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() override {
    return settingsChanged;
  }

  void StartJobProcess(const std::shared_ptr<ol::Item>& Item, bool IsIncoming, bool IsOutgoing,
                       std::int32_t /*Tries*/) override {
    Record(RecordingItemJob::Process, Item, IsIncoming, IsOutgoing);
  }
  void StartJobChanged(const std::shared_ptr<ol::Item>& Item) override {
    Record(RecordingItemJob::Changed, Item, false, false);
  }

  // As the application object starts monitoring: it holds the object only
  // once Initialize has returned. Its kill step kills monitoring after the
  // Kill event, before the queue, and lets it go.
  std::shared_ptr<Monitoring> StartMonitoring() {
    auto m = std::make_shared<Monitoring>();
    m->Initialize(std::dynamic_pointer_cast<FakeMonitoringHost>(shared_from_this()));
    monitoring = m;
    m_KillMonitoring = killEvent.Subscribe([this] {
      if (auto killed = std::move(monitoring)) killed->Kill();
    });
    return m;
  }
  // As applying settings does: the new object goes live, then the event
  // carries the old one.
  void ApplySettings(std::shared_ptr<::RegSettings> New) {
    auto old = std::exchange(m_UtilsHost->settings, std::move(New));
    settingsChanged.Raise(old);
  }
  // As the application object's Shutdown: the delayed scans start first.
  void Shutdown() override {
    if (!shutdownDone && monitoring) monitoring->ScanDelayed();
    FakeQueueHost::Shutdown();
  }

  // The subjects of the items handed to logging jobs, in order.
  std::vector<std::string> Processed() const { return Subjects(RecordingItemJob::Process); }
  std::vector<std::string> ChangeJobs() const { return Subjects(RecordingItemJob::Changed); }

  std::shared_ptr<Monitoring> monitoring;
  com::Event<const std::shared_ptr<::RegSettings>&> settingsChanged;
  std::vector<std::shared_ptr<RecordingItemJob>> jobs;
  // Runs as each job is made, before it queues itself.
  std::function<void(RecordingItemJob&)> onJob;

 private:
  void Record(RecordingItemJob::Kind kind, const std::shared_ptr<ol::Item>& Item, bool in, bool out) {
    auto job = std::make_shared<RecordingItemJob>(kind, *Item, in, out);
    jobs.push_back(job);
    if (onJob) onJob(*job);
    if (queue) queue->Queue(job);
  }
  std::vector<std::string> Subjects(RecordingItemJob::Kind kind) const {
    std::vector<std::string> out;
    for (const auto& j : jobs)
      if (j->kind == kind) out.push_back(j->subject);
    return out;
  }

  std::shared_ptr<FakeUtilsHost> m_UtilsHost;
  std::shared_ptr<PLHUtils> m_Utils;
  com::Subscription m_KillMonitoring;
};
