#include "options/frmEditFolderset.h"

#include <algorithm>
#include <memory>

#include "host/outlook/Constants.h"
#include "host/outlook/MAPIFolder.h"
#include "options/CheckBoxes.h"
#include "options/FoldersetTable.h"
#include "options/frmSharedFolders.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {

constexpr char kModule[] = "frmEditFolderset";

std::string Res(std::int32_t id) {
  return modResourceAccess::GetResString(id);
}

}  // namespace

frmEditFolderset::frmEditFolderset() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(446);
  SetHeight(406);
  opsContacts.Move(8, 8, 424, 55);
  lblHelpContact.Move(48, 44, 380, 58);
  txtContact.Move(48, 106, 281, 21);
  cmdSelContact.Move(337, 105, 90, 23);
  opsAssoc.Move(8, 140, 424, 55);
  lblHelpAssoc.Move(48, 176, 380, 44);
  lblPublicJourn.Move(48, 224, 200, 17);
  txtJourn.Move(48, 242, 281, 21);
  cmdSelJourn.Move(337, 241, 90, 23);
  chkEmail.Move(48, 272, 200, 17);
  txtEmail.Move(48, 292, 281, 21);
  cmdSelEmail.Move(337, 291, 90, 23);
  cmdShared.Move(48, 336, 120, 23);
  cmdOk.Move(272, 336, 75, 23);
  cmdCancel.Move(352, 336, 75, 23);
  for (forms::TextBox* box : {&txtContact, &txtJourn, &txtEmail}) {
    box->SetLocked(true);
    box->SetBackColor(kFolderBoxBack);
  }
  txtEmail.SetEnabled(false);
  cmdShared.SetEnabled(false);
  cmdOk.SetEnabled(false);
  cmdCancel.SetCancel(true);

  m_Subscriptions.push_back(cmdSelContact.Click.Subscribe([this] { cmdSelContact_Click(); }));
  m_Subscriptions.push_back(cmdSelJourn.Click.Subscribe([this] { cmdSelJourn_Click(); }));
  m_Subscriptions.push_back(cmdSelEmail.Click.Subscribe([this] { cmdSelEmail_Click(); }));
  m_Subscriptions.push_back(chkEmail.Click.Subscribe([this] { chkEmail_Click(); }));
  m_Subscriptions.push_back(cmdShared.Click.Subscribe([this] { cmdShared_Click(); }));
  m_Subscriptions.push_back(cmdOk.Click.Subscribe([this] { cmdOk_Click(); }));
  m_Subscriptions.push_back(cmdCancel.Click.Subscribe([this] { cmdCancel_Click(); }));
}

void frmEditFolderset::Form_Load() {
  // Each text and picture on its own: one the resources lack is skipped.
  IgnoreErrors([&] { SetCaption(Res(2100)); });
  IgnoreErrors([&] { SetIcon(modResourceAccess::LoadResIcon(1)); });
  IgnoreErrors([&] { opsContacts.SetCaption(Res(2101)); });
  // The contacts header has no icon of its own (2111 is not among the
  // resources); it keeps the contact-folder picture it is laid out with.
  IgnoreErrors([&] { opsContacts.SetPicture(modResourceAccess::LoadResIcon(2008)); });
  IgnoreErrors("frmEditFolderset.Form_Load",
               [&] { opsContacts.SetPicture(modResourceAccess::LoadResIcon(2111)); });
  IgnoreErrors([&] { lblHelpContact.SetCaption(Res(2102)); });
  IgnoreErrors([&] { cmdSelContact.SetCaption(Res(503)); });
  IgnoreErrors([&] { opsAssoc.SetCaption(Res(2103)); });
  IgnoreErrors([&] { opsAssoc.SetPicture(modResourceAccess::LoadResIcon(2112)); });
  IgnoreErrors([&] { lblHelpAssoc.SetCaption(Res(2104)); });
  IgnoreErrors([&] { lblPublicJourn.SetCaption(Res(2105)); });
  IgnoreErrors([&] { cmdSelJourn.SetCaption(Res(503)); });
  IgnoreErrors([&] { chkEmail.SetCaption(Res(2106)); });
  IgnoreErrors([&] { cmdSelEmail.SetCaption(Res(503)); });
  IgnoreErrors([&] { cmdShared.SetCaption(Res(2113)); });
  IgnoreErrors([&] { cmdOk.SetCaption(Res(500)); });
  IgnoreErrors([&] { cmdCancel.SetCaption(Res(501)); });
}

