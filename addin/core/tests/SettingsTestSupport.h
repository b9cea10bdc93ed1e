// What the settings tests share: a clean registry and scratch folder per
// test, direct access to stored values, and the catalogue of settings as a
// table (stored name, kind, default, a value that is not the default).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "addin/core/RegSettings.h"
#include "addin/core/RegSettingsCatalogue.h"
#include "host/com/Error.h"
#include "host/com/Variant.h"
#include "host/registry/Registry.h"
#include "support/PLHGlobal.h"
#include "support/modRegistry.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace settings_test {

inline const std::string kSettingsKey = "Software\\Tarvello\\PLH";
inline const std::string kPolicyKey = "Software\\Policies\\Tarvello\\PLH";
inline const std::string kLoadKey = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";
inline constexpr modRegistry::HKEY HKCU = modRegistry::HKEY_CURRENT_USER;
inline constexpr modRegistry::HKEY HKLM = modRegistry::HKEY_LOCAL_MACHINE;

// A setting name split into the settings key's subkey and the value name.
inline std::string KeyOf(const std::string& name) {
  // Splits a setting name at its last backslash: "Logging\\LogPath" gives the settings key plus
  // "\\Logging", while a name with no backslash, such as "AuditTrail", gives the settings key
  // itself.
  const auto p = name.rfind('\\');
  return p == std::string::npos ? kSettingsKey : kSettingsKey + "\\" + name.substr(0, p);
}
inline std::string ValueOf(const std::string& name) {
  // The part after the last backslash, so "Logging\\LogPath" gives "LogPath"; a name with no
  // backslash is returned whole.
  const auto p = name.rfind('\\');
  return p == std::string::npos ? name : name.substr(p + 1);
}

// Writes a DWORD at the key and value that KeyOf and ValueOf derive from the name. Because this
// function returns void, a failing ASSERT_EQ ends only this helper, not the calling test, and the
// name is streamed into the failure message.
inline void StoreLong(modRegistry::HKEY hive, const std::string& name, std::int32_t v) {
  std::int32_t err = 0;
  modRegistry::SetDWORD(hive, KeyOf(name), ValueOf(name), v, err);
  ASSERT_EQ(err, 0) << name;
}
// Same as StoreLong for string values; a refused write again stops only this helper.
inline void StoreString(modRegistry::HKEY hive, const std::string& name, const std::string& v) {
  std::int32_t err = 0;
  modRegistry::SetString(hive, KeyOf(name), ValueOf(name), v, err);
  ASSERT_EQ(err, 0) << name;
}
// Any nonzero error code from the read gives nullopt, so a test can tell a value that could not be
// read from one stored as 0.
inline std::optional<std::int32_t> StoredLong(modRegistry::HKEY hive, const std::string& name) {
  std::int32_t err = 0;
  const std::int32_t v = modRegistry::GetDWORD(hive, KeyOf(name), ValueOf(name), err);
  return err == 0 ? std::optional(v) : std::nullopt;
}
// The string counterpart of StoredLong: nullopt on any nonzero error code, otherwise the text
// read.
inline std::optional<std::string> StoredString(modRegistry::HKEY hive, const std::string& name) {
  std::int32_t err = 0;
  std::string v = modRegistry::GetString(hive, KeyOf(name), ValueOf(name), err);
  return err == 0 ? std::optional(v) : std::nullopt;
}
// Asks reg::Registry directly rather than modRegistry, and takes a full key path rather than a
// setting name.
inline bool KeyThere(modRegistry::HKEY hive, const std::string& key) {
  return reg::Registry::Instance().KeyExists(hive, key);
}

// Binary mode returns the bytes as stored, with no line-ending translation; a file that cannot be
// opened yields an empty string.
inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
// Truncates any earlier content and writes the text byte for byte.
inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// What Save told its caller: the description of the error it raised, ""
// when it raised none.
inline std::string SaveRefusal(RegSettings& s) {
  // Only com::Error is caught and turned into its description; any other exception passes on to
  // the test.
  try {
    s.Save(false);
    return {};
  } catch (const com::Error& e) {
    return e.Description();
  }
}
// What Save says when a write to the key or file at `where` was refused.
inline std::string NotSaved(const std::string& where) {
  // Builds the exact message text that tests compare against SaveRefusal's result.
  return "The settings could not all be saved in " + where + ".";
}

