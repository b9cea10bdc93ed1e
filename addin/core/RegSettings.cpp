#include "addin/core/RegSettings.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/win/Files.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modUtils.h"

namespace {

const std::string kSettingsKey = "Software\\Tarvello\\PLH";
const std::string kPolicyKey = "Software\\Policies\\Tarvello\\PLH";
const std::string kAddinLoadKey = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";
const std::string kFileHeader = "; PLH3.0.x Settings File";
const std::string kCrLf = "\r\n";

// "Logging\LogPath" is the value "LogPath" of the settings key's subkey
// "Logging"; a name without a backslash is a value of the settings key.
std::string KeyOf(const std::string& Name) {
  const std::string folder = modUtils::FolderOf(Name);
  return folder.empty() ? kSettingsKey : kSettingsKey + "\\" + folder;
}
std::string ValueOf(const std::string& Name) {
  return modUtils::FileNameOf(Name);
}
// The element of a setting in the enterprise settings file.
std::string FullPath(const std::string& Name) {
  return kSettingsKey + "\\" + Name;
}
std::string ElementName(const std::string& ListName, std::int32_t Index) {
  return ListName + "\\" + std::to_string(Index);
}

// A number in the file is the number its text starts with, rounded half to
// even; one that does not fit in 32 bits gives 0.
std::int32_t NumberOfText(const std::string& Text) {
  const double d = std::nearbyint(com::Val(Text));
  if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(d);
}

// The settings text of a file: every line that does not start with ";",
// joined without the line breaks.
std::string SettingsTextOf(const std::string& Contents) {
  std::string text;
  std::size_t pos = 0;
  while (pos < Contents.size()) {
    std::size_t end = Contents.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = Contents.size();
    if (end > pos && Contents[pos] != ';') text.append(Contents, pos, end - pos);
    pos = end;
    if (pos < Contents.size() && Contents[pos] == '\r') ++pos;
    if (pos < Contents.size() && Contents[pos] == '\n') ++pos;
  }
  return text;
}

bool IsMissingFileError(std::int32_t Number) {
  return Number == com::errFileNotFound || Number == com::errPathNotFound;
}

}  // namespace

RegSettings::RegSettings() {
  std::int32_t err = 0;
  m_MultiUser = modRegistry::KeyExists(modRegistry::HKEY_LOCAL_MACHINE, kAddinLoadKey, err);
}

void RegSettings::SetProcessingDelay(std::int32_t value) {
  if (value == m_ProcessingDelay) return;
  m_ProcessingDelay = value;
  m_StoredProcessingDelay.reset();
}

// ---------------------------------------------------------------------------
// Read and Save

