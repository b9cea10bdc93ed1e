// Every setting of the system as one object, read from storage as a whole
// and saved as a whole. Settings live in the registry (per user, or per
// machine when the add-in is registered for all users) or, when an
// administrator names one in the policy key, in an enterprise settings file
// shared by every user; the logging values are always kept on this machine.
// A value that cannot be read takes its default; a write that cannot be
// made is dropped, and Save then tells its caller; a save of the enterprise
// settings file that cannot be made is also logged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "addin/core/Export.h"
#include "addin/core/RegSettingsCatalogue.h"
#include "addin/core/SettingsEnums.h"
#include "host/com/Collection.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/win/Files.h"
#include "support/modRegistry.h"

namespace mapi {
class TVLMAPIUtils;
}

namespace settings_detail {
// How a type of the settings catalogue is held and handed out: texts by
// reference, other values by value, lists as the object's own list, never
// none.
template <class T>
struct SettingType {
  using Held = T;
  using Get = std::conditional_t<std::is_class_v<T>, const T&, T>;
  static Held Initial() { return T{}; }
  static Held Take(Held value) { return value; }
};
template <class E>
struct SettingType<com::Collection<E>> {
  using Held = std::shared_ptr<com::Collection<E>>;
  using Get = Held;
  static Held Initial() { return std::make_shared<com::Collection<E>>(); }
  static Held Take(Held value) { return value ? value : Initial(); }
};

// What the enterprise settings file held when it was last loaded.
enum class FileState {
  Missing,     // no file: saving creates it
  Settings,    // a settings file, or a blank one
  Foreign,     // some other file, which saving must leave alone
  Unreadable,  // there, but its text is not known: saving would lose it
};

// The enterprise settings file as it was last loaded: what it held, the file
// itself (which a save replaces, and no other), and why it could not be read.
struct SettingsFile {
  FileState state = FileState::Missing;
  win::WalkedFile read;
  std::string unreadable;
};
}  // namespace settings_detail

class PLH_EXPORT RegSettings : public com::Object {
  template <class T>
  using SettingType = settings_detail::SettingType<T>;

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
  // processing delay useless, ProcessingDelay reads as 0. Raises only what
  // finding the default log folder raises.
  void Read(bool JustCritical, bool IsOutlook9, bool IsOutlook12OrHigher);
  // Writes every stored setting; a value equal to its default is deleted.
  // A write that is refused does not stop the others; once all are made,
  // Save raises, naming where the first refused one was to go.
  void Save(bool IsOutlook9);

  // Whether Save can write now, where it would write: the enterprise settings
  // file or the settings key in the hive that Force selects. Never raises.
  bool HasWriteAccess(ForceKeyLocation Force = kDefault);
  // The policy's file, "" when none is set; never raises. It is the value
  // kEnterpriseSettingsPathName of the policy key, the user's when it names
  // a file, else the machine's.
  static constexpr char kPolicyKey[] = "Software\\Policies\\Tarvello\\PLH";
  static constexpr char kEnterpriseSettingsPathName[] = "EnterpriseSettingsPath";
  std::string EnterpriseSettingsPath();
  // True when no file is set, or the policy allows or does not say; never raises.
  bool AllowLocalOverride();
  // t with each element on a line of its own (CR LF after each closing tag
  // that an opening tag or the end follows).
  std::string InsertLinebreaks(const std::string& t) const;

  // Per-user values, stored at once by their setters.
  bool DialogSuppressed(SuppressableDialogs Dialog);
  void SetDialogSuppressed(SuppressableDialogs Dialog, bool value);
  void DialogSuppressReset();
  bool UserFirstRun();
  void SetUserFirstRun(bool value);
  // A folder the settings name was not watched as the last session ended:
  // what came into it then raised no event the add-in heard.
  bool FoldersMissed();
  void SetFoldersMissed(bool value);
  // The oldest items those folders may have missed, when the user's first
  // run missed some: nothing older came while the add-in was there. None
  // when not known (the marks of the logged items bound what was missed).
  std::optional<com::Date> FoldersMissedSince();
  void SetFoldersMissedSince(std::optional<com::Date> value);
  // An item for a later start, or a later attempt in this session, to take
  // up: one whose logging the add-in's stop cut off, or whose job met a
  // failure that may pass and left it unmarked. Its entry and store
  // identifiers; whether the item was left tagged "Processing" (its untagging
  // failed), a tag that is then the add-in's own to clear; how many times
  // its job has failed so; and whether it is filed, only that tag being left
  // to clear (an item, or one of its copies, whose last save failed).
  struct UnfinishedItem {
    std::string EntryID;
    std::string StoreID;
    bool StillTagged = false;
    std::int32_t Tries = 0;
    bool Filed = false;
    bool operator==(const UnfinishedItem&) const = default;
  };
  using UnfinishedItemList = std::vector<UnfinishedItem>;
  // The items in the order they were remembered. A list that cannot be
  // read is empty. An entry of the earlier layout, which did not say, reads
  // as left tagged, never tried and not filed.
  UnfinishedItemList UnfinishedItems();
  // Appends the item, or, when the list holds it already (the same
  // identifiers), keeps one entry of the two: the new one, with the higher
  // count of tries and left tagged if either says so. False when the list
  // already holds MaxListCount other items (none of those is dropped for
  // it), or when the registry refuses the write: the item is then not on
  // the list.
  bool AddUnfinishedItem(const UnfinishedItem& Item);
  // Empties the list; a key that cannot be deleted is emptied by its count.
  void ClearUnfinishedItems();