// Decides how StoreSample, StoredText and TextOf convert a setting's value.
enum class Kind { Bool, Long, Integer, String };

// One catalogue setting as the tests drive it: Get and Set wrap the typed accessors of RegSettings
// in com::Variant, so one loop can read, write and compare settings of every kind.
struct Setting {
  std::string Name;
  Kind kind;
  bool Local;
  com::Variant Default;
  com::Variant Sample;  // differs from Default
  std::function<com::Variant(RegSettings&)> Get;
  std::function<void(RegSettings&, const com::Variant&)> Set;
};

// Builds a Bool row whose Sample is the negation of its default, so it always differs from the
// default.
inline Setting B(std::string name, bool (RegSettings::*get)() const, void (RegSettings::*set)(bool), bool def,
                 bool local = false) {
  return {std::move(name),
          Kind::Bool,
          local,
          def,
          !def,
          [get](RegSettings& s) { return com::Variant((s.*get)()); },
          [set](RegSettings& s, const com::Variant& v) { (s.*set)(v.AsBool()); }};
}
// Builds a Long row; Local is always false here, so a local Long row must be written out by hand,
// as LogLevel is in Catalogue.
inline Setting L(std::string name, std::int32_t (RegSettings::*get)() const,
                 void (RegSettings::*set)(std::int32_t), std::int32_t def, std::int32_t sample) {
  return {std::move(name),
          Kind::Long,
          false,
          def,
          sample,
          [get](RegSettings& s) { return com::Variant((s.*get)()); },
          [set](RegSettings& s, const com::Variant& v) { (s.*set)(v.AsLong()); }};
}
// Builds an Integer row; values pass through AsInteger on the way into the 16-bit setter.
inline Setting I(std::string name, std::int16_t (RegSettings::*get)() const,
                 void (RegSettings::*set)(std::int16_t), std::int16_t def, std::int16_t sample,
                 bool local = false) {
  return {std::move(name),
          Kind::Integer,
          local,
          def,
          sample,
          [get](RegSettings& s) { return com::Variant((s.*get)()); },
          [set](RegSettings& s, const com::Variant& v) { (s.*set)(v.AsInteger()); }};
}
// Builds a String row; the getter returns a reference and the lambda wraps it in a new Variant.
inline Setting S(std::string name, const std::string& (RegSettings::*get)() const,
                 void (RegSettings::*set)(std::string), std::string def, std::string sample,
                 bool local = false) {
  return {std::move(name),
          Kind::String,
          local,
          def,
          sample,
          [get](RegSettings& s) { return com::Variant((s.*get)()); },
          [set](RegSettings& s, const com::Variant& v) { (s.*set)(v.AsString()); }};
}