void RegSettings::Read(bool JustCritical, bool IsOutlook9, bool IsOutlook12OrHigher) {
  m_LogPath = modUtils::StripTrailingBackslash(
      pReadString("Logging\\LogPath", PLHGlobal::DefaultLogFolder(), kDefault, true));
  m_LogLevel = static_cast<LogLevels>(pReadLong("Logging\\LogLevel", LogNone, kDefault, true));
  m_LogReporting = pReadBool("Logging\\ErrorReporting", false, kDefault, true);
  m_LogMaxSizeKB = pReadInteger("Logging\\MaxLogSizeKB", 2048, kDefault, true);
  if (JustCritical) return;

  const bool dontUse = pReadBool("DontUseEnterpriseSettings", false, kDefault, true);
  m_DontUseEnterpriseSettings = AllowLocalOverride() && dontUse;
  m_UsingEnterpriseSettings = m_DontUseEnterpriseSettings ? false : !EnterpriseSettingsPath().empty();
  if (m_UsingEnterpriseSettings) pLoadFile();

  m_RunJobsAsync = pReadBool("RunJobsAsync", true, kDefault, false);
  m_QueuedWorkTimeInterval = pReadLong("QueuedWorkTimeInterval", 10, kDefault, false);
  m_QueuedWorkTimechunk = pReadLong("QueuedWorkTimechunk", 10, kDefault, false);
  m_ShowPLH2Buttons = pReadBool("ShowPLH2Buttons", false, kDefault, false);
  m_ShowPLH2ButtonsOnInspectors = pReadBool("ShowPLH2ButtonsOnInspectors", false, kDefault, false);
  m_NeverLoadToolbars = pReadBool("NeverLoadToolbars", false, kDefault, false);
  m_CacheContactFolders = pReadBool("Foldersets\\CacheContactFolders", true, kDefault, false);
  m_KeepCacheSynched = pReadBool("Foldersets\\KeepCacheSynched", true, kDefault, false);
  m_StopFillingCachesOnExit = pReadBool("Foldersets\\StopFillingCachesOnExit", false, kDefault, false);
  m_UniqueEmailAddresses = pReadBool("Foldersets\\UniqueEmailAddresses", true, kDefault, false);
  m_GetRowChunkSize = pReadInteger("Foldersets\\GetRowChunkSize", 100, kDefault, false);

  m_FoldersetCount = pReadCount("Foldersets\\Count");
  const std::int32_t n = m_FoldersetCount;
  m_ContactFolderEntryIDs = pReadStringList("Foldersets\\Contact\\EntryID", n, kDefault);
  m_ContactFolderStoreIDs = pReadStringList("Foldersets\\Contact\\StoreID", n, kDefault);
  m_EmailFolderEntryIDs = pReadStringList("Foldersets\\Email\\EntryID", n, kDefault);
  m_EmailFolderStoreIDs = pReadStringList("Foldersets\\Email\\StoreID", n, kDefault);
  m_JournalFolderEntryIDs = pReadStringList("Foldersets\\Journal\\EntryID", n, kDefault);
  m_JournalFolderStoreIDs = pReadStringList("Foldersets\\Journal\\StoreID", n, kDefault);
  m_SharedCalendarEntryIDs = pReadStringList("Foldersets\\SharedCalendar\\EntryID", n, kDefault);
  m_SharedCalendarStoreIDs = pReadStringList("Foldersets\\SharedCalendar\\StoreID", n, kDefault);
  m_SharedJournalEntryIDs = pReadStringList("Foldersets\\SharedJournal\\EntryID", n, kDefault);
  m_SharedJournalStoreIDs = pReadStringList("Foldersets\\SharedJournal\\StoreID", n, kDefault);
  m_SharedTaskListEntryIDs = pReadStringList("Foldersets\\SharedTaskList\\EntryID", n, kDefault);
  m_SharedTaskListStoreIDs = pReadStringList("Foldersets\\SharedTaskList\\StoreID", n, kDefault);
  m_FoldersetFlags = pReadLongList("Foldersets\\Flags", n, kDefault);

  m_MonitorMethod =
      static_cast<MonitorMethods>(pReadLong("Monitoring\\MonitoringMethod", MonitorDefault, kDefault, false));
  m_MonitorFoldersCount = pReadCount("Monitoring\\Folders\\FolderCount");
  m_MonitorFolderEntryIDs = pReadStringList("Monitoring\\Folders\\EntryID", m_MonitorFoldersCount, kDefault);
  m_MonitorFolderStoreIDs = pReadStringList("Monitoring\\Folders\\StoreID", m_MonitorFoldersCount, kDefault);
  m_MonitorFolderFlags = pReadLongList("Monitoring\\Folders\\Flags", m_MonitorFoldersCount, kDefault);

  m_AuditTrail = pReadBool("AuditTrail", false, kDefault, false);
  m_KeepSharedCopiesUpToDate = pReadBool("KeepSharedCopiesUpToDate", true, kDefault, false);
  m_KeepLoggedCopiesUpToDate = pReadBool("KeepLoggedCopiesUpToDate", false, kDefault, false);
  m_MinAuditInterval = pReadLong("MinAuditInterval", 20, kDefault, false);
  m_ScanInbox = pReadBool("ScanInbox", true, kDefault, false);
  m_IgnoreItemsFromInternal = pReadBool("IgnoreItemsFromInternal", true, kDefault, false);
  m_TrackedContactCategories = pReadString("TrackedContactCategories", "", kDefault, false);
  m_IgnorePrivateContacts = pReadBool("IgnorePrivateContacts", true, kDefault, false);
  m_EnableBlanketDomain = pReadBool("EnableBlanketDomain", true, kDefault, false);
  m_StripAttachments = pReadBool("StripAttachments", false, kDefault, false);
  m_SearchEmailAddresses = pReadBool("SearchEmailAddresses", true, kDefault, false);
  m_OnlySearchIfNoLinks = pReadBool("OnlySearchIfNoLinks", false, kDefault, false);
  m_UseRedemptionCopy = pReadBool("UseRedemptionCopy", true, kDefault, false);
  m_EditFolderFields = pReadBool("EditFolderFields", true, kDefault, false);
  m_MakeWorkingCopy = pReadBool("MakeWorkingCopy", false, kDefault, false);
  m_AlwaysUseFolderFields = pReadBool("AlwaysUseFolderFields", false, kDefault, false);
  m_InboxIsOutgoingToo = pReadBool("InboxIsOutgoingToo", false, kDefault, false);
  m_QuickscanOverlapHours = pReadLong("QuickscanOverlapHours", 0, kDefault, false);
  m_ProcessingDelay = pReadLong("ProcessingDelay", 2000, kDefault, false);
  m_StoredProcessingDelay.reset();

  // These clients raise item events only once an item is complete, so the
  // add-in handles new items at once. The stored value stays what it was:
  // other users of the same settings may run a client that needs it.
  if (IsOutlook9 || IsOutlook12OrHigher) {
    m_StoredProcessingDelay = m_ProcessingDelay;
    m_ProcessingDelay = 0;
  }
}

