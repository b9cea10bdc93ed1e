// What the tests of folder monitoring start from: Ann's mailbox with the
// client over it, settings from a clean registry (a processing delay of 0,
// the user's first run), the utilities, an empty message loop on the virtual
// clock, and a stand-in of the application object that is killed at the end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/core/ItemTypes.h"
#include "addin/core/tests/UtilsFixture.h"
#include "addin/jobs/MonitoredFolder.h"
#include "addin/jobs/Monitoring.h"
#include "addin/jobs/tests/FakeMonitoringHost.h"
#include "host/outlook/Constants.h"
#include "host/outlook/UserProperties.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"

class MonitoringFixture : public UtilsFixture {
 protected:
  MonitoringFixture() { Settings().SetProcessingDelay(0); }
  ~MonitoringFixture() override {
    if (m_Host) m_Host->KillStep();
  }

  ::RegSettings& Settings() { return *host->settings; }

  // Starts the queue, then monitoring, as the application object does;
  // Configure may set the double up first.
  std::shared_ptr<FakeMonitoringHost> Start(bool async = true,
                                            const std::function<void(FakeMonitoringHost&)>& Configure = {}) {
    m_Host = std::make_shared<FakeMonitoringHost>(host, utils);
    m_Host->runJobsAsync = async;
    if (Configure) Configure(*m_Host);
    m_Host->Start();
    m_Monitoring = m_Host->StartMonitoring();
    return m_Host;
  }
  // Monitoring as started, also after the kill step.
  Monitoring& Mon() { return *m_Monitoring; }

  // An item arrives in the folder, created `minutes` after noonish.
  std::shared_ptr<mapi::Message> Deliver(const std::shared_ptr<mapi::Folder>& folder,
                                         const std::string& subject, int minutes = 0,
                                         const std::string& messageClass = "IPM.Note") {
    return b.AddItem(folder, messageClass, subject, Noonish().AddSeconds(minutes * 60.0));
  }
  // Marks the item as logged, as the logging job leaves it.
  void MarkLogged(const std::shared_ptr<mapi::Message>& m) {
    auto item = Wrap(m);
    utils->SetUserProperty(item->UserProperties(), PLHPROP_LOGGED, ol::olYesNo, true);
    item->Save();
  }

  // The names of the watched folders, in the order of the monitor list.
  std::vector<std::string> Watched() {
    std::vector<std::string> out;
    for (const auto& e : *Mon().Monitors()) out.push_back(e.item->MyMAPIFolder()->Name());
    return out;
  }
  std::shared_ptr<MonitoredFolder> MonitorOf(std::int32_t defaultFolder) {
    return Mon().GetMonitorFor(Default(defaultFolder));
  }

  const std::vector<win::ShownMessage>& Shown() const { return win::MessageBoxes::Instance().Shown(); }
  bool RunQueue() { return win::MessageLoop::Instance().RunUntilIdle(); }
  void Advance(double ms) { win::MessageLoop::Instance().AdvanceBy(ms); }

  // How many diagnostic lines begin with the text.
  int Lines(const std::string& start) const {
    int n = 0;
    for (const auto& [text, warning] : log.messages)
      if (text.rfind(start, 0) == 0) ++n;
    return n;
  }

  testsupport::ScopedMessageLoop m_Loop;
  std::shared_ptr<FakeMonitoringHost> m_Host;
  std::shared_ptr<Monitoring> m_Monitoring;
};
