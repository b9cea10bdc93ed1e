// What every test of the job engine starts from: a virtual clock, an empty
// message loop and notification area, a recording log, and hosts that are
// killed at the end so that nothing outlives the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/jobs/JobQueue.h"
#include "addin/jobs/frmTimer.h"
#include "addin/jobs/tests/FakeQueueHost.h"
#include "addin/jobs/tests/TestJob.h"
#include "host/win/Clock.h"
#include "host/win/MessageLoop.h"
#include "host/win/TrayIcon.h"
#include "host/win/VirtualClock.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"

class JobsFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& h : hosts) h->KillStep();
    hosts.clear();
  }

  // A started host with its queue; Configure may change its settings first.
  template <class F>
  std::shared_ptr<FakeQueueHost> StartHost(bool async, F&& Configure) {
    auto host = FakeQueueHost::Make();
    host->runJobsAsync = async;
    Configure(*host);
    host->Start();
    hosts.push_back(host);
    return host;
  }
  std::shared_ptr<FakeQueueHost> StartHost(bool async) {
    return StartHost(async, [](FakeQueueHost&) {});
  }

  win::MessageLoop& Loop() { return win::MessageLoop::Instance(); }

  testsupport::ScopedClock m_Clock;
  std::shared_ptr<win::VirtualClock> clock = m_Clock.Clock();
  testsupport::ScopedMessageLoop m_Loop;
  testsupport::RecordingLogger log;
  std::vector<std::shared_ptr<FakeQueueHost>> hosts;
};
