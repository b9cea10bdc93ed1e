// One folderset at run time: a tracked contact folder with the folders its
// contacts' items are filed into (journal, e-mail, shared calendar, journal
// and task list) and the folderset's flags. It finds the contacts that carry
// an e-mail address, through the client's item filter or through an address
// cache that it fills in the background, one chunk of rows per step, as a
// job of the queue, and then keeps in step with the folder's item events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "addin/jobs/IJob.h"
#include "host/com/Collection.h"
#include "host/com/Date.h"
#include "host/com/Event.h"

class ITrackingHost;
class TrackedContacts;
namespace ol {
class ContactItem;
class Item;
class Items;
class MAPIFolder;
}  // namespace ol
namespace mapi {
class TVLContactItem;
class TVLMAPITable;
}  // namespace mapi

class TrackedContactFolder : public IJob {
 public:
  using Contacts = com::Collection<std::shared_ptr<ol::ContactItem>>;

  // Flag bits of FLAGS; other bits are carried and mean nothing here.
  static constexpr std::int32_t Flag_LogRoutedItemsBit = 1;
  static constexpr std::int32_t Flag_LeavePersonalCopyBit = 2;

  TrackedContactFolder() = default;
  TrackedContactFolder(const TrackedContactFolder&) = delete;
  TrackedContactFolder& operator=(const TrackedContactFolder&) = delete;

  std::string TypeName() const override { return "TrackedContactFolder"; }

  // Opens the folderset at RegIndex (from 1) of the settings' lists,
  // registers it with its owner and, with caching on, starts the first
  // fill. A blank contact-folder identifier raises error 5 "EntryID or
  // StoreID parameter is blank", unlogged; any other failure is logged, the
  // folderset is killed, and the result is false (FailedForGood tells
  // whether a folder had gone).
  bool Initialize(std::shared_ptr<ITrackingHost> ParleyholdApp, std::shared_ptr<::TrackedContacts> Parent,
                  const std::string& key, std::int32_t RegIndex);
  // Ends the folderset and tells its owner; may be called again. Never raises.
  void Kill();

  // Uncached, or its cache complete: searches may ask it.
  bool Ready() const { return !m_AddressCache || m_CacheComplete; }
  bool Killed() const { return !m_Addin; }
  // A cache exists, complete or still filling.
  bool Cached() const { return m_AddressCache.has_value(); }
  std::int32_t CacheCount() const;
  // Rows still to read in a first fill; 0 otherwise. An error is logged and
  // reaches the caller; the fill is given up as after a failed step.
  std::int32_t CacheLeftToFill();
  // Initialize failed because a folder of the folderset has gone (deleted,
  // not found), rather than for a failure that may pass.
  bool FailedForGood() const { return m_FailedForGood; }

  // The contacts of the folder that carry the address and pass the contact
  // filter; no collection at all while a first fill runs. An empty address
  // finds nobody. A refused address access gives an empty collection; other
  // errors reach the caller, after a folder that has gone (deleted, not
  // found) is given up.
  std::shared_ptr<Contacts> GetContactItems(const std::string& EmailAddress);
  // Starts a fill of the cache. Errors reach the caller.
  void RefreshCache();
  // Applies the live settings after a change: caching on or off, following
  // the folder's changes, and the associated folders and flags from this
  // folderset's position in the new lists. A failure gives the folder up
  // when it has gone; after another, the folderset is started again later.
  void UpdateSettingsFromReg();

  // The contact folder's identifiers, read from the folder each time.
  std::string EntryID() const;
  std::string StoreID() const;
  const std::string& key() const { return m_key; }
  std::shared_ptr<ol::MAPIFolder> JournalFolder() const { return m_JournalFolder; }
  std::shared_ptr<ol::MAPIFolder> EmailFolder() const { return m_EmailFolder; }
  std::shared_ptr<ol::MAPIFolder> SharedCalendar() const { return m_SharedCalendar; }
  std::shared_ptr<ol::MAPIFolder> SharedJournal() const { return m_SharedJournal; }
  std::shared_ptr<ol::MAPIFolder> SharedTaskList() const { return m_SharedTaskList; }
  // The folder's current name; the name read at start when it cannot be read.
  std::string Name();
  std::int32_t FLAGS() const { return m_FLAGS; }
  bool Flag_LogRoutedItems() const { return (m_FLAGS & Flag_LogRoutedItemsBit) != 0; }
  bool Flag_LeavePersonalCopy() const { return (m_FLAGS & Flag_LeavePersonalCopyBit) != 0; }

  // Name, Cached and CacheCount, read by name.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // The cache fill: one chunk of rows per step.
  void Activate() override;
  void Abort() override;
  std::string JobDescription() override;

