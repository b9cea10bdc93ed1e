#include "addin/core/RegSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include "host/com/CollectionObject.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/win/Files.h"
#include "support/CachedError.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace {

const std::string kSettingsKey = "Software\\Tarvello\\PLH";
const std::string kAddinLoadKey = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";
const std::string kFileHeader = "; PLH3.0.x Settings File";
const std::string kCrLf = "\r\n";
// The items to take up later: a list of the user's own, in the registry
// whatever the shared settings use, with a count, two lists of identifiers,
// a list of flags (1: left tagged), the tries and a list of flags (1: filed).
const std::string kUnfinished = "UnfinishedItems";
const std::string kUnfinishedCount = kUnfinished + "\\Count";
const std::string kUnfinishedEntryIDs = kUnfinished + "\\EntryID";
const std::string kUnfinishedStoreIDs = kUnfinished + "\\StoreID";
const std::string kUnfinishedTagged = kUnfinished + "\\Tagged";
const std::string kUnfinishedTries = kUnfinished + "\\Tries";
const std::string kUnfinishedFiled = kUnfinished + "\\Filed";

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

using settings_detail::FileState;
using settings_detail::SettingsFile;

// A file is taken for a settings file when it is blank or its first line is
// the marker that every save writes there.
bool IsSettingsFile(const std::string& Contents) {
  if (Contents.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  std::string first = Contents.substr(0, Contents.find_first_of("\r\n"));
  first.erase(first.find_last_not_of(" \t") + 1);
  return first == kFileHeader;
}

// The file that the policy's path leads to, walked once: the save puts its
// text in place of this very file, and of no other that the path may lead to
// by then. Text receives its settings text.
SettingsFile LoadSettingsFile(const std::string& Path, std::string& Text) {
  Text.clear();
  SettingsFile file;
  if (Path.empty()) return file;
  try {
    file.read = win::ReadWalkedFile(Path, win::RefuseForeignLink);
  } catch (const com::Error& e) {
    file.state = FileState::Unreadable;
    file.unreadable = e.Description();
    return file;
  }
  if (!file.read.file) return file;
  file.state = IsSettingsFile(file.read.contents) ? FileState::Settings : FileState::Foreign;
  Text = SettingsTextOf(std::exchange(file.read.contents, {}));
  return file;
}

// Why the file must not be replaced; none when it may.
std::optional<std::string> RefusalOf(const SettingsFile& File) {
  switch (File.state) {
    case FileState::Foreign:
      return "it is not a settings file (its first line is not the settings marker), so it was left as it is";
    case FileState::Unreadable:
      // Settings read as defaults would replace what every other user relies on.
      return "it was left as it is, since it could not be read: " + File.unreadable;
    default:
      return std::nullopt;
  }
}

constexpr std::int32_t kNotSavedText = 3001;

// A catalogue value as a late-bound caller receives it; a list comes as the
// object's own list, so the caller's edits change the settings.
template <class T>
com::Variant LateBound(const T& Value) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<std::int32_t>(Value);
  } else {
    return Value;
  }
}
template <class E>
com::Variant LateBound(const std::shared_ptr<com::Collection<E>>& List) {
  return com::Variant(std::make_shared<com::CollectionObject<E>>(List));
}

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<com::Collection<E>> : std::true_type {
  using Element = E;
};

// A late-bound caller's value as a catalogue value. A list is any object
// with Count and Item, copied: no two settings objects share a list.
template <class T>
auto FromLateBound(const com::Variant& v) {
  if constexpr (IsList<T>::value) {
    return com::CollectionObject<typename IsList<T>::Element>::CopyOf(com::Required(v.AsObject()));
  } else if constexpr (std::is_same_v<T, bool>) {
    return v.AsBool();
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return v.AsInteger();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.AsString();
  } else {
    return static_cast<T>(v.AsLong());
  }
}

}  // namespace

RegSettings::RegSettings() {
  std::int32_t err = 0;
  m_MultiUser = modRegistry::KeyExists(modRegistry::HKEY_LOCAL_MACHINE, kAddinLoadKey, err);
}