void frmEditFolderset::Initialize(const com::ObjectPtr& Parleyhold, const Settings& theRegSettings,
                                  std::int16_t theRegIndex, bool theModeEdit) {
  Propagates(kModule, "Initialize", [&] {
    Load();
    m_Parleyhold = Parleyhold;
    m_RegSettings = theRegSettings;
    m_theRegIndex = theRegIndex;
    m_theModeEdit = theModeEdit;
    if (theModeEdit) {
      // Whatever can be shown is: a folder that no longer opens leaves its
      // box empty and the folders invalid until another is picked.
      const FolderPicker folders(m_Parleyhold);
      IgnoreErrors([&] {
        const Folderset f = ReadFoldersets(m_RegSettings).at(static_cast<std::size_t>(theRegIndex - 1));
        m_Folderset = f;
        SharedCalEntryID = f.SharedCalendarEntryID;
        SharedCalStoreID = f.SharedCalendarStoreID;
        SharedJournEntryID = f.SharedJournalEntryID;
        SharedJournStoreID = f.SharedJournalStoreID;
        SharedTaskEntryID = f.SharedTaskListEntryID;
        SharedTaskStoreID = f.SharedTaskListStoreID;
        FLAGS = f.FoldersetFlags;
      });
      IgnoreErrors([&] {
        txtContact.SetText(
            folders.PathOf(m_Folderset.ContactFolderEntryID, m_Folderset.ContactFolderStoreID));
      });
      IgnoreErrors([&] {
        txtJourn.SetText(folders.PathOf(m_Folderset.JournalFolderEntryID, m_Folderset.JournalFolderStoreID));
      });
      if (m_Folderset.EmailFolderEntryID.empty()) {
        chkEmail.SetValue(forms::vbUnchecked);
        txtEmail.SetEnabled(false);
      } else {
        // A separate e-mail folder that no longer opens leaves the box
        // ticked over an empty path, which opens the e-mail picker at once.
        IgnoreErrors([&] {
          txtEmail.SetText(folders.PathOf(m_Folderset.EmailFolderEntryID, m_Folderset.EmailFolderStoreID));
        });
        chkEmail.SetValue(forms::vbChecked);
        txtEmail.SetEnabled(true);
      }
    } else {
      FLAGS = 2;  // leave a personal copy; routed items are not logged
    }
    UpdateButtons();
    cmdOk.SetEnabled(false);
    if (!HasWriteAccess()) {
      // Read-only: everything shows, nothing can be chosen or saved; the
      // shared folders can still be looked at.
      for (forms::Control* c : std::initializer_list<forms::Control*>{&cmdSelContact, &cmdSelEmail,
                                                                      &cmdSelJourn, &chkEmail, &cmdOk})
        c->SetEnabled(false);
    }
  });
}

void frmEditFolderset::UpdateButtons() {
  cmdOk.SetEnabled(pFoldersValid() && HasWriteAccess());
  cmdShared.SetEnabled(!m_Folderset.ContactFolderEntryID.empty());
}

bool frmEditFolderset::pFoldersValid() const {
  // A folder that cannot be opened (not picked yet, say) is the "no".
  return IgnoreErrors("frmEditFolderset.pFoldersValid", [&] {
    const FolderPicker folders(m_Parleyhold);
    folders.Open(m_Folderset.ContactFolderEntryID, m_Folderset.ContactFolderStoreID);
    folders.Open(m_Folderset.JournalFolderEntryID, m_Folderset.JournalFolderStoreID);
    if (chkEmail.Value() != forms::vbUnchecked)
      folders.Open(m_Folderset.EmailFolderEntryID, m_Folderset.EmailFolderStoreID);
  });
}

bool frmEditFolderset::pContactFolderInUse(const std::string& EntryID, const std::string& StoreID) const {
  const com::Variant mapiUtils = com::CallByName(m_Parleyhold, "MAPIUtils");
  const com::Variant index =
      com::CallByName(m_RegSettings.Object(), "utilFindFoldersetIndex", {EntryID, StoreID, mapiUtils});
  return !index.IsEmpty() && index.AsLong() != 0;
}

