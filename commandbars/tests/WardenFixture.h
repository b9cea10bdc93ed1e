// A mailbox with the client's application over it, a manager on it with a
// sink that records its events, and the helpers the manager's tests share.
// The host's saved command-bar layout and its faults start and end empty.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commandbars/DeckWarden.h"
#include "host/com/Connection.h"
#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBars.h"
#include "host/office/Faults.h"
#include "host/office/SavedLayout.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "support/modErrorHandling.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/WindowBars.h"

using testsupport::BarCount;
using testsupport::BarsOf;
using testsupport::Button;
using testsupport::Instances;

// A client's sink: records each event as "Name Tag" (or "Name BarName"), and
// may answer through the arguments.
class EventLog : public com::Object {
 public:
  std::vector<std::string> calls;
  std::function<void(std::string_view event, com::Args& args)> onEvent;

  com::Variant Invoke(std::string_view name, com::Args& args) override {
    std::string line(name);
    if (!args.empty() && args[0].IsObject()) {
      auto o = args[0].AsObject();
      if (auto c = std::dynamic_pointer_cast<office::CommandBarControl>(o)) line += " " + c->Tag();
      if (auto b = std::dynamic_pointer_cast<office::CommandBar>(o)) line += " " + b->Name();
    }
    calls.push_back(line);
    if (onEvent) onEvent(name, args);
    return {};
  }
  std::size_t Count(std::string_view line) const {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), line));
  }
};

// The number and description of the error that a call raises; 0 and "" when none.
inline std::pair<std::int32_t, std::string> ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::Error& e) {
    return {e.Number(), e.Description()};
  }
  return {0, {}};
}

class WardenFixture : public testsupport::MailboxFixture {
 protected:
  ~WardenFixture() override {
    IgnoreErrors([&] { dw->Kill(); });
  }

  testsupport::ScopedReset m_Layout{[] { office::SavedLayout::Instance().Reset(); }};
  testsupport::ScopedReset m_Faults{[] { office::Faults::Instance().Clear(); }};
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
  std::shared_ptr<ol::NameSpace> ns = app->Session();
  std::shared_ptr<DeckWarden> dw = DeckWarden::Create();
  std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
  com::Subscription sink = com::Advise(dw, events);

  std::shared_ptr<ol::MAPIFolder> Default(std::int32_t number) { return ns->GetDefaultFolder(number); }
  std::shared_ptr<mapi::Folder> Store(std::int32_t number) { return box->DefaultFolder(number); }
  mapi::FaultInjector& StoreFaults() { return session->Faults(); }

  // An explorer on the default folder, shown and active.
  std::shared_ptr<ol::Explorer> Explorer(std::int32_t folder = ol::olFolderInbox) {
    return app->OpenExplorer(Default(folder));
  }
  // A shown inspector on a stored item of the class.
  std::shared_ptr<ol::Inspector> Inspector(const std::string& messageClass = "IPM.Note",
                                           std::int32_t folder = ol::olFolderInbox) {
    auto item = ns->GetItemFromID(b.AddItem(Store(folder), messageClass, "subject")->EntryID());
    item->Display();
    return item->GetInspector();
  }

  // The client's usual declaration: a bar and buttons on it, for explorers.
  void DeclareBarWithButtons(const std::vector<std::string>& tags, std::int32_t windowClass = dwkExplorer) {
    dw->SpecifyBar("PLH", windowClass);
    for (const auto& t : tags) dw->SpecifyControl(t, office::ControlButton, windowClass, "PLH");
  }
};
