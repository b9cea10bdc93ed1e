// What the tests of the add-in's command bar start from: the tracking
// tests' mailbox, settings and tracked contacts, the command-bar manager's
// library installed as a client finds it, a double of the application
// object that also offers what the command bar uses, and helpers that start
// the command bar, switch its buttons and click them as the user does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin/core/RegSettings.h"
#include "addin/toolbars/IToolbarsHost.h"
#include "addin/toolbars/Toolbars.h"
#include "addin/tracking/tests/TrackingFixture.h"
#include "host/office/Faults.h"
#include "host/office/SavedLayout.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/word/Application.h"
#include "testsupport/HostState.h"
#include "testsupport/WindowBars.h"

using testsupport::BarCount;
using testsupport::BarsOf;
using testsupport::Button;
using testsupport::Instances;

// The tracking double, with the client's application and the command bar,
// which its kill step kills before the tracked contacts, as the application
// object does.
class FakeToolbarsHost : public FakeTrackingHost, public IToolbarsHost {
 public:
  std::shared_ptr<::Toolbars> toolbars;

  std::shared_ptr<ol::Application> OLApp() override { return utilsHost->app; }
  std::shared_ptr<PLHUtils> Utils() override { return FakeTrackingHost::Utils(); }
  std::shared_ptr<::RegSettings> RegSettings() override { return FakeTrackingHost::RegSettings(); }
  std::shared_ptr<::TrackedContacts> TrackedContacts() override {
    return FakeTrackingHost::TrackedContacts();
  }
  std::shared_ptr<mapi::TVLRDOSession> RDOSession() override { return FakeTrackingHost::RDOSession(); }
  com::Event<>& KillEvent() override { return FakeTrackingHost::KillEvent(); }
  com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() override {
    return FakeTrackingHost::RegSettingsChangedEvent();
  }

 protected:
  void KillParts() override {
    if (toolbars) toolbars->Kill();
    toolbars.reset();
    FakeTrackingHost::KillParts();
  }
};

class ToolbarsFixture : public TrackingFixture {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(ol::LoadAddinLibrary(QUILLSTAND_LIBRARY, why)) << why;
  }

  ToolbarsFixture() {
    UseNewHost();
    session->SetCurrentUser({"Ann Baker", "ann@acme.example", ""});
    AddFolderset(clients, Assoc{.journal = clientsJournal});
    AddFolderset(prospects);
    auto contact = AsContact(ruth);
    contact->SetBusinessAddress("4 Mill Lane");
    contact->SetCompanies("Ames Ltd");
    contact->SetCategories("Key customers");
    contact->Save();
  }

  // The add-in stops, and a double for its next start is made, as the
  // client's next session would.
  void NextSession() {
    addin->KillStep();
    utils->Initialize(host);
    UseNewHost();
  }
  void UseNewHost() {
    host_ = std::make_shared<FakeToolbarsHost>();
    host_->utils = utils;
    host_->utilsHost = host;
    addin = host_;
  }

  // Starts tracking and the command bar, the buttons on or off.
  void StartToolbars(bool buttonsOn = false) {
    Configure([&](RegSettings& s) { s.SetShowPLH2Buttons(buttonsOn); });
    Start();
    RunJobs();
    host_->toolbars = std::make_shared<Toolbars>();
    host_->toolbars->Initialize(host_, "Parleyhold.Connect");
  }
  // The user switches the buttons on or off on the options page.
  void SwitchButtons(bool on) {
    ChangeSettings([&](RegSettings& s) { s.SetShowPLH2Buttons(on); });
  }
  // The command bar as the user sees it, with its buttons, in every window.
  void StartWithButtons() {
    StartToolbars();
    SwitchButtons(true);
  }

  std::shared_ptr<ol::Explorer> ExplorerOn(const std::shared_ptr<mapi::Folder>& folder) {
    return app->OpenExplorer(Wrap(folder));
  }
  // The user selects the items and comes back to the window.
  void Select(const std::shared_ptr<ol::Explorer>& explorer,
              const std::vector<std::shared_ptr<mapi::Message>>& items) {
    std::vector<std::shared_ptr<ol::Item>> selection;
    for (const auto& m : items) selection.push_back(Wrap(m));
    explorer->SetSelection(selection);
    explorer->Display();
  }
  std::shared_ptr<ol::Inspector> InspectorOf(const std::shared_ptr<mapi::Message>& item) {
    auto wrapped = Wrap(item);
    wrapped->Display();
    return wrapped->GetInspector();
  }
  static bool BarShown(const com::ObjectPtr& window) {
    return BarCount(window, "PLH") == 1 && BarsOf(window)->Item("PLH")->Visible();
  }
  // Clicks the window's one button with the tag.
  static void Click(const com::ObjectPtr& window, const std::string& tag) {
    auto button = Button(window, tag);
    ASSERT_TRUE(button) << tag;
    button->Execute();
  }

  testsupport::ScopedReset m_Layout{[] { office::SavedLayout::Instance().Reset(); }};
  testsupport::ScopedReset m_Faults{[] { office::Faults::Instance().Clear(); }};
  testsupport::ScopedReset m_Word{&word::Application::QuitAll};
  std::shared_ptr<FakeToolbarsHost> host_;
  std::shared_ptr<mapi::Folder> prospects = b.AddFolder(pub->RootFolder(), "Prospects", mapi::olContactItem);
  std::shared_ptr<mapi::Message> ruth = Contact("Ruth Ames", "ruth@ames.example");
  std::shared_ptr<mapi::Message> sam = Contact("Sam Okafor", "sam@okafor.example");
  // A contact of the user's own, in no folderset.
  std::shared_ptr<mapi::Message> olga = b.AddContact(contacts, "Olga Berg", "olga@berg.example");
};