// The rows of RegSettingsCatalogue.h as the tests meet them: where each is
// stored and what it is. A test compares its own tables with these, so that
// a new row of the catalogue cannot go without its test rows.
struct CatalogueRow {
  std::string Name;  // as stored; a list's elements are Name\1, Name\2, ...
  std::string Kept;  // "Local", "Shared" or "LocalOverride"
  std::string Type;  // as the catalogue writes it
  // True when the catalogue's type token is StringList or LongList.
  bool List;
  bool Count;  // a list's count
};
inline std::vector<CatalogueRow> CatalogueRows() {
// Expanded once for each row of PLH_REGSETTINGS. Kept, Type and Default are turned into text,
// StoredAs is used as it stands, and Stretch, Property and Accessors are ignored. Count is true
// only when the default token is literally ListCount.
#define PLH_TEST_ROW(Stretch, Kept, Type, Property, StoredAs, Default, Accessors)                            \
  {StoredAs, #Kept, #Type, std::string_view(#Type) == "StringList" || std::string_view(#Type) == "LongList", \
   std::string_view(#Default) == "ListCount"},
  // The #undef after the return still takes effect, because the preprocessor acts on it before
  // compilation, so the macro name does not escape this function.
  return {PLH_REGSETTINGS(PLH_TEST_ROW)};
#undef PLH_TEST_ROW
}

// Every stored single-value setting of the catalogue, except the two counts
// and DontUseEnterpriseSettings, whose storage depends on the policy; each
// new single-value row of the catalogue needs one here
// (RegSettingsTest.TheTestTableHasEverySingleValueOfTheCatalogue).
inline std::vector<Setting> Catalogue() {
  using R = RegSettings;
  // LogLevel and MonitoringMethod are spelled out in full because their accessors use enum types,
  // which are cast to and from a 32-bit integer. The TrackedContactCategories sample holds commas,
  // angle brackets, an ampersand and both kinds of quotes, and the -7 sample is negative, so a
  // round trip through storage carries those characters and a negative number.
  return {
      S("Logging\\LogPath", &R::LogPath, &R::SetLogPath, PLHGlobal::DefaultLogFolder(), "/srv/plh/logs",
        true),
      {"Logging\\LogLevel", Kind::Long, true, std::int32_t{LogNone}, std::int32_t{LogAll},
       [](R& s) { return com::Variant(static_cast<std::int32_t>(s.LogLevel())); },
       [](R& s, const com::Variant& v) { s.SetLogLevel(static_cast<LogLevels>(v.AsLong())); }},
      B("Logging\\ErrorReporting", &R::LogReporting, &R::SetLogReporting, false, true),
      I("Logging\\MaxLogSizeKB", &R::LogMaxSizeKB, &R::SetLogMaxSizeKB, 2048, 512, true),
      B("SearchEmailAddresses", &R::SearchEmailAddresses, &R::SetSearchEmailAddresses, true),
      B("OnlySearchIfNoLinks", &R::OnlySearchIfNoLinks, &R::SetOnlySearchIfNoLinks, false),
      B("RunJobsAsync", &R::RunJobsAsync, &R::SetRunJobsAsync, true),
      L("QueuedWorkTimeInterval", &R::QueuedWorkTimeInterval, &R::SetQueuedWorkTimeInterval, 10, 25),
      L("QueuedWorkTimechunk", &R::QueuedWorkTimechunk, &R::SetQueuedWorkTimechunk, 10, -7),
      B("ShowPLH2Buttons", &R::ShowPLH2Buttons, &R::SetShowPLH2Buttons, false),
      B("ShowPLH2ButtonsOnInspectors", &R::ShowPLH2ButtonsOnInspectors, &R::SetShowPLH2ButtonsOnInspectors,
        false),
      B("NeverLoadToolbars", &R::NeverLoadToolbars, &R::SetNeverLoadToolbars, false),
      B("Foldersets\\CacheContactFolders", &R::CacheContactFolders, &R::SetCacheContactFolders, true),
      B("Foldersets\\KeepCacheSynched", &R::KeepCacheSynched, &R::SetKeepCacheSynched, true),
      B("Foldersets\\StopFillingCachesOnExit", &R::StopFillingCachesOnExit, &R::SetStopFillingCachesOnExit,
        false),
      B("Foldersets\\UniqueEmailAddresses", &R::UniqueEmailAddresses, &R::SetUniqueEmailAddresses, true),
      I("Foldersets\\GetRowChunkSize", &R::GetRowChunkSize, &R::SetGetRowChunkSize, 100, 250),
      {"Monitoring\\MonitoringMethod", Kind::Long, false, std::int32_t{MonitorDefault},
       std::int32_t{MonitorCustom},
       [](R& s) { return com::Variant(static_cast<std::int32_t>(s.MonitorMethod())); },
       [](R& s, const com::Variant& v) { s.SetMonitorMethod(static_cast<MonitorMethods>(v.AsLong())); }},
      B("AuditTrail", &R::AuditTrail, &R::SetAuditTrail, false),
      B("KeepSharedCopiesUpToDate", &R::KeepSharedCopiesUpToDate, &R::SetKeepSharedCopiesUpToDate, true),
      B("KeepLoggedCopiesUpToDate", &R::KeepLoggedCopiesUpToDate, &R::SetKeepLoggedCopiesUpToDate, false),
      L("MinAuditInterval", &R::MinAuditInterval, &R::SetMinAuditInterval, 20, 90),
      B("ScanInbox", &R::ScanInbox, &R::SetScanInbox, true),
      B("IgnoreItemsFromInternal", &R::IgnoreItemsFromInternal, &R::SetIgnoreItemsFromInternal, true),
      S("TrackedContactCategories", &R::TrackedContactCategories, &R::SetTrackedContactCategories, "",
        "Clients, <VIP> & \"Partners\" 'A'"),
      B("IgnorePrivateContacts", &R::IgnorePrivateContacts, &R::SetIgnorePrivateContacts, true),
      B("EnableBlanketDomain", &R::EnableBlanketDomain, &R::SetEnableBlanketDomain, true),
      B("StripAttachments", &R::StripAttachments, &R::SetStripAttachments, false),
      B("EditFolderFields", &R::EditFolderFields, &R::SetEditFolderFields, true),
      B("UseRedemptionCopy", &R::UseRedemptionCopy, &R::SetUseRedemptionCopy, true),
      B("MakeWorkingCopy", &R::MakeWorkingCopy, &R::SetMakeWorkingCopy, false),
      B("AlwaysUseFolderFields", &R::AlwaysUseFolderFields, &R::SetAlwaysUseFolderFields, false),
      B("InboxIsOutgoingToo", &R::InboxIsOutgoingToo, &R::SetInboxIsOutgoingToo, false),
      L("QuickscanOverlapHours", &R::QuickscanOverlapHours, &R::SetQuickscanOverlapHours, 0, 48),
      L("ProcessingDelay", &R::ProcessingDelay, &R::SetProcessingDelay, 2000, 350),
  };
}

// The stored form of a value in the registry: Booleans as 1 or 0.
inline void StoreSample(modRegistry::HKEY hive, const Setting& s, const com::Variant& v) {
  // Integer and Long values both go through AsLong and are stored as a DWORD; a Bool is stored as
  // 1 or 0, never as the Variant's own form.
  if (s.kind == Kind::String) {
    StoreString(hive, s.Name, v.AsString());
  } else {
    StoreLong(hive, s.Name, s.kind == Kind::Bool ? (v.AsBool() ? 1 : 0) : v.AsLong());
  }
}
// Numbers come back as decimal text, so the result can be compared directly with TextOf; nullopt
// whenever the stored read reports an error.
inline std::optional<std::string> StoredText(modRegistry::HKEY hive, const Setting& s) {
  if (s.kind == Kind::String) return StoredString(hive, s.Name);
  auto v = StoredLong(hive, s.Name);
  return v ? std::optional(std::to_string(*v)) : std::nullopt;
}
// Gives the same text form that StoredText produces: for example true becomes "1", and the Long
// sample -7 becomes "-7".
inline std::string TextOf(const Setting& s, const com::Variant& v) {
  if (s.kind == Kind::String) return v.AsString();
  if (s.kind == Kind::Bool) return v.AsBool() ? "1" : "0";
  return std::to_string(v.AsLong());
}

// A clean registry and a scratch folder for each test.
class SettingsTest : public testsupport::ScratchFolderTest {
 protected:
  // The ordinary user reaches the files inside.
  SettingsTest() { std::filesystem::permissions(m_Root, std::filesystem::perms(0755)); }

  // A member of the fixture, so each test gets a fresh instance before the constructor body runs.
  testsupport::ScopedRegistry m_Registry;
  // Copies m_Root, which the base class has already set up by the time this member is initialised.
  const std::filesystem::path m_Dir = m_Root;

  // Points every user at an enterprise settings file.
  std::string UseEnterpriseFile(const std::string& name = "plh-settings.txt") {
    // The path comes from the scratch folder, so the file lies inside the per-test folder.
    const std::string path = Path(name);
    std::int32_t err = 0;
    // Written under HKLM at the policy key, which is why it applies to every user rather than only
    // the current one.
    modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", path, err);
    // EXPECT rather than ASSERT, so the path is still returned and the test continues after a
    // failed write.
    EXPECT_EQ(err, 0);
    return path;
  }

  // Creates new settings and calls Read before returning them, passing the two flags through
  // unchanged with false as the first argument.
  static std::shared_ptr<RegSettings> ReadSettings(bool outlook9 = false, bool outlook12 = false) {
    auto s = std::make_shared<RegSettings>();
    s->Read(false, outlook9, outlook12);
    return s;
  }
};

}  // namespace settings_test
