// A search of every tracked contact folder for the contacts that carry a
// list of e-mail addresses. Every entry is taken as an exact address (a
// domain entry "*@domain" finds the contacts that carry that text). Ready
// foldersets are searched at once, the others as they become ready; the
// search completes, raising SearchComplete exactly once, when nothing is
// left to wait for, or early once every address has its contact.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/tracking/TrackedContactFolder.h"
#include "host/com/Collection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"

class ITrackingHost;
class TrackedContacts;

class ContactSearch : public com::Object {
 public:
  using Contacts = TrackedContactFolder::Contacts;
  // What one folderset gave: the folderset and its contacts, each once
  // (keyed by entry identifier) however many addresses it carries.
  struct Group {
    std::shared_ptr<TrackedContactFolder> Folderset;
    Contacts Found;
  };
  // The groups keyed by folderset key, in the order the foldersets first
  // gave a result.
  using Groups = com::Collection<std::shared_ptr<Group>>;

  ContactSearch() = default;
  ContactSearch(const ContactSearch&) = delete;
  ContactSearch& operator=(const ContactSearch&) = delete;

  std::string TypeName() const override { return "ContactSearch"; }

  // The search's key among its owner's searches.
  const std::string& MyKey() const { return m_MyKey; }
  void SetMyKey(std::string key) { m_MyKey = std::move(key); }

  // Ends the search without raising SearchComplete and lets its results
  // go. Never raises.
  void Kill();

  // The contacts found for an address, in finding order across foldersets;
  // none for an address that is not searched, or after Kill.
  std::shared_ptr<Contacts> Results(const std::string& EmailAddress) const;
  // Every contact found, once each, by address and then finding order.
  std::shared_ptr<Contacts> AllResults() const;
  // The groups themselves (not a copy); none after Kill.
  std::shared_ptr<Groups> GroupedResults() const { return m_Groups; }
  bool Completed() const { return m_Completed; }
  // Not every folderset could be searched: a lookup in one failed (the
  // error was logged, and the others were searched), one was lost to a
  // failure while the search ran, or one was down as it began. What the
  // search found may then be short of the contacts its addresses have.
  bool Incomplete() const { return m_Incomplete; }
  // Of those, one may answer later: a folderset down, a lookup that failed
  // while its folder is there, a folderset stopped by a failure that may
  // pass.
  bool IncompleteForAMoment() const { return m_IncompleteForAMoment; }

  // Raised once, when the search completes; Aborted: the add-in was
  // quitting. Never raised by Kill.
  com::Event<bool> SearchComplete;

 private:
  friend class TrackedContacts;

  // Registers with the owner and searches the ready foldersets; may
  // complete the search. An error reaches the caller after Kill has run.
  void Initialize(std::shared_ptr<ITrackingHost> ParleyholdApp, std::shared_ptr<::TrackedContacts> Parent,
                  const std::string& key, const com::Collection<std::string>& EmailAddresses);
  void pComplete(bool Aborted);
  // Searches a ready folderset for every address still pending. Never
  // raises: a lookup that fails is logged, and the search notes that it is
  // incomplete.
  void pSearchFolder(const std::shared_ptr<TrackedContactFolder>& Folderset);
  // A folderset was lost to a failure while the search ran; ForAMoment: it
  // is started again later.
  void FolderLost(bool ForAMoment) {
    m_Incomplete = true;
    m_IncompleteForAMoment = m_IncompleteForAMoment || ForAMoment;
  }
  void pAddResult(const std::shared_ptr<ol::ContactItem>& Contact,
                  const std::shared_ptr<TrackedContactFolder>& Folderset);
  void Addin_Kill();

  std::string m_MyKey;
  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_AddinKillSink;
  std::shared_ptr<::TrackedContacts> m_myParent;
  com::Collection<std::string> m_PendingAddresses;
  std::int32_t m_AddressCount = 0;
  std::shared_ptr<com::Collection<std::shared_ptr<Contacts>>> m_ResultsByAddress;
  std::int32_t m_FoundCount = 0;
  std::shared_ptr<Groups> m_Groups;
  bool m_Completed = false;
  bool m_Incomplete = false;
  bool m_IncompleteForAMoment = false;
};