void RegSettings::Save(bool) {
  m_Batch = true;
  try {
    pWriteString("Logging\\LogPath", m_LogPath, PLHGlobal::DefaultLogFolder(), kDefault, true);
    pWriteLong("Logging\\LogLevel", m_LogLevel, LogNone, kDefault, true);
    pWriteBool("Logging\\ErrorReporting", m_LogReporting, false, kDefault, true);
    pWriteLong("Logging\\MaxLogSizeKB", m_LogMaxSizeKB, 2048, kDefault, true);

    pWriteBool("DontUseEnterpriseSettings", m_DontUseEnterpriseSettings && AllowLocalOverride(), false,
               kDefault, true);

    pWriteBool("RunJobsAsync", m_RunJobsAsync, true, kDefault, false);
    pWriteLong("QueuedWorkTimeInterval", m_QueuedWorkTimeInterval, 10, kDefault, false);
    pWriteLong("QueuedWorkTimechunk", m_QueuedWorkTimechunk, 10, kDefault, false);
    pWriteBool("ShowPLH2Buttons", m_ShowPLH2Buttons, false, kDefault, false);
    pWriteBool("ShowPLH2ButtonsOnInspectors", m_ShowPLH2ButtonsOnInspectors, false, kDefault, false);
    pWriteBool("NeverLoadToolbars", m_NeverLoadToolbars, false, kDefault, false);
    pWriteBool("Foldersets\\CacheContactFolders", m_CacheContactFolders, true, kDefault, false);
    pWriteBool("Foldersets\\KeepCacheSynched", m_KeepCacheSynched, true, kDefault, false);
    pWriteBool("Foldersets\\StopFillingCachesOnExit", m_StopFillingCachesOnExit, false, kDefault, false);
    pWriteBool("Foldersets\\UniqueEmailAddresses", m_UniqueEmailAddresses, true, kDefault, false);
    pWriteLong("Foldersets\\GetRowChunkSize", m_GetRowChunkSize, 100, kDefault, false);

    pWriteLong("Foldersets\\Count", m_FoldersetCount, std::nullopt, kDefault, false);
    pWriteStringList("Foldersets\\Contact\\EntryID", m_ContactFolderEntryIDs, kDefault);
    pWriteStringList("Foldersets\\Contact\\StoreID", m_ContactFolderStoreIDs, kDefault);
    pWriteStringList("Foldersets\\Email\\EntryID", m_EmailFolderEntryIDs, kDefault);
    pWriteStringList("Foldersets\\Email\\StoreID", m_EmailFolderStoreIDs, kDefault);
    pWriteStringList("Foldersets\\Journal\\EntryID", m_JournalFolderEntryIDs, kDefault);
    pWriteStringList("Foldersets\\Journal\\StoreID", m_JournalFolderStoreIDs, kDefault);
    pWriteStringList("Foldersets\\SharedCalendar\\EntryID", m_SharedCalendarEntryIDs, kDefault);
    pWriteStringList("Foldersets\\SharedCalendar\\StoreID", m_SharedCalendarStoreIDs, kDefault);
    pWriteStringList("Foldersets\\SharedJournal\\EntryID", m_SharedJournalEntryIDs, kDefault);
    pWriteStringList("Foldersets\\SharedJournal\\StoreID", m_SharedJournalStoreIDs, kDefault);
    pWriteStringList("Foldersets\\SharedTaskList\\EntryID", m_SharedTaskListEntryIDs, kDefault);
    pWriteStringList("Foldersets\\SharedTaskList\\StoreID", m_SharedTaskListStoreIDs, kDefault);
    pWriteLongList("Foldersets\\Flags", m_FoldersetFlags, kDefault);

    pWriteLong("Monitoring\\MonitoringMethod", m_MonitorMethod, MonitorDefault, kDefault, false);
    pWriteLong("Monitoring\\Folders\\FolderCount", m_MonitorFoldersCount, std::nullopt, kDefault, false);
    pWriteStringList("Monitoring\\Folders\\EntryID", m_MonitorFolderEntryIDs, kDefault);
    pWriteStringList("Monitoring\\Folders\\StoreID", m_MonitorFolderStoreIDs, kDefault);
    pWriteLongList("Monitoring\\Folders\\Flags", m_MonitorFolderFlags, kDefault);

    pWriteBool("AuditTrail", m_AuditTrail, false, kDefault, false);
    pWriteBool("KeepSharedCopiesUpToDate", m_KeepSharedCopiesUpToDate, true, kDefault, false);
    pWriteBool("KeepLoggedCopiesUpToDate", m_KeepLoggedCopiesUpToDate, false, kDefault, false);
    pWriteLong("MinAuditInterval", m_MinAuditInterval, 20, kDefault, false);
    pWriteBool("ScanInbox", m_ScanInbox, true, kDefault, false);
    pWriteBool("IgnoreItemsFromInternal", m_IgnoreItemsFromInternal, true, kDefault, false);
    pWriteBool("SearchEmailAddresses", m_SearchEmailAddresses, true, kDefault, false);
    pWriteBool("OnlySearchIfNoLinks", m_OnlySearchIfNoLinks, false, kDefault, false);
    pWriteBool("UseRedemptionCopy", m_UseRedemptionCopy, true, kDefault, false);
    pWriteBool("EditFolderFields", m_EditFolderFields, true, kDefault, false);
    pWriteBool("MakeWorkingCopy", m_MakeWorkingCopy, false, kDefault, false);
    pWriteString("TrackedContactCategories", m_TrackedContactCategories, std::string(), kDefault, false);
    pWriteBool("IgnorePrivateContacts", m_IgnorePrivateContacts, true, kDefault, false);
    pWriteBool("EnableBlanketDomain", m_EnableBlanketDomain, true, kDefault, false);
    pWriteBool("StripAttachments", m_StripAttachments, false, kDefault, false);
    pWriteBool("AlwaysUseFolderFields", m_AlwaysUseFolderFields, false, kDefault, false);
    pWriteBool("InboxIsOutgoingToo", m_InboxIsOutgoingToo, false, kDefault, false);
    pWriteLong("QuickscanOverlapHours", m_QuickscanOverlapHours, 0, kDefault, false);
    pWriteLong("ProcessingDelay", m_StoredProcessingDelay.value_or(m_ProcessingDelay), 2000, kDefault, false);
  } catch (...) {
    // Nothing reaches the caller, and a half-done batch never reaches the file.
    m_Batch = false;
    return;
  }
  m_Batch = false;
  if (m_UsingEnterpriseSettings) pSaveFile();
}

