// What the options page's tests start from: Ann's mailbox with three
// foldersets stored in her settings (Clients A with its e-mail folder,
// Clients B whose e-mail folder is gone, Clients C with none), the mail
// client over it with the add-in's application object started, the page's
// class in the class table, and the platform's state guarded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/app/ParleyholdApp.h"
#include "addin/core/ParleyholdClasses.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/JobQueue.h"
#include "host/com/Object.h"
#include "host/forms/ModalDriver.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/Constants.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/OptionsDialog.h"
#include "host/outlook/Pages.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "options/FoldersetTable.h"
#include "options/OutlookPropertiesPage.h"
#include "options/Settings.h"
#include "support/modErrorHandling.h"
#include "support/modRegistry.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScopedClass.h"

namespace options {

inline constexpr char kSettingsKey[] = "Software\\Tarvello\\PLH";

class PageFixture : public testsupport::MailboxFixture {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(ol::LoadAddinLibrary(QUILLSTAND_LIBRARY, why)) << why;
  }
  PageFixture() {
    // The logging recorder stands in for the logging settings' class; the
    // page needs the add-in's own.
    ParleyholdClasses::Register();
    client->SetVersion("11.0.0.8169");
    client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox));
    for (const char* name : {"A", "B", "C"}) {
      auto contactFolder = b.AddFolder(contacts, std::string("Clients ") + name, mapi::olContactItem);
      auto journal = b.AddFolder(box->RootFolder(), std::string("Journal ") + name, mapi::olJournalItem);
      auto email = b.AddFolder(box->RootFolder(), std::string("Mail ") + name, mapi::olMailItem);
      Folderset f;
      f.ContactFolderEntryID = contactFolder->EntryID();
      f.ContactFolderStoreID = contactFolder->StoreID();
      f.JournalFolderEntryID = journal->EntryID();
      f.JournalFolderStoreID = journal->StoreID();
      if (*name == 'A') f.EmailFolderEntryID = email->EntryID();
      if (*name == 'B') f.EmailFolderEntryID = "0000DEAD";
      if (*name != 'C') f.EmailFolderStoreID = email->StoreID();
      f.SharedTaskListEntryID = std::string("tasks ") + name;
      f.FoldersetFlags = *name - 'A' + 1;
      foldersets.push_back(f);
    }
    // Everything is logged, as the add-in reads it when it starts.
    std::int32_t err = 0;
    modRegistry::SetDWORD(modRegistry::HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Logging", "LogLevel",
                          3, err);
    Settings stored = Settings::New();
    stored.Read(false, false);
    WriteFoldersets(stored, foldersets);
    com::CallByName(stored.Object(), "Save", {false});
    app = std::make_shared<ParleyholdApp>();
    app->Initialize(client, "Parleyhold.Connect", false);
    announced = app->RegSettingsChanged.Subscribe([this](const auto&) { ++announcements; });
    // What the start said of the folderset whose e-mail folder is gone is
    // not the page's.
    boxes.Reset();
    forms::ModalDriver::Instance().Reset();
    log.errors.clear();
  }
  ~PageFixture() override {
    if (auto dialog = client->OptionsDialogShown()) dialog->SimulateCancel();
    IgnoreErrors([&] { app->Quit(true); });
    win::MessageLoop::Instance().RunUntilIdle();
  }

  // The client opens its Options dialog; the add-in's page in it.
  OutlookPropertiesPage& OpenOptions() {
    auto pages = client->ShowOptionsDialog();
    dialog = client->OptionsDialogShown();
    pageObject = std::dynamic_pointer_cast<OutlookPropertiesPageObject>(pages->Item(1));
    return pageObject->Page();
  }
  bool QueuePaused() const { return app->JobQueue()->Paused(); }
  // The foldersets the add-in works with now, and those a fresh read finds stored.
  FoldersetTable Live() const { return ReadFoldersets(Settings(app->RegSettings())); }
  static FoldersetTable Stored() {
    Settings s = Settings::New();
    s.Read(false, false);
    return ReadFoldersets(s);
  }
  static void DenySettingsWrites() {
    reg::Registry::Instance().Deny(reg::HKEY_CURRENT_USER, kSettingsKey, reg::kDenyWrite);
  }

  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageBoxes boxesGuard;
  win::MessageBoxes& boxes = win::MessageBoxes::Instance();
  testsupport::ScopedClock clock;
  testsupport::ScopedMessageLoop loop;
  testsupport::ScopedShell shell;
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  testsupport::RecordingLogger log;
  testsupport::ScopedClass pageClass{"Parleyview.OutlookPropertiesPage",
                                     [] { return std::make_shared<OutlookPropertiesPageObject>(); }};
  std::shared_ptr<ol::Application> client = ol::Application::Create(session);
  FoldersetTable foldersets;
  std::shared_ptr<ParleyholdApp> app;
  std::shared_ptr<ol::OptionsDialog> dialog;
  std::shared_ptr<OutlookPropertiesPageObject> pageObject;
  com::Subscription announced;
  int announcements = 0;
};

}  // namespace options
