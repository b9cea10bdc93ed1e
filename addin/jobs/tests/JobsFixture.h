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
#include "support/modErrorHandling.h"

class RecordingSink : public modErrorHandling::LogSink {
 public:
  void LogError(const CachedError& e) override { errors.push_back(e); }
  void LogMessage(const std::string& text, bool warning) override { messages.emplace_back(text, warning); }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (auto& [text, warning] : messages)
      if (warning) out.push_back(text);
    return out;
  }
  std::vector<CachedError> errors;
  std::vector<std::pair<std::string, bool>> messages;
};

class JobsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<win::VirtualClock>();
    win::SetClock(clock);
    win::MessageLoop::Instance().DiscardPosted();
    win::ClearTrayIcons();
    sink = std::make_shared<RecordingSink>();
    previousSink = modErrorHandling::GetLogSink();
    modErrorHandling::SetLogSink(sink);
  }
  void TearDown() override {
    for (auto& h : hosts) h->KillStep();
    hosts.clear();
    win::MessageLoop::Instance().DiscardPosted();
    win::ClearTrayIcons();
    modErrorHandling::SetLogSink(previousSink);
    win::SetClock(nullptr);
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

  std::shared_ptr<win::VirtualClock> clock;
  std::shared_ptr<RecordingSink> sink;
  std::shared_ptr<modErrorHandling::LogSink> previousSink;
  std::vector<std::shared_ptr<FakeQueueHost>> hosts;
};