com::Variant RegSettings::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Read")) {
    if (args.size() != 3) com::Raise(com::errWrongArgCount);
    Read(args[0].AsBool(), args[1].AsBool(), args[2].AsBool());
    return {};
  }
  struct Getter {
    std::string_view name;
    com::Variant (*get)(const RegSettings&);
  };
  static const Getter getters[] = {
      {"LogPath", [](const RegSettings& s) { return com::Variant(s.LogPath()); }},
      {"LogLevel",
       [](const RegSettings& s) { return com::Variant(static_cast<std::int32_t>(s.LogLevel())); }},
      {"LogReporting", [](const RegSettings& s) { return com::Variant(s.LogReporting()); }},
      {"LogMaxSizeKB", [](const RegSettings& s) { return com::Variant(s.LogMaxSizeKB()); }},
  };
  for (const auto& g : getters) {
    if (!com::IEquals(name, g.name)) continue;
    if (!args.empty()) com::Raise(com::errWrongArgCount);
    return g.get(*this);
  }
  return com::Object::Invoke(name, args);
}

// ---------------------------------------------------------------------------
// Policy, access and per-user values

std::string RegSettings::EnterpriseSettingsPath() {
  try {
    std::int32_t err = 0;
    const std::string user =
        modRegistry::GetString(modRegistry::HKEY_CURRENT_USER, kPolicyKey, "EnterpriseSettingsPath", err);
    if (err == 0 && !user.empty()) return user;
    const std::string machine =
        modRegistry::GetString(modRegistry::HKEY_LOCAL_MACHINE, kPolicyKey, "EnterpriseSettingsPath", err);
    return err == 0 ? machine : std::string();
  } catch (...) {
    return {};
  }
}

