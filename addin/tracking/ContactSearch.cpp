#include "addin/tracking/ContactSearch.h"

#include <vector>

#include "addin/core/RegSettings.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Error.h"
#include "host/outlook/ContactItem.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "ContactSearch";

}  // namespace

void ContactSearch::Initialize(std::shared_ptr<ITrackingHost> ParleyholdApp,
                               std::shared_ptr<::TrackedContacts> Parent, const std::string& key,
                               const com::Collection<std::string>& EmailAddresses) {
  auto self = std::dynamic_pointer_cast<ContactSearch>(shared_from_this());
  auto kill = [this] { Kill(); };
  PropagatesAfter(kModule, "Initialize", kill, [&] {
    m_AddinKillSink = com::Required(ParleyholdApp)->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_Addin = std::move(ParleyholdApp);
    m_myParent = com::Required(std::move(Parent));
    m_MyKey = key;

    // An address is searched once, under its first spelling; an empty one
    // can find nobody.
    m_PendingAddresses.Clear();
    for (const auto& entry : EmailAddresses)
      if (!entry.item.empty()) IgnoreErrors([&] { m_PendingAddresses.Add(entry.item, entry.item); });
    m_AddressCount = m_PendingAddresses.Count();

    m_ResultsByAddress = std::make_shared<com::Collection<std::shared_ptr<Contacts>>>();
    m_Groups = std::make_shared<Groups>();
    for (const auto& entry : m_PendingAddresses)
      IgnoreErrors([&] { m_ResultsByAddress->Add(std::make_shared<Contacts>(), entry.item); });

    m_myParent->AddSearch(self, m_MyKey);
    // A folderset down may hold the contacts of the addresses.
    if (m_AddressCount > 0 && m_myParent->FoldersetsDown()) FolderLost(true);

    // The foldersets as they are now: one lost while it is searched leaves
    // the owner's list, and its loss may complete this search (nothing is
    // left to wait for), which still searches the others before its caller
    // reads what it found.
    std::vector<std::shared_ptr<TrackedContactFolder>> foldersets;
    for (std::int32_t i = 1; i <= m_myParent->FolderCount(); ++i)
      foldersets.push_back(m_myParent->Folders(i));
    bool allReady = true;
    for (const auto& folderset : foldersets) {
      if (folderset->Killed()) continue;
      if (!folderset->Ready()) {
        allReady = false;
        continue;
      }
      modErrorHandling::LogMessage("Searching folder " + folderset->Name(), false);
      pSearchFolder(folderset);
      // Killed, or every address has its contact.
      if (!m_myParent || (m_Completed && m_PendingAddresses.Count() == 0)) return;
    }
    if (!allReady && m_AddressCount != 0) return;
    pComplete(false);
  });
}

void ContactSearch::pSearchFolder(const std::shared_ptr<TrackedContactFolder>& Folderset) {
  auto self = shared_from_this();
  // A folderset killed before its turn is not asked. One lost to a failure
  // has told every running search that it is incomplete as it went; one the
  // user took out of the settings holds no contacts to find any more.
  if (Folderset->Killed()) return;
  // What the others hold is found all the same. A folder that has gone is
  // given up as the lookup fails.
  auto incomplete = [&](const CachedError&) { FolderLost(!Folderset->Killed()); };
  LogsAndRecovers(kModule, "pSearchFolder", incomplete, [&] {
    const bool unique = com::Required(com::Required(m_Addin)->RegSettings())->UniqueEmailAddresses();
    for (std::int32_t i = 1; i <= m_PendingAddresses.Count();) {
      const std::string address = m_PendingAddresses.Item(i);
      auto found = Folderset->GetContactItems(address);
      const std::int32_t count = found ? found->Count() : 0;
      if (found) {
        for (const auto& entry : *found) {
          // The name is read only for the diagnostic line, and only when it is sent.
          if (modErrorHandling::SendsMessage(false)) {
            std::string name;
            IgnoreErrors([&] { name = entry.item->FullName(); });
            modErrorHandling::LogMessage("Adding result: " + name, false);
          }
          m_ResultsByAddress->Item(address)->Add(entry.item);
          modErrorHandling::LogMessage("Adding to grouped result", false);
          pAddResult(entry.item, Folderset);
        }
      }
      m_FoundCount += count;
      if (count > 0 && unique)
        m_PendingAddresses.Remove(i);
      else
        ++i;
    }
    if (unique && m_FoundCount == m_AddressCount) pComplete(false);
  });
}

void ContactSearch::pAddResult(const std::shared_ptr<ol::ContactItem>& Contact,
                               const std::shared_ptr<TrackedContactFolder>& Folderset) {
  IgnoreErrors([&] {
    const std::string& key = Folderset->key();
    if (!m_Groups->Exists(key)) {
      auto group = std::make_shared<Group>();
      group->Folderset = Folderset;
      m_Groups->Add(std::move(group), key);
    }
    auto& group = m_Groups->Item(key);
    const std::string entryId = Contact->EntryID();
    if (!group->Found.Exists(entryId)) group->Found.Add(Contact, entryId);
  });
}

void ContactSearch::pComplete(bool Aborted) {
  if (m_Completed) return;
  auto self = shared_from_this();
  m_Completed = true;
  if (m_myParent) m_myParent->RemoveSearch(m_MyKey);
  SearchComplete.Raise(Aborted);
}

void ContactSearch::Kill() {
  auto self = shared_from_this();
  if (!m_Completed && m_myParent) IgnoreErrors([&] { m_myParent->RemoveSearch(m_MyKey); });
  m_Completed = true;
  m_AddinKillSink.Reset();
  m_Addin.reset();
  m_myParent.reset();
  m_PendingAddresses.Clear();
  m_ResultsByAddress.reset();
  m_Groups.reset();
}

void ContactSearch::Addin_Kill() {
  Kill();
}

std::shared_ptr<ContactSearch::Contacts> ContactSearch::Results(const std::string& EmailAddress) const {
  if (!m_ResultsByAddress || !m_ResultsByAddress->Exists(EmailAddress)) return nullptr;
  return m_ResultsByAddress->Item(EmailAddress);
}

std::shared_ptr<ContactSearch::Contacts> ContactSearch::AllResults() const {
  auto all = std::make_shared<Contacts>();
  if (!m_ResultsByAddress) return all;
  for (const auto& address : *m_ResultsByAddress)
    for (const auto& contact : *address.item) {
      const std::string entryId = contact.item->EntryID();
      if (!all->Exists(entryId)) all->Add(contact.item, entryId);
    }
  return all;
}
