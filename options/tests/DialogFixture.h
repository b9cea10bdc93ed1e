// What the tests of the option dialogs start from: Ann's mailbox and the mail
// client over it, a clean registry, no message boxes, no modal scripts left
// over, a recording log, the add-in's classes registered, working settings read from the
// registry, and the add-in's application object as the dialogs reach it by
// name (its namespace, utilities bound to the client, and monitoring whose
// running scan a test switches on). The page that opened a dialog is a
// stand-in that notes what the dialog tells it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AddinStandIn.h"
#include "addin/core/IUtilsHost.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/ParleyholdClasses.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/ModalDriver.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/outlook/Application.h"
#include "host/outlook/NameSpace.h"
#include "host/registry/Constants.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "options/Openers.h"
#include "options/Settings.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/RecordingLogger.h"

namespace options::testing {

class UtilsHost : public IUtilsHost {
 public:
  std::shared_ptr<ol::Application> app;
  std::shared_ptr<ol::Application> OLApp() override { return app; }
  std::shared_ptr<ol::NameSpace> Namespace() override { return app->Session(); }
  std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() override { return nullptr; }
  std::shared_ptr<::RegSettings> RegSettings() override { return nullptr; }
};

class PageStandIn : public IOptionsPage {
 public:
  bool searchAll = false;
  bool stopWhenFound = false;
  int dirty = 0;
  void SetDirty() override { ++dirty; }
  bool SearchAllOnClose() const override { return searchAll; }
  void SetSearchAllOnClose(bool value) override { searchAll = value; }
  bool SearchAll_StopWhenFound() const override { return stopWhenFound; }
  void SetSearchAll_StopWhenFound(bool value) override { stopWhenFound = value; }
};

class DialogFixture : public testsupport::MailboxFixture {
 protected:
  DialogFixture() {
    forms::ModalDriver::Instance().Reset();
    host->app = client;
    addin->ns = client->Session();
    addin->utils = std::make_shared<PLHUtils>();
    addin->utils->Initialize(host);
    settings.Read(false, false);
  }
  ~DialogFixture() override {
    addin->utils->Kill();
    forms::ModalDriver::Instance().Reset();
  }

  // The settings can no longer be written where they are kept.
  static void MakeReadOnly() {
    for (reg::HKEY hive : {reg::HKEY_CURRENT_USER, reg::HKEY_LOCAL_MACHINE})
      reg::Registry::Instance().Deny(hive, "Software\\Tarvello\\PLH", reg::kDenyWrite);
  }
  static const std::vector<win::ShownMessage>& Boxes() { return win::MessageBoxes::Instance().Shown(); }

  // A monitored folder's flags: it is a default folder, named by its number;
  // the sixteen item-type bits.
  static constexpr std::int32_t kIsDefault = 1073741824;
  static constexpr std::int32_t kAllTypes = 131070;
  // A monitored folder as the settings' lists hold it: entry id, store id, flags.
  using MonitoredFolder = std::tuple<std::string, std::string, std::int32_t>;
  // The monitored-folder lists, checked to be as long as the count.
  std::vector<MonitoredFolder> MonitoredFolders() const {
    const std::int32_t count = settings.Long("MonitorFoldersCount");
    const auto e = settings.List("MonitorFolderEntryIDs"), s = settings.List("MonitorFolderStoreIDs"),
               fl = settings.List("MonitorFolderFlags");
    EXPECT_EQ(e.Count(), count);
    EXPECT_EQ(s.Count(), count);
    EXPECT_EQ(fl.Count(), count);
    std::vector<MonitoredFolder> out;
    for (std::int32_t i = 1; i <= count; ++i)
      out.emplace_back(e.Item(i).AsString(), s.Item(i).AsString(), fl.Item(i).AsLong());
    return out;
  }
  void StoreMonitoredFolders(const std::vector<MonitoredFolder>& folders) {
    for (const auto& [e, s, fl] : folders) {
      settings.List("MonitorFolderEntryIDs").Add(e);
      settings.List("MonitorFolderStoreIDs").Add(s);
      settings.List("MonitorFolderFlags").Add(fl);
    }
    settings.Let("MonitorFoldersCount", static_cast<std::int32_t>(folders.size()));
  }

  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageBoxes boxes;
  testsupport::RecordingLogger log;
  std::shared_ptr<ol::Application> client = ol::Application::Create(session);
  std::shared_ptr<UtilsHost> host = std::make_shared<UtilsHost>();
  std::shared_ptr<AddinStandIn> addin = std::make_shared<AddinStandIn>();
  Settings settings = (ParleyholdClasses::Register(), Settings::New());
  PageStandIn page;
};

}  // namespace options::testing