bool RegSettings::AllowLocalOverride() {
  try {
    if (EnterpriseSettingsPath().empty()) return true;
    std::int32_t err = 0;
    const std::int32_t allow =
        modRegistry::GetDWORD(modRegistry::HKEY_LOCAL_MACHINE, kPolicyKey, "AllowLocalOverride", err);
    return err != 0 || allow == 1;
  } catch (...) {
    return true;
  }
}

bool RegSettings::HasWriteAccess(ForceKeyLocation Force) {
  try {
    if (m_UsingEnterpriseSettings) return pFileWriteTest();
    return modRegistry::HasWriteAccess(pRootHive(Force), kSettingsKey).value_or(false);
  } catch (...) {
    return false;
  }
}

std::string RegSettings::InsertLinebreaks(const std::string& t) const {
  std::string out;
  out.reserve(t.size() + t.size() / 16);
  bool second = false;
  for (char c : t) {
    out += c;
    if (c != '>') continue;
    if (second) out += kCrLf;
    second = !second;
  }
  return out;
}

bool RegSettings::DialogSuppressed(SuppressableDialogs Dialog) {
  return pReadBool("SuppressDialogs\\" + std::to_string(static_cast<std::int32_t>(Dialog)), false, kHKCU,
                   true);
}

void RegSettings::SetDialogSuppressed(SuppressableDialogs Dialog, bool value) {
  pWriteBool("SuppressDialogs\\" + std::to_string(static_cast<std::int32_t>(Dialog)), value, false, kHKCU,
             true);
}

