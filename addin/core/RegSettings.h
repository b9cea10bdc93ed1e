// Every setting of the system as one object, read from storage as a whole
// and saved as a whole. Settings live in the registry (per user, or per
// machine when the add-in is registered for all users) or, when an
// administrator names one in the policy key, in an enterprise settings file
// shared by every user; the logging values are always kept on this machine.
// Storage never reports failures: a value that cannot be read takes its
// default and a write that cannot be made is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin/core/Export.h"
#include "addin/core/SettingsEnums.h"
#include "host/com/Collection.h"
#include "host/com/Object.h"
#include "support/modRegistry.h"

namespace mapi {
class TVLMAPIUtils;
}

class PLH_EXPORT RegSettings : public com::Object {
 public:
  using StringList = com::Collection<std::string>;
  using LongList = com::Collection<std::int32_t>;

  // MultiUser is set from the machine's add-in load key; every other value
  // stays False, 0 or empty until Read.
  RegSettings();

  std::string TypeName() const override { return "RegSettings"; }
  // Late-bound callers (the logging client): Read and the logging values.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Fills every property from storage; with JustCritical only the four
  // logging values. On the two client versions whose item events make a
  // processing delay useless, ProcessingDelay reads as 0.
  void Read(bool JustCritical, bool IsOutlook9, bool IsOutlook12OrHigher);
  // Writes every stored setting; a value equal to its default is deleted.
  void Save(bool IsOutlook9);

  bool HasWriteAccess(ForceKeyLocation Force = kDefault);
  std::string EnterpriseSettingsPath();
  bool AllowLocalOverride();
  std::string InsertLinebreaks(const std::string& t) const;

  // Per-user values, stored at once by their setters.
  bool DialogSuppressed(SuppressableDialogs Dialog);
  void SetDialogSuppressed(SuppressableDialogs Dialog, bool value);
  void DialogSuppressReset();
  bool UserFirstRun();
  void SetUserFirstRun(bool value);

  // The first folderset whose contact folder the MAPI library finds equal
  // (entry and store identifiers), as a 32-bit number; Empty when none is.
  com::Variant utilFindFoldersetIndex(const std::string& ContactFolderEntryID,
                                      const std::string& ContactFolderStoreID,
                                      const std::shared_ptr<mapi::TVLMAPIUtils>& MAPIUtils);

  // Registers the add-in with the mail client for this user (kHKCU) or for
  // every user (kHKLM, and kDefault). kHKCU and kHKLM then remove the other
  // hive's copy, once this one is in place; kDefault removes neither.
  void WriteAddinLoader(ForceKeyLocation Force);

