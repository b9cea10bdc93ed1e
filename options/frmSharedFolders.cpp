/*
 * Edits one folderset's three shared folders and its two routing flags in a dialog that works on
 * the editor's own variables. Each row of m_Folders ties a check box, a locked path box and a
 * Select button to a pair of the editor's ID members. Initialize copies those IDs in and shows
 * their paths. OK copies them back with the flags and asks the editor to update its buttons.
 * Nothing reaches the editor before OK, and OK stays disabled until something changes, or for good
 * when the user lacks write access.
 */
#include "options/frmSharedFolders.h"

#include "host/com/Error.h"
#include "host/outlook/Constants.h"
#include "options/CheckBoxes.h"
#include "options/FolderPicker.h"
#include "options/frmEditFolderset.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {

constexpr char kModule[] = "frmSharedFolders";
// Bits of the editor's FLAGS: each tick box below sets or clears one of them.
constexpr std::int32_t kLogRouted = 1;
constexpr std::int32_t kLeaveCopy = 2;

std::string Res(std::int32_t id) {
  return modResourceAccess::GetResString(id);
}

}  // namespace

// Each row names its resource caption, the item type its picker accepts, the message for a wrong
// kind of folder, and the editor members it reads and writes.
frmSharedFolders::frmSharedFolders()
    : m_Folders{{
          {chkSCal, txtSCal, cmdSelSCal, 2134, ol::olAppointmentItem, 2130,
           &frmEditFolderset::SharedCalEntryID, &frmEditFolderset::SharedCalStoreID},
          {chkSJourn, txtSJourn, cmdSelSJourn, 2135, ol::olJournalItem, 2108,
           &frmEditFolderset::SharedJournEntryID, &frmEditFolderset::SharedJournStoreID},
          {chkSTask, txtSTask, cmdSelSTask, 2136, ol::olTaskItem, 2131, &frmEditFolderset::SharedTaskEntryID,
           &frmEditFolderset::SharedTaskStoreID},
      }} {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(500);
  SetHeight(330);
  opsShared.Move(8, 8, 478, 55);
  lblSharedInstr.Move(48, 44, 434, 58);
  float top = 110;
  for (SharedFolder& f : m_Folders) {
    f.chk.Move(48, top + 2, 170, 17);
    f.txt.Move(222, top, 168, 21);
    f.cmdSel.Move(396, top - 1, 90, 23);
    f.txt.SetLocked(true);
    f.txt.SetBackColor(kFolderBoxBack);
    f.txt.SetEnabled(false);
    top += 30;
    // The handlers capture the array element itself, so each click acts on that row's controls and
    // IDs.
    m_Subscriptions.push_back(f.chk.Click.Subscribe([this, &f] { chkShared_Click(f); }));
    m_Subscriptions.push_back(f.cmdSel.Click.Subscribe([this, &f] { cmdSelShared_Click(f); }));
  }
  chkLog.Move(48, top + 6, 438, 17);
  chkLeaveCopy.Move(48, top + 28, 438, 17);
  cmdOk.Move(330, top + 62, 75, 23);
  cmdCancel.Move(411, top + 62, 75, 23);
  cmdOk.SetEnabled(false);
  cmdCancel.SetCancel(true);
  m_Subscriptions.push_back(chkLog.Click.Subscribe([this] { pSetDirty(); }));
  m_Subscriptions.push_back(chkLeaveCopy.Click.Subscribe([this] { pSetDirty(); }));
  m_Subscriptions.push_back(cmdOk.Click.Subscribe([this] { cmdOk_Click(); }));
  m_Subscriptions.push_back(cmdCancel.Click.Subscribe([this] { cmdCancel_Click(); }));
}

void frmSharedFolders::Form_Load() {
  IgnoreErrors([&] { SetIcon(modResourceAccess::LoadResIcon(1)); });
  IgnoreErrors([&] { opsShared.SetCaption(Res(2132)); });
  IgnoreErrors([&] { opsShared.SetPicture(modResourceAccess::LoadResIcon(2138)); });
  IgnoreErrors([&] { lblSharedInstr.SetCaption(Res(2133)); });
  for (SharedFolder& f : m_Folders) {
    IgnoreErrors([&] { f.chk.SetCaption(Res(f.Caption)); });
    IgnoreErrors([&] { f.cmdSel.SetCaption(Res(503)); });
  }
  IgnoreErrors([&] { chkLog.SetCaption(Res(2137)); });
  IgnoreErrors([&] { chkLeaveCopy.SetCaption(Res(2139)); });
  IgnoreErrors([&] { cmdOk.SetCaption(Res(500)); });
  IgnoreErrors([&] { cmdCancel.SetCaption(Res(501)); });
}