void RegSettings::SetProcessingDelay(std::int32_t value) {
  if (value == ProcessingDelay()) return;
  m_ProcessingDelay = value;
  m_ProcessingDelayForced = false;
}

// ---------------------------------------------------------------------------
// Read and Save

void RegSettings::Read(bool JustCritical, bool IsOutlook9, bool IsOutlook12OrHigher) {
  ReadStretch(Stretch::Logging);
  m_LogPath = modUtils::StripTrailingBackslash(m_LogPath);
  if (JustCritical) return;

  ReadStretch(Stretch::Override);
  m_UsingEnterpriseSettings = UsesEnterpriseFile();
  if (m_UsingEnterpriseSettings) pLoadFile();
  // The file is loaded again for each setting while its text is empty: a
  // file that could not be read at any of these leaves some settings unknown.
  bool unknown = m_UsingEnterpriseSettings && m_File.state == FileState::Unreadable;
  for (Stretch part : {Stretch::Main, Stretch::Contacts, Stretch::Search, Stretch::Tail}) ReadStretch(part);
  m_SharedSettingsUnknown = unknown || (m_UsingEnterpriseSettings && m_File.state == FileState::Unreadable);

  // These clients raise item events only once an item is complete, so the
  // add-in handles new items at once. The stored value stays what it was:
  // other users of the same settings may run a client that needs it.
  m_ProcessingDelayForced = IsOutlook9 || IsOutlook12OrHigher;
}

void RegSettings::Save(bool) {
  Propagates("RegSettings", "Save", [&] {
    m_Unsaved.reset();
    // Where the settings go is decided now, not by the Read before: a user
    // who has just opted out of the shared file must not write into it.
    m_UsingEnterpriseSettings = UsesEnterpriseFile();
    if (m_UsingEnterpriseSettings) pLoadFile();
    {
      struct Batch {
        bool& flag;
        explicit Batch(bool& f) : flag(f) { flag = true; }
        ~Batch() { flag = false; }
      } batch(m_Batch);
      // New elements are appended to the file in this order.
      for (Stretch part : {Stretch::Logging, Stretch::Override, Stretch::Main, Stretch::Search,
                           Stretch::Contacts, Stretch::Tail})
        SaveStretch(part);
    }
    if (m_UsingEnterpriseSettings) pSaveFile();
    // Whatever could be written is; the user who saved learns what was not.
    if (const auto unsaved = std::exchange(m_Unsaved, std::nullopt)) throw *unsaved;
  });
}