void frmEditFolderset::cmdSelContact_Click() {
  LogsAndShows(kModule, "cmdSelContact_Click", [&] {
    // Every folderset counts, this one included: its own contact folder is
    // kept by cancelling the picker.
    const auto inUse = [&](const std::string& EntryID, const std::string& StoreID) {
      return pContactFolderInUse(EntryID, StoreID) ? 2114 : 0;
    };
    if (FolderPicker(m_Parleyhold)
            .PickInto({ol::olContactItem}, 2107, m_Folderset.ContactFolderEntryID,
                      m_Folderset.ContactFolderStoreID, txtContact, inUse))
      UpdateButtons();
  });
}

void frmEditFolderset::cmdSelJourn_Click() {
  LogsAndShows(kModule, "cmdSelJourn_Click", [&] {
    if (FolderPicker(m_Parleyhold)
            .PickInto({ol::olJournalItem}, 2108, m_Folderset.JournalFolderEntryID,
                      m_Folderset.JournalFolderStoreID, txtJourn))
      UpdateButtons();
  });
}

void frmEditFolderset::cmdSelEmail_Click() {
  LogsAndShows(kModule, "cmdSelEmail_Click", [&] {
    if (!FolderPicker(m_Parleyhold)
             .PickInto({ol::olMailItem, ol::olPostItem}, 2109, m_Folderset.EmailFolderEntryID,
                       m_Folderset.EmailFolderStoreID, txtEmail))
      return;
    chkEmail.SetValue(forms::vbChecked);
    UpdateButtons();
  });
}

void frmEditFolderset::chkEmail_Click() {
  // Unticking keeps the e-mail folder, so ticking again shows it without a
  // picker; only OK drops it.
  IgnoreErrors([&] {
    if (Ticked(chkEmail) && txtEmail.Text().empty()) {
      cmdSelEmail_Click();
      if (txtEmail.Text().empty()) chkEmail.SetValue(forms::vbUnchecked);
    }
  });
  if (txtEmail.Text().empty()) return;
  IgnoreErrors([&] { txtEmail.SetEnabled(Ticked(chkEmail)); });
  IgnoreErrors([&] { UpdateButtons(); });
}

void frmEditFolderset::cmdShared_Click() {
  LogsAndShows(kModule, "cmdShared_Click", [&] {
    // A contact folder that no longer opens still lets its shared folders be
    // seen and cleared.
    std::string name = Res(kFolderNotFound);
    IgnoreErrors([&] {
      name = FolderPicker(m_Parleyhold)
                 .Open(m_Folderset.ContactFolderEntryID, m_Folderset.ContactFolderStoreID)
                 ->Name();
    });
    auto shared = std::make_shared<frmSharedFolders>();
    shared->Initialize(m_Parleyhold, *this, name, HasWriteAccess());
    shared->Show(forms::vbModal, this);
  });
}

void frmEditFolderset::cmdOk_Click() {
  LogsAndShows(kModule, "cmdOk_Click", [&] {
    Folderset f = m_Folderset;
    if (!Ticked(chkEmail)) {
      f.EmailFolderEntryID.clear();
      f.EmailFolderStoreID.clear();
    }
    f.SharedCalendarEntryID = SharedCalEntryID;
    f.SharedCalendarStoreID = SharedCalStoreID;
    f.SharedJournalEntryID = SharedJournEntryID;
    f.SharedJournalStoreID = SharedJournStoreID;
    f.SharedTaskListEntryID = SharedTaskEntryID;
    f.SharedTaskListStoreID = SharedTaskStoreID;
    f.FoldersetFlags = FLAGS;

    // The whole table is read, changed and written back in one go: lists
    // out of step are refused with an error and nothing is written, and the
    // dialog stays open.
    FoldersetTable table = ReadFoldersets(m_RegSettings);
    const auto at = static_cast<std::size_t>(
        std::clamp<std::int32_t>(m_theRegIndex - 1, 0, static_cast<std::int32_t>(table.size())));
    if (m_theModeEdit && at < table.size())
      table[at] = f;
    else
      table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), f);
    WriteFoldersets(m_RegSettings, table);
    Close(false);
  });
}

void frmEditFolderset::cmdCancel_Click() {
  Close(true);
}

void frmEditFolderset::Form_QueryUnload(std::int16_t* /*Cancel*/, std::int16_t UnloadMode) {
  if (UnloadMode == forms::vbFormControlMenu && m_RegSettings) cmdCancel_Click();
}

void frmEditFolderset::Close(bool Cancelled) {
  IgnoreErrors([&] { Hide(); });
  m_Cancelled = Cancelled;
  m_Parleyhold.reset();
  m_RegSettings = Settings();
}

}  // namespace options