 private:
  friend class TrackedContacts;
  // An address in upper case to the hexadecimal entry identifier of the
  // contact read last with it.
  using AddressMap = std::unordered_map<std::string, std::string>;
  std::shared_ptr<ol::MAPIFolder> MyFolder() const { return m_MyFolder; }

  ITrackingHost& AddinHost() const;
  std::shared_ptr<TrackedContactFolder> Self();
  void Addin_Kill();
  void SetAssocFolders(std::int32_t RegIndex);
  void pConnectionDied(const std::string& Reason);
  bool FolderHasGone();
  void FillFailed(const std::string& Reason, std::int32_t Number);
  void RefreshCacheOrAskTheFolder(const char* ProcName);
  // Before a search: a cache whose fill failed is filled again once its
  // folder has had a while. Never raises.
  void RetryFill();
  std::shared_ptr<Contacts> FindContacts(const std::string& EmailAddress);
  std::shared_ptr<Contacts> CachedContacts(const std::string& EmailAddress);

  void pInitializeMAPITable();
  void pAddAddressesToCache(const std::string& Email1, const std::string& Email2, const std::string& Email3,
                            const std::string& EntryID);
  static void AddAddresses(AddressMap& Cache, const std::string& Email1, const std::string& Email2,
                           const std::string& Email3, const std::string& EntryID);
  void pAddContactToCache(const mapi::TVLContactItem& Contact);
  void AddContact(const std::shared_ptr<ol::Item>& Item);
  void ReadContactsAgain();
  bool pCacheExpired();
  std::int32_t FolderItemCount();
  // A fill starts empty, from the table's first row; reading the folder
  // again keeps what the fill has learned.
  void BeginFill();
  void StartReading();
  void ReadFromTheFirstRow();
  void ReadChunk();
  void FillFinished();
  void AbortFill();
  void EndFill();
  void QueueFill();
  void DropCache();
  bool FollowsFolder();
  void HookItemEvents();
  void UnhookItemEvents();
  void Items_EventsOnly_ItemAdd(const std::shared_ptr<ol::Item>& Item);
  void Items_EventsOnly_ItemChange(const std::shared_ptr<ol::Item>& Item);
  void Items_EventsOnly_ItemRemove();
  void FollowItem(const char* ProcName, const std::shared_ptr<ol::Item>& Item);

  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_AddinKillSink;
  std::shared_ptr<::TrackedContacts> m_myParent;
  std::string m_key;
  std::shared_ptr<ol::MAPIFolder> m_MyFolder;
  std::string m_myName;
  std::shared_ptr<ol::MAPIFolder> m_EmailFolder;
  std::shared_ptr<ol::MAPIFolder> m_JournalFolder;
  std::shared_ptr<ol::MAPIFolder> m_SharedCalendar;
  std::shared_ptr<ol::MAPIFolder> m_SharedJournal;
  std::shared_ptr<ol::MAPIFolder> m_SharedTaskList;
  std::int32_t m_FLAGS = 0;
  // The contact folder's identifiers as the settings gave them: a folderset
  // that stops for a failure that may pass is started again by them.
  std::string m_SettingsEntryID;
  std::string m_SettingsStoreID;
  bool m_FailedForGood = false;

  // The cache lookups answer from. None: uncached mode.
  std::optional<AddressMap> m_AddressCache;
  // What the running fill has read; it replaces the cache once complete, so
  // that a refill's lookups keep the whole cache meanwhile. None: no fill.
  std::optional<AddressMap> m_FillingCache;
  // A contact left the folder during the fill: the rows after it moved up,
  // and one may have passed unread. The fill reads the folder again, on top
  // of what it has read.
  bool m_RereadFolder = false;
  bool m_CacheComplete = false;
  std::int32_t m_RowsRead = 0;
  std::string m_TaskKey;
  com::Date m_LastFillTime;
  std::shared_ptr<mapi::TVLMAPITable> m_ContactTable;
  bool m_TableBuilt = false;
  // The fill is in the queue: a second RefreshCache before its next step
  // must not queue it twice.
  bool m_FillQueued = false;
  // A fill failed while the folder was there: lookups ask the folder, and
  // the cache is filled again once kFillRetrySeconds have passed.
  bool m_RetryFill = false;
  com::Date m_FillFailedAt;
  // Contacts the folder's events brought that could not be read: read again
  // before each lookup, and until then a miss of the cache asks the folder.
  std::vector<std::shared_ptr<ol::Item>> m_UnreadContacts;
  std::shared_ptr<ol::Items> m_Items_EventsOnly;
  com::Subscription m_ItemAddSink;
  com::Subscription m_ItemChangeSink;
  com::Subscription m_ItemRemoveSink;
};