  // The first folderset whose contact folder the MAPI library finds equal
  // (entry and store identifiers), as a 32-bit number; Empty when none is.
  // The library's errors reach the caller.
  com::Variant utilFindFoldersetIndex(const std::string& ContactFolderEntryID,
                                      const std::string& ContactFolderStoreID,
                                      const std::shared_ptr<mapi::TVLMAPIUtils>& MAPIUtils);

  // Registers the add-in with the mail client for this user (kHKCU) or for
  // every user (kHKLM, and kDefault). kHKCU and kHKLM then remove the other
  // hive's copy, once this one is in place; kDefault removes neither. Never
  // raises.
  void WriteAddinLoader(ForceKeyLocation Force);

  // Where the shared settings are kept: set by Read, and again by Save, which
  // decides it afresh from DontUseEnterpriseSettings and the policy.
  bool UsingEnterpriseSettings() const { return m_UsingEnterpriseSettings; }
  void SetUsingEnterpriseSettings(bool value) { m_UsingEnterpriseSettings = value; }
  // The last Read found the shared settings file there but could not read
  // it (a share that does not answer, say): the shared settings it gave are
  // the defaults, not what the file holds, and nothing may be decided on them.
  bool SharedSettingsUnknown() const { return m_SharedSettingsUnknown; }
  bool MultiUser() const { return m_MultiUser; }
  void SetMultiUser(bool value) { m_MultiUser = value; }

  // The stored settings (RegSettingsCatalogue.h). A list getter gives the
  // object's own list, so a caller's edits change the settings; setting no
  // list gives an empty one.
#define PLH_SETTING_ACCESSORS_Plain(Type, Property)           \
  SettingType<Type>::Get Property() const {                   \
    return m_##Property;                                      \
  }                                                           \
  void Set##Property(SettingType<Type>::Held value) {         \
    m_##Property = SettingType<Type>::Take(std::move(value)); \
  }
#define PLH_SETTING_ACCESSORS_Own(Type, Property)
#define PLH_SETTING_ACCESSORS(Stretch, Kept, Type, Property, StoredAs, Default, Accessors) \
  PLH_SETTING_ACCESSORS_##Accessors(Type, Property)
  PLH_REGSETTINGS(PLH_SETTING_ACCESSORS)