  // The properties, in the order of the class's interface.
  bool UsingEnterpriseSettings() const { return m_UsingEnterpriseSettings; }
  void SetUsingEnterpriseSettings(bool value) { m_UsingEnterpriseSettings = value; }
  bool MultiUser() const { return m_MultiUser; }
  void SetMultiUser(bool value) { m_MultiUser = value; }
  const std::string& LogPath() const { return m_LogPath; }
  void SetLogPath(std::string value) { m_LogPath = std::move(value); }
  LogLevels LogLevel() const { return m_LogLevel; }
  void SetLogLevel(LogLevels value) { m_LogLevel = value; }
  bool LogReporting() const { return m_LogReporting; }
  void SetLogReporting(bool value) { m_LogReporting = value; }
  std::int16_t LogMaxSizeKB() const { return m_LogMaxSizeKB; }
  void SetLogMaxSizeKB(std::int16_t value) { m_LogMaxSizeKB = value; }
  bool SearchEmailAddresses() const { return m_SearchEmailAddresses; }
  void SetSearchEmailAddresses(bool value) { m_SearchEmailAddresses = value; }
  bool OnlySearchIfNoLinks() const { return m_OnlySearchIfNoLinks; }
  void SetOnlySearchIfNoLinks(bool value) { m_OnlySearchIfNoLinks = value; }
  bool RunJobsAsync() const { return m_RunJobsAsync; }
  void SetRunJobsAsync(bool value) { m_RunJobsAsync = value; }
  std::int32_t QueuedWorkTimeInterval() const { return m_QueuedWorkTimeInterval; }
  void SetQueuedWorkTimeInterval(std::int32_t value) { m_QueuedWorkTimeInterval = value; }
  std::int32_t QueuedWorkTimechunk() const { return m_QueuedWorkTimechunk; }
  void SetQueuedWorkTimechunk(std::int32_t value) { m_QueuedWorkTimechunk = value; }
  bool ShowPLH2Buttons() const { return m_ShowPLH2Buttons; }
  void SetShowPLH2Buttons(bool value) { m_ShowPLH2Buttons = value; }
  bool ShowPLH2ButtonsOnInspectors() const { return m_ShowPLH2ButtonsOnInspectors; }
  void SetShowPLH2ButtonsOnInspectors(bool value) { m_ShowPLH2ButtonsOnInspectors = value; }
  bool NeverLoadToolbars() const { return m_NeverLoadToolbars; }
  void SetNeverLoadToolbars(bool value) { m_NeverLoadToolbars = value; }
  bool CacheContactFolders() const { return m_CacheContactFolders; }
  void SetCacheContactFolders(bool value) { m_CacheContactFolders = value; }
  bool KeepCacheSynched() const { return m_KeepCacheSynched; }
  void SetKeepCacheSynched(bool value) { m_KeepCacheSynched = value; }
  bool StopFillingCachesOnExit() const { return m_StopFillingCachesOnExit; }
  void SetStopFillingCachesOnExit(bool value) { m_StopFillingCachesOnExit = value; }
  bool UniqueEmailAddresses() const { return m_UniqueEmailAddresses; }
  void SetUniqueEmailAddresses(bool value) { m_UniqueEmailAddresses = value; }
  std::int16_t GetRowChunkSize() const { return m_GetRowChunkSize; }
  void SetGetRowChunkSize(std::int16_t value) { m_GetRowChunkSize = value; }