void RegSettings::DialogSuppressReset() {
  std::int32_t err = 0;
  IgnoreErrors([&] {
    modRegistry::DeleteKey(modRegistry::HKEY_CURRENT_USER, kSettingsKey + "\\SuppressDialogs", err);
  });
}

bool RegSettings::UserFirstRun() {
  return pReadBool("UserFirstRun", true, kHKCU, true);
}

void RegSettings::SetUserFirstRun(bool value) {
  pWriteBool("UserFirstRun", value, std::nullopt, kHKCU, true);
}

com::Variant RegSettings::utilFindFoldersetIndex(const std::string& ContactFolderEntryID,
                                                 const std::string& ContactFolderStoreID,
                                                 const std::shared_ptr<mapi::TVLMAPIUtils>& MAPIUtils) {
  return Propagates("RegSettings", "utilFindFoldersetIndex", [&]() -> com::Variant {
    const auto entryIDs = ContactFolderEntryIDs();
    const auto storeIDs = ContactFolderStoreIDs();
    for (std::int32_t i = 1; i <= m_FoldersetCount; ++i) {
      if (!MAPIUtils) com::Raise(com::errObjectNotSet);
      const bool sameEntry = MAPIUtils->CompareIDs(ContactFolderEntryID, entryIDs->Item(i));
      const bool sameStore = MAPIUtils->CompareIDs(ContactFolderStoreID, storeIDs->Item(i));
      if (sameEntry && sameStore) return com::Variant(i);
    }
    return com::Variant();
  });
}

void RegSettings::WriteAddinLoader(ForceKeyLocation Force) {
  const auto hive = Force == kHKCU ? modRegistry::HKEY_CURRENT_USER : modRegistry::HKEY_LOCAL_MACHINE;
  bool written = IgnoreErrors([&] {
    std::int32_t err = 0;
    modRegistry::SetString(hive, kAddinLoadKey, "FriendlyName", "PLH", err);
    if (err != 0) com::Raise(com::errPermissionDenied);
    modRegistry::SetString(hive, kAddinLoadKey, "Description", "Tallyweave 3.0", err);
    if (err != 0) com::Raise(com::errPermissionDenied);
    modRegistry::SetDWORD(hive, kAddinLoadKey, "LoadBehavior", 3, err);
    if (err != 0) com::Raise(com::errPermissionDenied);
  });
  // The other hive's copy goes only once this one is in place, so that the
  // add-in is never left registered nowhere.
  if (!written) return;
  std::int32_t err = 0;
  if (Force == kHKCU) {
    IgnoreErrors([&] { modRegistry::DeleteKey(modRegistry::HKEY_LOCAL_MACHINE, kAddinLoadKey, err); });
  } else if (Force == kHKLM) {
    IgnoreErrors([&] { modRegistry::DeleteKey(modRegistry::HKEY_CURRENT_USER, kAddinLoadKey, err); });
  }
}

// ---------------------------------------------------------------------------
// Single settings

modRegistry::HKEY RegSettings::pRootHive(ForceKeyLocation Force) const {
  if (Force == kHKLM || (Force != kHKCU && m_MultiUser)) return modRegistry::HKEY_LOCAL_MACHINE;
  return modRegistry::HKEY_CURRENT_USER;
}