void RegSettings::ReadStretch(Stretch Part) {
#define PLH_READ_SETTING(Str, Where, Type, Property, StoredAs, Default, Accessors) \
  if (Part == Stretch::Str) ReadSetting(m_##Property, StoredAs, Default, Kept::Where);
  PLH_REGSETTINGS(PLH_READ_SETTING)
#undef PLH_READ_SETTING
}

void RegSettings::SaveStretch(Stretch Part) {
#define PLH_SAVE_SETTING(Str, Where, Type, Property, StoredAs, Default, Accessors) \
  if (Part == Stretch::Str) SaveSetting(m_##Property, StoredAs, Default, Kept::Where);
  PLH_REGSETTINGS(PLH_SAVE_SETTING)
#undef PLH_SAVE_SETTING
}

// ---------------------------------------------------------------------------
// One catalogue row, by its type

void RegSettings::ReadSetting(bool& Value, const char* Name, bool Default, Kept Where) {
  Value = pReadBool(Name, Default, kDefault, Where != Kept::Shared);
  if (Where == Kept::LocalOverride) Value = Value && AllowLocalOverride();
}

void RegSettings::ReadSetting(std::int32_t& Value, const char* Name, std::int32_t Default, Kept Where) {
  Value = pReadLong(Name, Default, kDefault, Where != Kept::Shared);
}

// A stored number too large for a 16-bit setting is unreadable, like any
// other: the default applies, and start-up goes on.
void RegSettings::ReadSetting(std::int16_t& Value, const char* Name, std::int16_t Default, Kept Where) {
  const std::int32_t value = pReadLong(Name, Default, kDefault, Where != Kept::Shared);
  const bool fits =
      value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
  Value = fits ? static_cast<std::int16_t>(value) : Default;
}

void RegSettings::ReadSetting(std::string& Value, const char* Name, const std::string& Default, Kept Where) {
  Value = pReadString(Name, Default, kDefault, Where != Kept::Shared);
}

void RegSettings::ReadSetting(std::int32_t& Count, const char* Name, ListCountTag, Kept Where) {
  ReadSetting(Count, Name, 0, Where);
  if (Count < 0 || Count > MaxListCount) Count = 0;
}

void RegSettings::ReadSetting(std::shared_ptr<StringList>& List, const char* Name, std::int32_t Count, Kept) {
  List = pReadStringList(Name, Count, kDefault);
}

void RegSettings::ReadSetting(std::shared_ptr<LongList>& List, const char* Name, std::int32_t Count, Kept) {
  List = pReadLongList(Name, Count, kDefault);
}

void RegSettings::SaveSetting(bool Value, const char* Name, bool Default, Kept Where) {
  // The property keeps what the user chose; only the override the policy
  // allows is stored.
  if (Where == Kept::LocalOverride) Value = Value && AllowLocalOverride();
  pWriteBool(Name, Value, Default, kDefault, Where != Kept::Shared);
}

void RegSettings::SaveSetting(std::int32_t Value, const char* Name, std::int32_t Default, Kept Where) {
  pWriteLong(Name, Value, Default, kDefault, Where != Kept::Shared);
}

void RegSettings::SaveSetting(const std::string& Value, const char* Name, const std::string& Default,
                              Kept Where) {
  pWriteString(Name, Value, Default, kDefault, Where != Kept::Shared);
}

void RegSettings::SaveSetting(std::int32_t Count, const char* Name, ListCountTag, Kept Where) {
  pWriteLong(Name, Count, std::nullopt, kDefault, Where != Kept::Shared);
}

void RegSettings::SaveSetting(const std::shared_ptr<StringList>& List, const char* Name, std::int32_t, Kept) {
  pWriteStringList(Name, List, kDefault);
}

void RegSettings::SaveSetting(const std::shared_ptr<LongList>& List, const char* Name, std::int32_t, Kept) {
  pWriteLongList(Name, List, kDefault);
}

// Late-bound callers: the logging client and the options page. A setting
// is read with no argument and written with one.
com::Variant RegSettings::Invoke(std::string_view name, com::Args& args) {
  auto noArguments = [&] { com::ExpectArgs(args, 0); };
  auto property = [&](auto get, auto set) { return com::Property(args, get, set); };
#define PLH_LATE_BOUND_SETTING(Str, Where, Type, Property, StoredAs, Default, Accessors)    \
  if (com::IEquals(name, #Property)) {                                                      \
    return property([&] { return LateBound(Property()); },                                  \
                    [&](const com::Variant& v) { Set##Property(FromLateBound<Type>(v)); }); \
  }
  PLH_REGSETTINGS(PLH_LATE_BOUND_SETTING)
#undef PLH_LATE_BOUND_SETTING
  if (com::IEquals(name, "Read")) {
    if (args.size() != 3) com::Raise(com::errWrongArgCount);
    Read(args[0].AsBool(), args[1].AsBool(), args[2].AsBool());
    return {};
  }
  if (com::IEquals(name, "Save")) {
    if (args.size() != 1) com::Raise(com::errWrongArgCount);
    Save(args[0].AsBool());
    return {};
  }
  if (com::IEquals(name, "HasWriteAccess")) {
    if (args.size() > 1) com::Raise(com::errWrongArgCount);
    return HasWriteAccess(args.empty() ? kDefault : static_cast<ForceKeyLocation>(args[0].AsLong()));
  }
  if (com::IEquals(name, "UsingEnterpriseSettings"))
    return property([&] { return com::Variant(UsingEnterpriseSettings()); },
                    [&](const com::Variant& v) { SetUsingEnterpriseSettings(v.AsBool()); });
  if (com::IEquals(name, "MultiUser"))
    return property([&] { return com::Variant(MultiUser()); },
                    [&](const com::Variant& v) { SetMultiUser(v.AsBool()); });
  if (com::IEquals(name, "EnterpriseSettingsPath")) {
    noArguments();
    return EnterpriseSettingsPath();
  }
  if (com::IEquals(name, "AllowLocalOverride")) {
    noArguments();
    return AllowLocalOverride();
  }
  if (com::IEquals(name, "DialogSuppressReset")) {
    noArguments();
    DialogSuppressReset();
    return {};
  }
  if (com::IEquals(name, "utilFindFoldersetIndex")) {
    if (args.size() != 3) com::Raise(com::errWrongArgCount);
    return utilFindFoldersetIndex(args[0].AsString(), args[1].AsString(),
                                  com::As<mapi::TVLMAPIUtils>(args[2].AsObject()));
  }
  return com::Object::Invoke(name, args);
}

// ---------------------------------------------------------------------------
// Policy, access and per-user values

std::string RegSettings::EnterpriseSettingsPath() {
  std::int32_t err = 0;
  const std::string user =
      modRegistry::GetString(modRegistry::HKEY_CURRENT_USER, kPolicyKey, kEnterpriseSettingsPathName, err);
  if (err == 0 && !user.empty()) return user;
  const std::string machine =
      modRegistry::GetString(modRegistry::HKEY_LOCAL_MACHINE, kPolicyKey, kEnterpriseSettingsPathName, err);
  return err == 0 ? machine : std::string();
}

bool RegSettings::AllowLocalOverride() {
  if (EnterpriseSettingsPath().empty()) return true;
  std::int32_t err = 0;
  const std::int32_t allow =
      modRegistry::GetDWORD(modRegistry::HKEY_LOCAL_MACHINE, kPolicyKey, "AllowLocalOverride", err);
  return err != 0 || allow == 1;
}

bool RegSettings::UsesEnterpriseFile() {
  if (m_DontUseEnterpriseSettings && AllowLocalOverride()) return false;
  return !EnterpriseSettingsPath().empty();
}

// Asks about the place that Save would write now, so the two agree.
bool RegSettings::HasWriteAccess(ForceKeyLocation Force) {
  if (UsesEnterpriseFile()) return pFileWriteTest();
  return modRegistry::HasWriteAccess(pRootHive(Force), kSettingsKey).value_or(false);
}

// Each element on a line of its own: a break goes after a closing tag that
// an opening tag or the end of the text follows, never by counting ">", so
// every line but the first begins with "<" whatever an administrator's hand
// left in the text. A value can then never begin a line, where a ";" would
// turn it into a comment; nor can the first line, which a blank guards.
std::string RegSettings::InsertLinebreaks(const std::string& t) const {
  std::string out = !t.empty() && t.front() == ';' ? " " : "";
  out.reserve(t.size() + t.size() / 16);
  std::size_t pos = 0;
  while (pos < t.size()) {
    const std::size_t close = t.find("</", pos);
    const std::size_t end = close == std::string::npos ? std::string::npos : t.find('>', close);
    if (end == std::string::npos) break;
    out.append(t, pos, end + 1 - pos);
    pos = end + 1;
    if (pos == t.size() || t[pos] == '<') out += kCrLf;
  }
  out.append(t, pos);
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
  modRegistry::DeleteKey(modRegistry::HKEY_CURRENT_USER, kSettingsKey + "\\SuppressDialogs", err);
}

bool RegSettings::UserFirstRun() {
  return pReadBool("UserFirstRun", true, kHKCU, true);
}

void RegSettings::SetUserFirstRun(bool value) {
  pWriteBool("UserFirstRun", value, std::nullopt, kHKCU, true);
}

bool RegSettings::FoldersMissed() {
  return pReadBool("FoldersMissed", false, kHKCU, true);
}

void RegSettings::SetFoldersMissed(bool value) {
  pWriteBool("FoldersMissed", value, std::nullopt, kHKCU, true);
}

// The date's own number as text, exactly: a time rounded to the second
// could leave out an item of the second the add-in started in.
std::optional<com::Date> RegSettings::FoldersMissedSince() {
  const std::string text = pReadString("FoldersMissedSince", "", kHKCU, true);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return com::Date{value};
}

void RegSettings::SetFoldersMissedSince(std::optional<com::Date> value) {
  char text[64] = "";
  if (value) *std::to_chars(text, text + sizeof text - 1, value->value).ptr = '\0';
  pWriteString("FoldersMissedSince", text, std::string(), kHKCU, true);
}

RegSettings::UnfinishedItemList RegSettings::UnfinishedItems() {
  std::int32_t count = pReadLong(kUnfinishedCount, 0, kHKCU, true);
  if (count < 0 || count > MaxListCount) count = 0;
  UnfinishedItemList items;
  for (std::int32_t i = 1; i <= count; ++i) {
    UnfinishedItem item;
    item.EntryID = pReadString(ElementName(kUnfinishedEntryIDs, i), "", kHKCU, true);
    if (item.EntryID.empty()) continue;
    item.StoreID = pReadString(ElementName(kUnfinishedStoreIDs, i), "", kHKCU, true);
    // The earlier layout did not say whether the stop's untag failed: its
    // entry is taken as one whose did, which clears only a "Processing" tag
    // on an item that carries no mark, rather than leave that item tagged.
    item.StillTagged = pReadBool(ElementName(kUnfinishedTagged, i), true, kHKCU, true);
    item.Tries = std::max(0, pReadLong(ElementName(kUnfinishedTries, i), 0, kHKCU, true));
    item.Filed = pReadBool(ElementName(kUnfinishedFiled, i), false, kHKCU, true);
    if (!item.StoreID.empty()) items.push_back(std::move(item));
  }
  return items;
}

namespace {

bool SameUnfinishedItem(const RegSettings::UnfinishedItem& a, const std::string& EntryID,
                        const std::string& StoreID) {
  return com::IEquals(a.EntryID, EntryID) && com::IEquals(a.StoreID, StoreID);
}

}  // namespace

bool RegSettings::WriteUnfinishedItem(std::int32_t Index, const UnfinishedItem& Item) {
  return pWriteString(ElementName(kUnfinishedEntryIDs, Index), Item.EntryID, std::nullopt, kHKCU, true) &&
         pWriteString(ElementName(kUnfinishedStoreIDs, Index), Item.StoreID, std::nullopt, kHKCU, true) &&
         pWriteBool(ElementName(kUnfinishedTagged, Index), Item.StillTagged, std::nullopt, kHKCU, true) &&
         pWriteLong(ElementName(kUnfinishedTries, Index), Item.Tries, std::nullopt, kHKCU, true) &&
         pWriteBool(ElementName(kUnfinishedFiled, Index), Item.Filed, std::nullopt, kHKCU, true);
}

// The count goes last, and only once the entries are there: a list the
// registry refuses keeps what it held.
bool RegSettings::WriteUnfinishedItems(const UnfinishedItemList& Items) {
  std::int32_t i = 0;
  for (const auto& item : Items)
    if (!WriteUnfinishedItem(++i, item)) return false;
  return pWriteLong(kUnfinishedCount, i, std::nullopt, kHKCU, true);
}

bool RegSettings::AddUnfinishedItem(const UnfinishedItem& Item) {
  auto items = UnfinishedItems();
  const auto same = std::find_if(items.begin(), items.end(), [&](const UnfinishedItem& e) {
    return SameUnfinishedItem(e, Item.EntryID, Item.StoreID);
  });
  if (same != items.end()) {
    // Its tries are never counted down: the bound on them holds whoever
    // handed the item over last.
    UnfinishedItem kept = Item;
    kept.Tries = std::max(Item.Tries, same->Tries);
    kept.StillTagged = Item.StillTagged || same->StillTagged;
    if (kept == *same) return true;
    *same = std::move(kept);
    return WriteUnfinishedItems(items);
  }
  std::int32_t count = pReadLong(kUnfinishedCount, 0, kHKCU, true);
  // A full list keeps what it holds: only the item that does not fit is dropped.
  if (count == MaxListCount) return false;
  // A count out of range (damaged, or no list yet) is taken as an empty list.
  if (count < 0 || count > MaxListCount) count = 0;
  ++count;
  return WriteUnfinishedItem(count, Item) && pWriteLong(kUnfinishedCount, count, std::nullopt, kHKCU, true);
}

void RegSettings::ClearUnfinishedItems() {
  std::int32_t err = 0;
  modRegistry::DeleteKey(modRegistry::HKEY_CURRENT_USER, FullPath(kUnfinished), err);
  // A key that may be written but not deleted is emptied by its count, or
  // the items appended next would follow those it still held.
  if (err != 0) pWriteLong(kUnfinishedCount, 0, std::nullopt, kHKCU, true);
}

com::Variant RegSettings::utilFindFoldersetIndex(const std::string& ContactFolderEntryID,
                                                 const std::string& ContactFolderStoreID,
                                                 const std::shared_ptr<mapi::TVLMAPIUtils>& MAPIUtils) {
  return Propagates("RegSettings", "utilFindFoldersetIndex", [&]() -> com::Variant {
    for (std::int32_t i = 1; i <= m_FoldersetCount; ++i) {
      if (!MAPIUtils) com::Raise(com::errObjectNotSet);
      const bool sameEntry = MAPIUtils->CompareIDs(ContactFolderEntryID, m_ContactFolderEntryIDs->Item(i));
      const bool sameStore = MAPIUtils->CompareIDs(ContactFolderStoreID, m_ContactFolderStoreIDs->Item(i));
      if (sameEntry && sameStore) return com::Variant(i);
    }
    return com::Variant();
  });
}

void RegSettings::WriteAddinLoader(ForceKeyLocation Force) {
  const auto hive = Force == kHKCU ? modRegistry::HKEY_CURRENT_USER : modRegistry::HKEY_LOCAL_MACHINE;
  std::int32_t err = 0;
  modRegistry::SetString(hive, kAddinLoadKey, "FriendlyName", "PLH", err);
  if (err == 0) modRegistry::SetString(hive, kAddinLoadKey, "Description", "Tallyweave 3.0", err);
  if (err == 0) modRegistry::SetDWORD(hive, kAddinLoadKey, "LoadBehavior", 3, err);
  // The other hive's copy goes only once this one is in place, so that the
  // add-in is never left registered nowhere.
  if (err != 0) return;
  if (Force == kHKCU) modRegistry::DeleteKey(modRegistry::HKEY_LOCAL_MACHINE, kAddinLoadKey, err);
  if (Force == kHKLM) modRegistry::DeleteKey(modRegistry::HKEY_CURRENT_USER, kAddinLoadKey, err);
}

// ---------------------------------------------------------------------------
// Single settings

modRegistry::HKEY RegSettings::pRootHive(ForceKeyLocation Force) const {
  if (Force == kHKLM || (Force != kHKCU && m_MultiUser)) return modRegistry::HKEY_LOCAL_MACHINE;
  return modRegistry::HKEY_CURRENT_USER;
}

std::string RegSettings::pReadString(const std::string& Name, const std::string& Default,
                                     ForceKeyLocation Force, bool Local) {
  if (GoesToFile(Local)) return pReadElement(FullPath(Name), Default);
  std::int32_t err = 0;
  std::string value = modRegistry::GetString(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
  return err == 0 ? value : Default;
}

std::int32_t RegSettings::pReadLong(const std::string& Name, std::int32_t Default, ForceKeyLocation Force,
                                    bool Local) {
  if (GoesToFile(Local)) return NumberOfText(pReadElement(FullPath(Name), std::to_string(Default)));
  std::int32_t err = 0;
  const std::int32_t value = modRegistry::GetDWORD(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
  return err == 0 ? value : Default;
}

bool RegSettings::pReadBool(const std::string& Name, bool Default, ForceKeyLocation Force, bool Local) {
  if (GoesToFile(Local)) return pReadElement(FullPath(Name), Default ? "1" : "0") == "1";
  std::int32_t err = 0;
  const std::int32_t value = modRegistry::GetDWORD(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
  return err == 0 ? value != 0 : Default;
}

template <class WriteToRegistry>
bool RegSettings::WriteSetting(const std::string& Name, bool EqualsDefault, const std::string& Text,
                               ForceKeyLocation Force, bool Local, WriteToRegistry&& write) {
  if (EqualsDefault) {
    if (GoesToFile(Local)) {
      pDeleteElement(FullPath(Name));
      return true;
    }
    std::int32_t err = 0;
    modRegistry::DeleteValue(pRootHive(Force), KeyOf(Name), ValueOf(Name), err);
    if (err == 0) return true;
    // The value could not be deleted: write the default over it instead.
  }
  if (GoesToFile(Local)) {
    pWriteElement(FullPath(Name), Text);
    return true;
  }
  std::int32_t err = 0;
  const auto hive = pRootHive(Force);
  write(hive, KeyOf(Name), ValueOf(Name), err);
  if (err != 0)
    NoteUnsaved(com::errPermissionDenied,
                (hive == modRegistry::HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
                    KeyOf(Name));
  return err == 0;
}

void RegSettings::NoteUnsaved(std::int32_t Number, const std::string& Where) {
  if (!m_Unsaved)
    m_Unsaved.emplace(Number, "RegSettings", modResourceAccess::GetResString(kNotSavedText, Where));
}

bool RegSettings::pWriteString(const std::string& Name, const std::string& Value,
                               std::optional<std::string> Default, ForceKeyLocation Force, bool Local) {
  return WriteSetting(Name, Default && *Default == Value, Value, Force, Local,
                      [&](modRegistry::HKEY hive, const std::string& key, const std::string& value,
                          std::int32_t& err) { modRegistry::SetString(hive, key, value, Value, err); });
}

bool RegSettings::pWriteLong(const std::string& Name, std::int32_t Value, std::optional<std::int32_t> Default,
                             ForceKeyLocation Force, bool Local) {
  return WriteSetting(Name, Default && *Default == Value, std::to_string(Value), Force, Local,
                      [&](modRegistry::HKEY hive, const std::string& key, const std::string& value,
                          std::int32_t& err) { modRegistry::SetDWORD(hive, key, value, Value, err); });
}

bool RegSettings::pWriteBool(const std::string& Name, bool Value, std::optional<bool> Default,
                             ForceKeyLocation Force, bool Local) {
  return WriteSetting(
      Name, Default && *Default == Value, Value ? "1" : "0", Force, Local,
      [&](modRegistry::HKEY hive, const std::string& key, const std::string& value, std::int32_t& err) {
        modRegistry::SetDWORD(hive, key, value, Value ? 1 : 0, err);
      });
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
void RegSettings::DeleteListKey(const std::string& Name, ForceKeyLocation Force) {
  if (GoesToFile(false)) return;
  std::int32_t err = 0;
  modRegistry::DeleteKey(pRootHive(Force), FullPath(Name), err);
}

void RegSettings::pWriteStringList(const std::string& Name, const std::shared_ptr<StringList>& List,
                                   ForceKeyLocation Force) {
  DeleteListKey(Name, Force);
  for (std::int32_t i = 1; i <= List->Count(); ++i)
    pWriteString(ElementName(Name, i), List->Item(i), std::nullopt, Force, false);
}

void RegSettings::pWriteLongList(const std::string& Name, const std::shared_ptr<LongList>& List,
                                 ForceKeyLocation Force) {
  DeleteListKey(Name, Force);
  for (std::int32_t i = 1; i <= List->Count(); ++i)
    pWriteLong(ElementName(Name, i), List->Item(i), std::nullopt, Force, false);
}

// ---------------------------------------------------------------------------
// The enterprise settings file

std::string RegSettings::pReadElement(const std::string& FullPath, const std::string& DefaultText) {
  if (m_SettingsText.empty()) pLoadFile();
  if (!modUtils::XmlTagExists(FullPath, m_SettingsText, true)) return DefaultText;
  return modUtils::GetXmlTag(FullPath, m_SettingsText, true);
}

// An element whose closing tag is missing cannot be changed: the element
// operations refuse it (5), and the write is dropped and logged.
template <class Edit>
bool RegSettings::EditSettingsText(const char* ProcName, const std::string& FullPath, Edit&& edit) {
  try {
    m_SettingsText = edit(m_SettingsText);
    return true;
  } catch (const com::Error& e) {
    if (e.Number() != com::errInvalidCall) throw;
    FileUnsaved(ProcName, e.Number(),
                "the element " + FullPath + " has no closing tag, so its value was left as it is");
    return false;
  }
}

// Readers drop the file's line breaks anyway, so a value loses nothing by
// going in without them; kept, a break followed by ";" would make the rest of
// the element a comment, and the setting could never be read or changed again.
void RegSettings::pWriteElement(const std::string& FullPath, const std::string& Value) {
  std::string text = Value;
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  if (!m_Batch) pLoadFile();
  const bool changed = EditSettingsText("pWriteElement", FullPath, [&](const std::string& held) {
    return modUtils::SetXmlTag(FullPath, held, text, true);
  });
  if (changed && !m_Batch) pSaveFile();
}

void RegSettings::pDeleteElement(const std::string& FullPath) {
  if (!m_Batch) pLoadFile();
  const bool changed = EditSettingsText("pDeleteElement", FullPath, [&](const std::string& held) {
    return modUtils::RemoveXmlTag(FullPath, held, true);
  });
  if (changed && !m_Batch) pSaveFile();
}

// A save to the settings file that cannot be made goes to the error log,
// naming the file and why, and is reported by the Save it belongs to.
void RegSettings::FileUnsaved(const char* ProcName, std::int32_t Number, const std::string& Why) {
  const std::string path = EnterpriseSettingsPath();
  CachedError e;
  e.SetTo(com::Error(Number, "RegSettings", "The settings file " + path + " was not saved: " + Why),
          "RegSettings", ProcName);
  e.Log();
  NoteUnsaved(Number, path);
}

void RegSettings::pLoadFile() {
  if (m_Batch) return;
  m_File = LoadSettingsFile(EnterpriseSettingsPath(), m_SettingsText);
}

// The new text goes to a file beside the old one and then takes its place,
// so a failure half-way leaves every user's settings as they were. It goes
// beside the file that was loaded, and takes its place only while the
// policy's path still leads there: a link on the way, turned meanwhile,
// must not lead the save into another of the user's files.
void RegSettings::pSaveFile() {
  if (const auto why = RefusalOf(m_File)) return FileUnsaved("pSaveFile", com::errPathFileAccess, *why);
  try {
    win::ReplaceWalkedFile(EnterpriseSettingsPath(), win::RefuseForeignLink, m_File.read,
                           kFileHeader + kCrLf + InsertLinebreaks(m_SettingsText) + kCrLf);
  } catch (const com::Error& e) {
    FileUnsaved("pSaveFile", e.Number(), e.Description());
  }
}

// True exactly when pSaveFile could write the file now. A missing file is
// created empty, as opening it for appending would.
bool RegSettings::pFileWriteTest() {
  const std::string path = EnterpriseSettingsPath();
  if (path.empty()) return false;
  std::string text;
  const SettingsFile file = LoadSettingsFile(path, text);
  if (RefusalOf(file) || !win::CanWriteFileAtomic(file.read.place)) return false;
  if (file.state != FileState::Missing) return true;
  // The write is the question asked: one that fails (the path leads
  // elsewhere by then, or a file came meanwhile) answers that the file
  // cannot be written.
  return IgnoreErrors("RegSettings.pFileWriteTest",
                      [&] { win::ReplaceWalkedFile(path, win::RefuseForeignLink, file.read, ""); });
}
