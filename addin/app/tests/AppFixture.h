// What the tests of the application object and the connection start from:
// Ann's mailbox and the mail client over it (version 11, an explorer on the
// Inbox unless a test closes it), a clean registry, a virtual clock and
// loop, a recording log, no message boxes, the keep-alive companion and the
// command-bar manager installed, and the options page's stand-in to reach
// the application object through, as the page does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/app/ParleyholdApp.h"
#include "addin/jobs/IJob.h"
#include "addin/jobs/JobQueue.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/Pages.h"
#include "host/win/MessageLoop.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/OptionsPageStandIn.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScopedClass.h"

// A job that notes each step and abort in a journal; its step runs `step`.
class NotingJob : public IJob {
 public:
  NotingJob(std::string name, std::vector<std::string>& journal, std::function<void()> step = {})
      : m_Name(std::move(name)), m_Journal(journal), m_Step(std::move(step)) {}
  std::string TypeName() const override { return "NotingJob"; }
  void Activate() override {
    m_Journal.push_back(m_Name + " ran");
    if (m_Step) m_Step();
  }
  void Abort() override {
    m_Journal.push_back(m_Name + " aborted");
    if (m_Step) m_Step();
  }
  std::string JobDescription() override { return m_Name; }

 private:
  std::string m_Name;
  std::vector<std::string>& m_Journal;
  std::function<void()> m_Step;
};

class AppFixture : public testsupport::MailboxFixture {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(ol::LoadAddinLibrary(KEEPALIVE_LIBRARY, why)) << why;
    ASSERT_TRUE(ol::LoadAddinLibrary(QUILLSTAND_LIBRARY, why)) << why;
  }

  AppFixture() {
    client->SetVersion("11.0.0.8169");
    explorer = client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox));
  }
  ~AppFixture() override {
    // Whatever a test left running stops, so that nothing outlives it.
    if (app) IgnoreErrors([&] { app->Quit(true); });
    win::MessageLoop::Instance().RunUntilIdle();
  }

  // A started application object of our own.
  std::shared_ptr<ParleyholdApp> Start() {
    app = std::make_shared<ParleyholdApp>();
    app->Initialize(client, "Parleyhold.Connect", false);
    return app;
  }
  // The application object the add-in hands the options page (none when
  // no started add-in listens to the client).
  std::shared_ptr<ParleyholdApp> AppAsThePageSeesIt() {
    testsupport::OptionsPageStandIn page;
    client->ShowOptionsDialog();
    return page.handed.empty() ? nullptr : std::dynamic_pointer_cast<ParleyholdApp>(page.handed[0]);
  }
  std::shared_ptr<NotingJob> Job(const std::string& name, std::function<void()> step = {}) {
    return std::make_shared<NotingJob>(name, journal, std::move(step));
  }
  std::shared_ptr<ol::Item> NewMail(const std::string& subject = "Site visit") {
    return client->Wrap(b.AddItem(inbox, "IPM.Note", subject));
  }

  // How often the log holds this diagnostic or warning text.
  int Logged(const std::string& text) const {
    int n = 0;
    for (const auto& [message, warning] : log.messages) n += message == text ? 1 : 0;
    return n;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& [message, warning] : log.messages) out.push_back(message);
    return out;
  }
  // The runs the keep-alive companion has recorded in this process.
  static std::string CompanionRuns() {
    return com::CallByName(com::CreateObject("PLHKeepAlive.Runs"), "Runs").AsString();
  }

  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageBoxes boxes;
  testsupport::ScopedClock clock;
  testsupport::ScopedMessageLoop loop;
  testsupport::RecordingLogger log;
  std::shared_ptr<ol::Application> client = ol::Application::Create(session);
  std::shared_ptr<ol::Explorer> explorer;
  std::shared_ptr<ParleyholdApp> app;
  std::vector<std::string> journal;
};

inline constexpr char kQuitLine[] = "ParleyholdApp Quit method called, pQuitting = False";