void frmSharedFolders::Initialize(const com::ObjectPtr& Parleyhold, frmEditFolderset& Parent,
                                  const std::string& ContactFoldername, bool UserHasWriteAccess) {
  Propagates(kModule, "Initialize", [&] {
    Load();
    m_Parleyhold = Parleyhold;
    m_Parent = &Parent;
    SetCaption(ContactFoldername);
    m_UserHasWriteAccess = UserHasWriteAccess;
    const FolderPicker folders(m_Parleyhold);
    for (SharedFolder& f : m_Folders) {
      // Pointers to members pick this row's pair out of the editor. A row with no stored entry ID
      // keeps an empty path and stays unticked.
      f.EntryID = Parent.*f.ParentEntryID;
      f.StoreID = Parent.*f.ParentStoreID;
      if (f.EntryID.empty()) continue;
      std::string path = Res(kFolderNotFound);
      // If the path lookup fails, the placeholder text stays, so the row still shows as ticked and
      // can be cleared.
      IgnoreErrors([&] { path = folders.PathOf(f.EntryID, f.StoreID); });
      f.txt.SetText(path);
      f.chk.SetValue(forms::vbChecked);
    }
    chkLog.SetValue(Tick((Parent.FLAGS & kLogRouted) == kLogRouted));
    chkLeaveCopy.SetValue(Tick((Parent.FLAGS & kLeaveCopy) == kLeaveCopy));
    cmdOk.SetEnabled(false);
    if (!UserHasWriteAccess) {
      // The Select buttons stay: a pick shows a folder, but OK stays off.
      for (forms::CheckBox* c : {&chkLeaveCopy, &chkLog, &chkSCal, &chkSJourn, &chkSTask})
        c->SetEnabled(false);
    }
  });
}

void frmSharedFolders::pSetDirty() {
  // Without write access nothing ever enables OK, so picks made by a read-only user never reach
  // the editor.
  cmdOk.SetEnabled(m_UserHasWriteAccess);
}

void frmSharedFolders::chkShared_Click(SharedFolder& f) {
  // Unticking keeps the folder, so ticking again shows it without a picker;
  // only OK drops it.
  IgnoreErrors([&] {
    // Ticking an empty row opens the picker at once; if nothing is picked, the tick is taken back.
    // Unticking an empty row changes nothing to save, so it leaves OK as it is.
    if (Ticked(f.chk) && f.txt.Text().empty()) {
      cmdSelShared_Click(f);
      if (f.txt.Text().empty()) f.chk.SetValue(forms::vbUnchecked);
    } else if (!f.txt.Text().empty()) {
      pSetDirty();
    }
  });
  IgnoreErrors([&] { f.txt.SetEnabled(Ticked(f.chk)); });
}

void frmSharedFolders::cmdSelShared_Click(SharedFolder& f) {
  LogsAndShows(kModule, "cmdSelShared_Click", [&] {
    // A false return from PickInto changes neither the tick nor OK.
    if (!FolderPicker(m_Parleyhold).PickInto({f.Accepted}, f.WrongKindMessage, f.EntryID, f.StoreID, f.txt))
      return;
    f.chk.SetValue(forms::vbChecked);
    pSetDirty();
  });
}

void frmSharedFolders::cmdOk_Click() {
  LogsAndShows(kModule, "cmdOk_Click", [&] {
    if (!m_Parent) com::Raise(com::errObjectNotSet);
    frmEditFolderset& parent = *m_Parent;
    for (const SharedFolder& f : m_Folders) {
      const bool ticked = Ticked(f.chk);
      // An unticked row clears both IDs in the editor. Its own EntryID and StoreID stay, so the
      // row is unchanged until the dialog unloads.
      parent.*f.ParentEntryID = ticked ? f.EntryID : std::string();
      parent.*f.ParentStoreID = ticked ? f.StoreID : std::string();
    }
    // Only the two known bits are kept; a value beyond them starts over
    // from the default.
    if (parent.FLAGS > 3) parent.FLAGS = kLeaveCopy;
    parent.FLAGS = Ticked(chkLog) ? parent.FLAGS | kLogRouted : parent.FLAGS & ~kLogRouted;
    parent.FLAGS = Ticked(chkLeaveCopy) ? parent.FLAGS | kLeaveCopy : parent.FLAGS & ~kLeaveCopy;
    parent.UpdateButtons();
    // Released before Unload, so QueryUnload finds nothing left to drop.
    DropReferences();
    Unload();
  });
}

void frmSharedFolders::cmdCancel_Click() {
  DropReferences();
  Unload();
}

void frmSharedFolders::Form_QueryUnload(std::int16_t* /*Cancel*/, std::int16_t UnloadMode) {
  // Only closing from the title bar reaches here with the references still held; the buttons drop
  // them themselves.
  if (UnloadMode == forms::vbFormControlMenu) DropReferences();
}

void frmSharedFolders::DropReferences() {
  m_Parleyhold.reset();
  m_Parent = nullptr;
}

}  // namespace options