std::string RegSettings::pReadString(const std::string& Name, const std::string& Default,
                                     ForceKeyLocation Force, bool Local) {
  if (pGoesToFile(Local)) return pReadElement(FullPath(Name), Default);
  try {
    std::int32_t err = 0;
    std::string value = modRegistry::GetString(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
    return err == 0 ? value : Default;
  } catch (...) {
    return Default;
  }
}

std::int32_t RegSettings::pReadLong(const std::string& Name, std::int32_t Default, ForceKeyLocation Force,
                                    bool Local) {
  if (pGoesToFile(Local)) return NumberOfText(pReadElement(FullPath(Name), std::to_string(Default)));
  try {
    std::int32_t err = 0;
    const std::int32_t value = modRegistry::GetDWORD(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
    return err == 0 ? value : Default;
  } catch (...) {
    return Default;
  }
}

bool RegSettings::pReadBool(const std::string& Name, bool Default, ForceKeyLocation Force, bool Local) {
  if (pGoesToFile(Local)) return pReadElement(FullPath(Name), Default ? "1" : "0") == "1";
  try {
    std::int32_t err = 0;
    const std::int32_t value = modRegistry::GetDWORD(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
    return err == 0 ? value != 0 : Default;
  } catch (...) {
    return Default;
  }
}

// A stored number too large for a 16-bit setting is unreadable, like any
// other: the default applies, and start-up goes on.
std::int16_t RegSettings::pReadInteger(const std::string& Name, std::int16_t Default, ForceKeyLocation Force,
                                       bool Local) {
  const std::int32_t value = pReadLong(Name, Default, Force, Local);
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    return Default;
  return static_cast<std::int16_t>(value);
}

std::int32_t RegSettings::pReadCount(const std::string& Name) {
  const std::int32_t count = pReadLong(Name, 0, kDefault, false);
  return count > MaxListCount ? 0 : count;
}

template <class WriteToRegistry>
void RegSettings::pWriteSetting(const std::string& Name, bool EqualsDefault, const std::string& Text,
                                ForceKeyLocation Force, bool Local, WriteToRegistry&& write) {
  IgnoreErrors([&] {
    if (EqualsDefault) {
      if (pGoesToFile(Local)) {
        pDeleteElement(FullPath(Name));
        return;
      }
      std::int32_t err = 0;
      modRegistry::DeleteValue(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
      if (err == 0) return;
      // The value could not be deleted: write the default over it instead.
    }
    if (pGoesToFile(Local)) {
      pWriteElement(FullPath(Name), Text);
      return;
    }
    std::int32_t err = 0;
    write(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
  });
}

void RegSettings::pWriteString(const std::string& Name, const std::string& Value,
                               std::optional<std::string> Default, ForceKeyLocation Force, bool Local) {
  pWriteSetting(Name, Default && *Default == Value, Value, Force, Local,
                [&](modRegistry::HKEY hive, const std::string& key, const std::string& value,
                    std::int32_t& err) { modRegistry::SetString(hive, key, value, Value, err); });
}

void RegSettings::pWriteLong(const std::string& Name, std::int32_t Value, std::optional<std::int32_t> Default,
                             ForceKeyLocation Force, bool Local) {
  pWriteSetting(Name, Default && *Default == Value, std::to_string(Value), Force, Local,
                [&](modRegistry::HKEY hive, const std::string& key, const std::string& value,
                    std::int32_t& err) { modRegistry::SetDWORD(hive, key, value, Value, err); });
}

void RegSettings::pWriteBool(const std::string& Name, bool Value, std::optional<bool> Default,
                             ForceKeyLocation Force, bool Local) {
  pWriteSetting(Name, Default && *Default == Value, Value ? "1" : "0", Force, Local,
                [&](modRegistry::HKEY hive, const std::string& key, const std::string& value,
                    std::int32_t& err) { modRegistry::SetDWORD(hive, key, value, Value ? 1 : 0, err); });
}

// ---------------------------------------------------------------------------
// Lists

std::shared_ptr<RegSettings::StringList> RegSettings::pReadStringList(const std::string& Name,
                                                                      std::int32_t Count,
                                                                      ForceKeyLocation Force) {
  auto list = std::make_shared<StringList>();
  for (std::int32_t i = 1; i <= Count; ++i) list->Add(pReadString(ElementName(Name, i), "", Force, false));
  return list;
}

std::shared_ptr<RegSettings::LongList> RegSettings::pReadLongList(const std::string& Name, std::int32_t Count,
                                                                  ForceKeyLocation Force) {
  auto list = std::make_shared<LongList>();
  for (std::int32_t i = 1; i <= Count; ++i) list->Add(pReadLong(ElementName(Name, i), 0, Force, false));
  return list;
}

// In the registry a list is rewritten from scratch; in the file, elements
// past the new end stay where they are and are never read.
void RegSettings::pDeleteListKey(const std::string& Name, ForceKeyLocation Force) {
  if (pGoesToFile(false)) return;
  std::int32_t err = 0;
  IgnoreErrors([&] { modRegistry::DeleteKey(pRootHive(Force), FullPath(Name), err); });
}

void RegSettings::pWriteStringList(const std::string& Name, const std::shared_ptr<StringList>& List,
                                   ForceKeyLocation Force) {
  pDeleteListKey(Name, Force);
  if (!List) return;
  for (std::int32_t i = 1; i <= List->Count(); ++i)
    pWriteString(ElementName(Name, i), List->Item(i), std::nullopt, Force, false);
}

void RegSettings::pWriteLongList(const std::string& Name, const std::shared_ptr<LongList>& List,
                                 ForceKeyLocation Force) {
  pDeleteListKey(Name, Force);
  if (!List) return;
  for (std::int32_t i = 1; i <= List->Count(); ++i)
    pWriteLong(ElementName(Name, i), List->Item(i), std::nullopt, Force, false);
}

// ---------------------------------------------------------------------------
// The enterprise settings file

std::string RegSettings::pReadElement(const std::string& FullPath, const std::string& DefaultText) {
  try {
    if (m_SettingsText.empty()) pLoadFile();
    if (modUtils::XmlTagExists(FullPath, m_SettingsText, true))
      return modUtils::GetXmlTag(FullPath, m_SettingsText, true);
    return DefaultText;
  } catch (...) {
    return DefaultText;
  }
}

// Readers drop the file's line breaks anyway, so a value loses nothing by
// going in without them; kept, a break followed by ";" would make the rest of
// the element a comment, and the setting could never be read or changed again.
void RegSettings::pWriteElement(const std::string& FullPath, const std::string& Value) {
  std::string text = Value;
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  if (!m_Batch) pLoadFile();
  m_SettingsText = modUtils::SetXmlTag(FullPath, m_SettingsText, text, true);
  if (!m_Batch) pSaveFile();
}

void RegSettings::pDeleteElement(const std::string& FullPath) {
  if (!m_Batch) pLoadFile();
  m_SettingsText = modUtils::RemoveXmlTag(FullPath, m_SettingsText, true);
  if (!m_Batch) pSaveFile();
}

// The file is read whole, so the held text is all of it or nothing: a read
// that fails half-way never leaves a truncated text to be saved back.
void RegSettings::pLoadFile() {
  if (m_Batch) return;
  m_SettingsText.clear();
  m_FileUnreadable = false;
  try {
    m_SettingsText = SettingsTextOf(win::ReadFile(EnterpriseSettingsPath()));
  } catch (const com::Error& e) {
    m_FileUnreadable = !IsMissingFileError(e.Number());
  } catch (...) {
    m_FileUnreadable = true;
  }
}

// The new text goes to a file beside the old one and then takes its place,
// so a failure half-way leaves every user's settings as they were.
void RegSettings::pSaveFile() {
  // Settings read as defaults from a file that exists but could not be read
  // would replace what every other user relies on.
  if (m_FileUnreadable) return;
  IgnoreErrors([&] {
    win::WriteFileAtomic(EnterpriseSettingsPath(),
                         kFileHeader + kCrLf + InsertLinebreaks(m_SettingsText) + kCrLf);
  });
}

bool RegSettings::pFileWriteTest() {
  try {
    const std::string path = EnterpriseSettingsPath();
    if (path.empty()) return false;
    std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!file.is_open()) return false;
    file.close();
    return !file.fail();
  } catch (...) {
    return false;
  }
}
