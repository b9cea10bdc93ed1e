// What the folderset dialogs' tests start from: Ann's mailbox and a public
// store with the folders of three foldersets (Clients, Suppliers, Partners)
// and some spare ones, the add-in's application object as far as the
// dialogs reach it by name, the working settings holding the three
// foldersets, and the modal driver and message boxes ready for scripts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "AddinStandIn.h"
#include "addin/core/ParleyholdClasses.h"
#include "addin/core/tests/UtilsFixture.h"
#include "host/com/Text.h"
#include "host/forms/FormPicture.h"
#include "host/forms/ModalDriver.h"
#include "host/outlook/Constants.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "options/FoldersetTable.h"
#include "options/Settings.h"
#include "options/frmEditFolderset.h"
#include "options/frmSharedFolders.h"
#include "support/modResourceAccess.h"
#include "testsupport/Pictures.h"

namespace options {

class FoldersetFixture : public UtilsFixture {
 protected:
  FoldersetFixture() {
    driver.Reset();
    WriteFoldersets(settings, original);
  }
  ~FoldersetFixture() override { driver.Reset(); }

  using Folder = std::shared_ptr<mapi::Folder>;
  Folder Add(const std::string& name, std::int32_t type) {
    return b.AddFolder(pub->RootFolder(), name, type);
  }

  // A folderset of these folders; the store identifiers are the public store's.
  Folderset Set(const Folder& contact, const Folder& journal, const Folder& email, std::int32_t flags) const {
    Folderset f;
    f.ContactFolderEntryID = contact->EntryID();
    f.ContactFolderStoreID = contact->StoreID();
    f.JournalFolderEntryID = journal->EntryID();
    f.JournalFolderStoreID = journal->StoreID();
    if (email) {
      f.EmailFolderEntryID = email->EntryID();
      f.EmailFolderStoreID = email->StoreID();
    }
    f.FoldersetFlags = flags;
    return f;
  }
  static void SetShared(std::string& entry, std::string& store, const Folder& folder) {
    entry = folder->EntryID();
    store = folder->StoreID();
  }

  // The client's folder picker's next answer: the folder, or a cancel.
  void Pick(const Folder& folder) { ns->QueuePickedFolder(folder ? Wrap(folder) : nullptr); }
  void PickCancel() { ns->QueuePickedFolder(nullptr); }

  // The editor, initialised as the page does it.
  std::shared_ptr<frmEditFolderset> Editor(std::int16_t index, bool edit) {
    auto f = std::make_shared<frmEditFolderset>();
    f->Initialize(addin, settings, index, edit);
    return f;
  }
  // The editor shown modally with a script playing the user; the page
  // reads Cancelled afterwards.
  std::shared_ptr<frmEditFolderset> Run(std::int16_t index, bool edit,
                                        std::function<void(frmEditFolderset&)> script) {
    auto f = Editor(index, edit);
    driver.QueueFor<frmEditFolderset>(std::move(script));
    f->Show(forms::vbModal);
    return f;
  }

  // Read-only settings: the settings key cannot be written.
  static void DenyWrite() {
    reg::Registry::Instance().Deny(reg::HKEY_CURRENT_USER, "Software\\Tarvello\\PLH", reg::kDenyWrite);
  }

  const std::vector<win::ShownMessage>& Shown() const { return win::MessageBoxes::Instance().Shown(); }
  // The one message box shown since the boxes were last reset: a picker's
  // refusal with the message.
  void ExpectRefusedWith(std::int32_t message) const {
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(message));
    EXPECT_EQ(Shown()[0].title, "Invalid Folder");
    EXPECT_EQ(Shown()[0].style, win::vbOKOnly | win::vbCritical);
  }

  // Writes a picture of the form into the tests' pictures folder for a
  // person to look at; how many colours it shows (a blank one shows one).
  static std::size_t SavePicture(forms::Form& form, const std::string& file) {
    const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
    std::filesystem::create_directories(dir);
    const auto path = (dir / file).string();
    forms::SaveFormPicture(form, path);
    return testsupport::DistinctColours(*testsupport::ReadPng(path));
  }

  forms::ModalDriver& driver = forms::ModalDriver::Instance();
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  Folder clients = Add("Clients", mapi::olContactItem);
  Folder clientsJournal = Add("Clients Journal", mapi::olJournalItem);
  Folder clientsMail = Add("Clients Mail", mapi::olMailItem);
  Folder suppliers = Add("Suppliers", mapi::olContactItem);
  Folder suppliersJournal = Add("Suppliers Journal", mapi::olJournalItem);
  Folder partners = Add("Partners", mapi::olContactItem);
  Folder partnersJournal = Add("Partners Journal", mapi::olJournalItem);
  Folder partnersPosts = Add("Partners Posts", mapi::olPostItem);
  Folder prospects = Add("Prospects", mapi::olContactItem);
  Folder prospectsJournal = Add("Prospects Journal", mapi::olJournalItem);
  Folder teamCalendar = Add("Team Calendar", mapi::olAppointmentItem);
  Folder teamJournal = Add("Team Journal", mapi::olJournalItem);
  Folder teamTasks = Add("Team Tasks", mapi::olTaskItem);

  // The three foldersets: Clients with a separate e-mail folder and a
  // shared calendar, Suppliers with a shared task list, Partners posting
  // e-mail to a post folder with a shared journal.
  const FoldersetTable original = [&] {
    FoldersetTable t{Set(clients, clientsJournal, clientsMail, 1),
                     Set(suppliers, suppliersJournal, nullptr, 2),
                     Set(partners, partnersJournal, partnersPosts, 3)};
    SetShared(t[0].SharedCalendarEntryID, t[0].SharedCalendarStoreID, teamCalendar);
    SetShared(t[1].SharedTaskListEntryID, t[1].SharedTaskListStoreID, teamTasks);
    SetShared(t[2].SharedJournalEntryID, t[2].SharedJournalStoreID, teamJournal);
    return t;
  }();
  Settings settings = (ParleyholdClasses::Register(), Settings::New());
  com::ObjectPtr addin = [&] {
    auto a = std::make_shared<testing::AddinStandIn>();
    a->ns = host->Namespace();
    a->utils = utils;
    a->mapiUtils = host->MAPIUtils();
    return a;
  }();
};

}  // namespace options