#undef PLH_SETTING_ACCESSORS
#undef PLH_SETTING_ACCESSORS_Own
#undef PLH_SETTING_ACCESSORS_Plain

  // What the running add-in uses: 0 where Read forced it, while Save keeps
  // the stored value. Setting the value that the property shows changes
  // nothing.
  std::int32_t ProcessingDelay() const {
    return m_ProcessingDelayForced ? 0 : m_ProcessingDelay;
  }
  void SetProcessingDelay(std::int32_t value);

  // A stored list count above this, or below 0, is taken for damage, not for
  // a list: it reads as 0 instead of making Read run for hours on the
  // client's thread, or leaving the lists out of step with their count.
  static constexpr std::int32_t MaxListCount = 10000;

 private:
  // The stretches of the catalogue and where a setting is kept
  // (RegSettingsCatalogue.h).
  enum class Stretch { Logging, Override, Main, Contacts, Search, Tail };
  enum class Kept { Local, Shared, LocalOverride };
  // The default of a list count: there is none, Save always writes it.
  struct ListCountTag {};
  static constexpr ListCountTag ListCount{};

  void ReadStretch(Stretch Part);
  void SaveStretch(Stretch Part);
  void ReadSetting(bool& Value, const char* Name, bool Default, Kept Where);
  void ReadSetting(std::int32_t& Value, const char* Name, std::int32_t Default, Kept Where);
  void ReadSetting(std::int16_t& Value, const char* Name, std::int16_t Default, Kept Where);
  void ReadSetting(std::string& Value, const char* Name, const std::string& Default, Kept Where);
  void ReadSetting(std::int32_t& Count, const char* Name, ListCountTag, Kept Where);
  void ReadSetting(std::shared_ptr<StringList>& List, const char* Name, std::int32_t Count, Kept Where);
  void ReadSetting(std::shared_ptr<LongList>& List, const char* Name, std::int32_t Count, Kept Where);
  template <class E>
  requires std::is_enum_v<E>
  void ReadSetting(E& Value, const char* Name, E Default, Kept Where) {
    std::int32_t number = 0;
    ReadSetting(number, Name, static_cast<std::int32_t>(Default), Where);
    Value = static_cast<E>(number);
  }
  void SaveSetting(bool Value, const char* Name, bool Default, Kept Where);
  void SaveSetting(std::int32_t Value, const char* Name, std::int32_t Default, Kept Where);
  void SaveSetting(const std::string& Value, const char* Name, const std::string& Default, Kept Where);
  void SaveSetting(std::int32_t Count, const char* Name, ListCountTag, Kept Where);
  void SaveSetting(const std::shared_ptr<StringList>& List, const char* Name, std::int32_t, Kept Where);
  void SaveSetting(const std::shared_ptr<LongList>& List, const char* Name, std::int32_t, Kept Where);
  template <class E>
  requires std::is_enum_v<E>
  void SaveSetting(E Value, const char* Name, E Default, Kept Where) {
    SaveSetting(static_cast<std::int32_t>(Value), Name, static_cast<std::int32_t>(Default), Where);
  }

  modRegistry::HKEY pRootHive(ForceKeyLocation Force) const;
  // Where Save puts the shared settings, decided when asked: in the
  // enterprise settings file unless the user overrides it where the policy
  // allows, or no file is named.
  bool UsesEnterpriseFile();
  bool GoesToFile(bool Local) const {
    return !Local && m_UsingEnterpriseSettings;
  }

  // Single settings never raise: a value that cannot be read gives the
  // default, and a write that cannot be made is dropped.
  std::string pReadString(const std::string& Name, const std::string& Default, ForceKeyLocation Force,
                          bool Local);
  std::int32_t pReadLong(const std::string& Name, std::int32_t Default, ForceKeyLocation Force, bool Local);
  bool pReadBool(const std::string& Name, bool Default, ForceKeyLocation Force, bool Local);

  // False when the registry refused the write (noted for Save to report);
  // a write to the settings file reports only through Save.
  bool pWriteString(const std::string& Name, const std::string& Value, std::optional<std::string> Default,
                    ForceKeyLocation Force, bool Local);
  bool pWriteLong(const std::string& Name, std::int32_t Value, std::optional<std::int32_t> Default,
                  ForceKeyLocation Force, bool Local);
  bool pWriteBool(const std::string& Name, bool Value, std::optional<bool> Default, ForceKeyLocation Force,
                  bool Local);
  template <class WriteToRegistry>
  bool WriteSetting(const std::string& Name, bool EqualsDefault, const std::string& Text,
                    ForceKeyLocation Force, bool Local, WriteToRegistry&& write);

  std::shared_ptr<StringList> pReadStringList(const std::string& Name, std::int32_t Count,
                                              ForceKeyLocation Force);
  std::shared_ptr<LongList> pReadLongList(const std::string& Name, std::int32_t Count,
                                          ForceKeyLocation Force);
  void pWriteStringList(const std::string& Name, const std::shared_ptr<StringList>& List,
                        ForceKeyLocation Force);
  void pWriteLongList(const std::string& Name, const std::shared_ptr<LongList>& List, ForceKeyLocation Force);
  void DeleteListKey(const std::string& Name, ForceKeyLocation Force);
  // Write the entry at its position; the entries from position 1, then
  // their count. False when the registry refused a write.
  bool WriteUnfinishedItem(std::int32_t Index, const UnfinishedItem& Item);
  bool WriteUnfinishedItems(const UnfinishedItemList& Items);

  // The enterprise settings file. None of these raises; a save that cannot
  // be made is logged.
  std::string pReadElement(const std::string& FullPath, const std::string& DefaultText);
  void pWriteElement(const std::string& FullPath, const std::string& Value);
  void pDeleteElement(const std::string& FullPath);
  template <class Edit>
  bool EditSettingsText(const char* ProcName, const std::string& FullPath, Edit&& edit);
  // A write that was not made: the first is what Save reports, naming the
  // key or file it was to go to. The file's is logged with why.
  void NoteUnsaved(std::int32_t Number, const std::string& Where);
  void FileUnsaved(const char* ProcName, std::int32_t Number, const std::string& Why);
  void pLoadFile();
  void pSaveFile();
  bool pFileWriteTest();

  bool m_UsingEnterpriseSettings = false;
  bool m_SharedSettingsUnknown = false;
  bool m_MultiUser = false;
#define PLH_SETTING_MEMBER(Stretch, Kept, Type, Property, StoredAs, Default, Accessors) \
  SettingType<Type>::Held m_##Property = SettingType<Type>::Initial();
  PLH_REGSETTINGS(PLH_SETTING_MEMBER)
#undef PLH_SETTING_MEMBER
  // Set where Read forced ProcessingDelay to 0 for the running client.
  bool m_ProcessingDelayForced = false;

  // The enterprise settings text as last loaded and edited.
  std::string m_SettingsText;
  settings_detail::SettingsFile m_File;
  // Set while Save runs: file writes then only change the held text.
  bool m_Batch = false;
  // The first write of the running Save that was not made.
  std::optional<com::Error> m_Unsaved;
};
