// What the tests of the utilities (and of what builds on them) start from:
// Ann's mailbox with its default folders and the client's application over
// it, the settings read from a clean registry, a virtual clock, a recording
// log, no message boxes, and a utilities object bound to a stand-in of the
// application object. The utilities are killed at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/core/IUtilsHost.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "host/com/Date.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/RecordingLogger.h"

// The application object as far as the utilities use it.
class FakeUtilsHost : public IUtilsHost {
 public:
  std::shared_ptr<ol::Application> app;
  std::shared_ptr<mapi::TVLMAPIUtils> mapiUtils = std::make_shared<mapi::TVLMAPIUtils>();
  std::shared_ptr<::RegSettings> settings;

  std::shared_ptr<ol::Application> OLApp() override { return app; }
  std::shared_ptr<ol::NameSpace> Namespace() override { return app ? app->Session() : nullptr; }
  std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() override { return mapiUtils; }
  std::shared_ptr<::RegSettings> RegSettings() override { return settings; }
};

class UtilsFixture : public testsupport::MailboxFixture {
 protected:
  // Items are stamped with this time: Tuesday 5 March 2024, 3:07:09 pm.
  static com::Date Noonish() { return com::Date::FromParts(2024, 3, 5, 15, 7, 9); }

  UtilsFixture() {
    clock.Clock()->SetNow(Noonish());
    host->app = app;
    host->settings = std::make_shared<::RegSettings>();
    host->settings->Read(false, false, false);
    utils->Initialize(host);
  }
  ~UtilsFixture() override { utils->Kill(); }

  std::shared_ptr<ol::MAPIFolder> Default(std::int32_t number) { return ns->GetDefaultFolder(number); }
  std::shared_ptr<ol::MAPIFolder> Wrap(const std::shared_ptr<mapi::Folder>& f) { return app->WrapFolder(f); }
  std::shared_ptr<ol::Item> Wrap(const std::shared_ptr<mapi::Message>& m) { return app->Wrap(m); }
  // A saved item of the class in the folder.
  std::shared_ptr<ol::Item> NewItem(const std::shared_ptr<mapi::Folder>& folder,
                                    const std::string& messageClass,
                                    const std::string& subject = "Quarterly figures") {
    return Wrap(b.AddItem(folder, messageClass, subject));
  }
  std::shared_ptr<mapi::Folder> Store(std::int32_t number) { return box->DefaultFolder(number); }

  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageBoxes boxes;
  testsupport::ScopedClock clock;
  testsupport::RecordingLogger log;
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
  std::shared_ptr<ol::NameSpace> ns = app->Session();
  std::shared_ptr<FakeUtilsHost> host = std::make_shared<FakeUtilsHost>();
  std::shared_ptr<PLHUtils> utils = std::make_shared<PLHUtils>();
};