  // The folderset lists are parallel, FoldersetCount long. Each getter gives
  // the object's own list, so a caller's edits change the settings.
  std::int32_t FoldersetCount() const { return m_FoldersetCount; }
  void SetFoldersetCount(std::int32_t value) { m_FoldersetCount = value; }
  std::shared_ptr<StringList> ContactFolderEntryIDs() { return pList(m_ContactFolderEntryIDs); }
  void SetContactFolderEntryIDs(std::shared_ptr<StringList> value) {
    m_ContactFolderEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> ContactFolderStoreIDs() { return pList(m_ContactFolderStoreIDs); }
  void SetContactFolderStoreIDs(std::shared_ptr<StringList> value) {
    m_ContactFolderStoreIDs = std::move(value);
  }
  std::shared_ptr<StringList> EmailFolderEntryIDs() { return pList(m_EmailFolderEntryIDs); }
  void SetEmailFolderEntryIDs(std::shared_ptr<StringList> value) { m_EmailFolderEntryIDs = std::move(value); }
  std::shared_ptr<StringList> EmailFolderStoreIDs() { return pList(m_EmailFolderStoreIDs); }
  void SetEmailFolderStoreIDs(std::shared_ptr<StringList> value) { m_EmailFolderStoreIDs = std::move(value); }
  std::shared_ptr<StringList> JournalFolderEntryIDs() { return pList(m_JournalFolderEntryIDs); }
  void SetJournalFolderEntryIDs(std::shared_ptr<StringList> value) {
    m_JournalFolderEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> JournalFolderStoreIDs() { return pList(m_JournalFolderStoreIDs); }
  void SetJournalFolderStoreIDs(std::shared_ptr<StringList> value) {
    m_JournalFolderStoreIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedCalendarEntryIDs() { return pList(m_SharedCalendarEntryIDs); }
  void SetSharedCalendarEntryIDs(std::shared_ptr<StringList> value) {
    m_SharedCalendarEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedCalendarStoreIDs() { return pList(m_SharedCalendarStoreIDs); }
  void SetSharedCalendarStoreIDs(std::shared_ptr<StringList> value) {
    m_SharedCalendarStoreIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedJournalEntryIDs() { return pList(m_SharedJournalEntryIDs); }
  void SetSharedJournalEntryIDs(std::shared_ptr<StringList> value) {
    m_SharedJournalEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedJournalStoreIDs() { return pList(m_SharedJournalStoreIDs); }
  void SetSharedJournalStoreIDs(std::shared_ptr<StringList> value) {
    m_SharedJournalStoreIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedTaskListEntryIDs() { return pList(m_SharedTaskListEntryIDs); }
  void SetSharedTaskListEntryIDs(std::shared_ptr<StringList> value) {
    m_SharedTaskListEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> SharedTaskListStoreIDs() { return pList(m_SharedTaskListStoreIDs); }
  void SetSharedTaskListStoreIDs(std::shared_ptr<StringList> value) {
    m_SharedTaskListStoreIDs = std::move(value);
  }
  std::shared_ptr<LongList> FoldersetFlags() { return pList(m_FoldersetFlags); }
  void SetFoldersetFlags(std::shared_ptr<LongList> value) { m_FoldersetFlags = std::move(value); }

  MonitorMethods MonitorMethod() const { return m_MonitorMethod; }
  void SetMonitorMethod(MonitorMethods value) { m_MonitorMethod = value; }
  // The monitored-folder lists are parallel, MonitorFoldersCount long.
  std::int32_t MonitorFoldersCount() const { return m_MonitorFoldersCount; }
  void SetMonitorFoldersCount(std::int32_t value) { m_MonitorFoldersCount = value; }
  std::shared_ptr<StringList> MonitorFolderEntryIDs() { return pList(m_MonitorFolderEntryIDs); }
  void SetMonitorFolderEntryIDs(std::shared_ptr<StringList> value) {
    m_MonitorFolderEntryIDs = std::move(value);
  }
  std::shared_ptr<StringList> MonitorFolderStoreIDs() { return pList(m_MonitorFolderStoreIDs); }
  void SetMonitorFolderStoreIDs(std::shared_ptr<StringList> value) {
    m_MonitorFolderStoreIDs = std::move(value);
  }
  std::shared_ptr<LongList> MonitorFolderFlags() { return pList(m_MonitorFolderFlags); }
  void SetMonitorFolderFlags(std::shared_ptr<LongList> value) { m_MonitorFolderFlags = std::move(value); }

  bool AuditTrail() const { return m_AuditTrail; }
  void SetAuditTrail(bool value) { m_AuditTrail = value; }
  bool KeepSharedCopiesUpToDate() const { return m_KeepSharedCopiesUpToDate; }
  void SetKeepSharedCopiesUpToDate(bool value) { m_KeepSharedCopiesUpToDate = value; }
  bool KeepLoggedCopiesUpToDate() const { return m_KeepLoggedCopiesUpToDate; }
  void SetKeepLoggedCopiesUpToDate(bool value) { m_KeepLoggedCopiesUpToDate = value; }
  std::int32_t MinAuditInterval() const { return m_MinAuditInterval; }
  void SetMinAuditInterval(std::int32_t value) { m_MinAuditInterval = value; }
  bool ScanInbox() const { return m_ScanInbox; }
  void SetScanInbox(bool value) { m_ScanInbox = value; }
  bool IgnoreItemsFromInternal() const { return m_IgnoreItemsFromInternal; }
  void SetIgnoreItemsFromInternal(bool value) { m_IgnoreItemsFromInternal = value; }
  const std::string& TrackedContactCategories() const { return m_TrackedContactCategories; }
  void SetTrackedContactCategories(std::string value) { m_TrackedContactCategories = std::move(value); }
  bool IgnorePrivateContacts() const { return m_IgnorePrivateContacts; }
  void SetIgnorePrivateContacts(bool value) { m_IgnorePrivateContacts = value; }
  bool EnableBlanketDomain() const { return m_EnableBlanketDomain; }
  void SetEnableBlanketDomain(bool value) { m_EnableBlanketDomain = value; }
  bool StripAttachments() const { return m_StripAttachments; }
  void SetStripAttachments(bool value) { m_StripAttachments = value; }
  bool EditFolderFields() const { return m_EditFolderFields; }
  void SetEditFolderFields(bool value) { m_EditFolderFields = value; }
  bool UseRedemptionCopy() const { return m_UseRedemptionCopy; }
  void SetUseRedemptionCopy(bool value) { m_UseRedemptionCopy = value; }
  bool MakeWorkingCopy() const { return m_MakeWorkingCopy; }
  void SetMakeWorkingCopy(bool value) { m_MakeWorkingCopy = value; }
  bool DontUseEnterpriseSettings() const { return m_DontUseEnterpriseSettings; }
  void SetDontUseEnterpriseSettings(bool value) { m_DontUseEnterpriseSettings = value; }
  bool AlwaysUseFolderFields() const { return m_AlwaysUseFolderFields; }
  void SetAlwaysUseFolderFields(bool value) { m_AlwaysUseFolderFields = value; }
  bool InboxIsOutgoingToo() const { return m_InboxIsOutgoingToo; }
  void SetInboxIsOutgoingToo(bool value) { m_InboxIsOutgoingToo = value; }
  std::int32_t QuickscanOverlapHours() const { return m_QuickscanOverlapHours; }
  void SetQuickscanOverlapHours(std::int32_t value) { m_QuickscanOverlapHours = value; }
  // What the running add-in uses: 0 where Read forced it. Setting the value
  // that the property already holds changes nothing.
  std::int32_t ProcessingDelay() const { return m_ProcessingDelay; }
  void SetProcessingDelay(std::int32_t value);

  // A stored list count above this is taken for damage, not for a list: it
  // reads as 0 instead of making Read run for hours on the client's thread.
  static constexpr std::int32_t MaxListCount = 10000;

 private:
  template <class L>
  static std::shared_ptr<L> pList(std::shared_ptr<L>& list) {
    if (!list) list = std::make_shared<L>();
    return list;
  }

  modRegistry::HKEY pRootHive(ForceKeyLocation Force) const;
  bool pGoesToFile(bool Local) const { return !Local && m_UsingEnterpriseSettings; }

  std::string pReadString(const std::string& Name, const std::string& Default, ForceKeyLocation Force,
                          bool Local);
  std::int32_t pReadLong(const std::string& Name, std::int32_t Default, ForceKeyLocation Force, bool Local);
  bool pReadBool(const std::string& Name, bool Default, ForceKeyLocation Force, bool Local);
  std::int16_t pReadInteger(const std::string& Name, std::int16_t Default, ForceKeyLocation Force,
                            bool Local);
  std::int32_t pReadCount(const std::string& Name);

  void pWriteString(const std::string& Name, const std::string& Value, std::optional<std::string> Default,
                    ForceKeyLocation Force, bool Local);
  void pWriteLong(const std::string& Name, std::int32_t Value, std::optional<std::int32_t> Default,
                  ForceKeyLocation Force, bool Local);
  void pWriteBool(const std::string& Name, bool Value, std::optional<bool> Default, ForceKeyLocation Force,
                  bool Local);
  template <class WriteToRegistry>
  void pWriteSetting(const std::string& Name, bool EqualsDefault, const std::string& Text,
                     ForceKeyLocation Force, bool Local, WriteToRegistry&& write);

  std::shared_ptr<StringList> pReadStringList(const std::string& Name, std::int32_t Count,
                                              ForceKeyLocation Force);
  std::shared_ptr<LongList> pReadLongList(const std::string& Name, std::int32_t Count,
                                          ForceKeyLocation Force);
  void pWriteStringList(const std::string& Name, const std::shared_ptr<StringList>& List,
                        ForceKeyLocation Force);
  void pWriteLongList(const std::string& Name, const std::shared_ptr<LongList>& List, ForceKeyLocation Force);
  void pDeleteListKey(const std::string& Name, ForceKeyLocation Force);

  std::string pReadElement(const std::string& FullPath, const std::string& DefaultText);
  void pWriteElement(const std::string& FullPath, const std::string& Value);
  void pDeleteElement(const std::string& FullPath);
  void pLoadFile();
  void pSaveFile();
  bool pFileWriteTest();

  bool m_UsingEnterpriseSettings = false;
  bool m_MultiUser = false;
  std::string m_LogPath;
  LogLevels m_LogLevel = LogNone;
  bool m_LogReporting = false;
  std::int16_t m_LogMaxSizeKB = 0;
  bool m_SearchEmailAddresses = false;
  bool m_OnlySearchIfNoLinks = false;
  bool m_RunJobsAsync = false;
  std::int32_t m_QueuedWorkTimeInterval = 0;
  std::int32_t m_QueuedWorkTimechunk = 0;
  bool m_ShowPLH2Buttons = false;
  bool m_ShowPLH2ButtonsOnInspectors = false;
  bool m_NeverLoadToolbars = false;
  bool m_CacheContactFolders = false;
  bool m_KeepCacheSynched = false;
  bool m_StopFillingCachesOnExit = false;
  bool m_UniqueEmailAddresses = false;
  std::int16_t m_GetRowChunkSize = 0;
  std::int32_t m_FoldersetCount = 0;
  std::shared_ptr<StringList> m_ContactFolderEntryIDs;
  std::shared_ptr<StringList> m_ContactFolderStoreIDs;
  std::shared_ptr<StringList> m_EmailFolderEntryIDs;
  std::shared_ptr<StringList> m_EmailFolderStoreIDs;
  std::shared_ptr<StringList> m_JournalFolderEntryIDs;
  std::shared_ptr<StringList> m_JournalFolderStoreIDs;
  std::shared_ptr<StringList> m_SharedCalendarEntryIDs;
  std::shared_ptr<StringList> m_SharedCalendarStoreIDs;
  std::shared_ptr<StringList> m_SharedJournalEntryIDs;
  std::shared_ptr<StringList> m_SharedJournalStoreIDs;
  std::shared_ptr<StringList> m_SharedTaskListEntryIDs;
  std::shared_ptr<StringList> m_SharedTaskListStoreIDs;
  std::shared_ptr<LongList> m_FoldersetFlags;
  MonitorMethods m_MonitorMethod = MonitorDefault;
  std::int32_t m_MonitorFoldersCount = 0;
  std::shared_ptr<StringList> m_MonitorFolderEntryIDs;
  std::shared_ptr<StringList> m_MonitorFolderStoreIDs;
  std::shared_ptr<LongList> m_MonitorFolderFlags;
  bool m_AuditTrail = false;
  bool m_KeepSharedCopiesUpToDate = false;
  bool m_KeepLoggedCopiesUpToDate = false;
  std::int32_t m_MinAuditInterval = 0;
  bool m_ScanInbox = false;
  bool m_IgnoreItemsFromInternal = false;
  std::string m_TrackedContactCategories;
  bool m_IgnorePrivateContacts = false;
  bool m_EnableBlanketDomain = false;
  bool m_StripAttachments = false;
  bool m_EditFolderFields = false;
  bool m_UseRedemptionCopy = false;
  bool m_MakeWorkingCopy = false;
  bool m_DontUseEnterpriseSettings = false;
  bool m_AlwaysUseFolderFields = false;
  bool m_InboxIsOutgoingToo = false;
  std::int32_t m_QuickscanOverlapHours = 0;
  std::int32_t m_ProcessingDelay = 0;
  // Where Read forced ProcessingDelay to 0, the stored value, which Save
  // keeps for the users whose client honours it.
  std::optional<std::int32_t> m_StoredProcessingDelay;

  // The enterprise settings text as last loaded and edited.
  std::string m_SettingsText;
  // Set while Save runs: file writes then only change the held text.
  bool m_Batch = false;
  // The file is there but could not be read: the held text is not its
  // content and must never replace it.
  bool m_FileUnreadable = false;
};
