// The system's only access to the registry: a handle level that returns the
// platform's result codes, and a hive level that opens and closes keys itself
// and reports through an error-code argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace modRegistry {

using HKEY = std::int32_t;
inline constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001u);
inline constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);

inline constexpr std::int32_t KEY_READ = 0x20019;
inline constexpr std::int32_t KEY_WRITE = 0x20006;
inline constexpr std::int32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr std::int32_t ERROR_SUCCESS = 0;
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_MORE_DATA = 234;
// A value of another type than the one asked for: a number read as a string
// or a string read as a number.
inline constexpr std::int32_t ERROR_UNSUPPORTED_TYPE = 1630;

inline constexpr std::int32_t REG_SZ = 1;
inline constexpr std::int32_t REG_DWORD = 4;

struct KeyInfo {
  std::int32_t SubKeys = 0;
  std::int32_t MaxSubKeyLen = 0;
  std::int32_t Values = 0;
  std::int32_t MaxValueNameLen = 0;
  std::int32_t MaxValueLen = 0;
};

// Handle level.
std::int32_t OpenKey(HKEY Parent, std::string& SubKey, HKEY& Result, const std::string& Class = {},
                     std::int32_t Options = 0, std::int32_t Access = KEY_READ, std::int32_t Security = 0,
                     bool Create = false);
std::int32_t QueryInfoKey(HKEY Key, KeyInfo& Info);
std::int32_t EnumKey(HKEY Key, std::int32_t Index, std::string& Name);
std::int32_t QueryValueString(HKEY Key, const std::string& ValueName, std::string& Data);
std::int32_t SetValueString(HKEY Key, const std::string& ValueName, const std::string& Data);
// The type of a value (REG_SZ, REG_DWORD), without reading it.
std::int32_t QueryValueType(HKEY Key, const std::string& ValueName, std::int32_t& Type);
std::int32_t QueryValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t& Data);
std::int32_t SetValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t Data);
std::int32_t DeleteKeyTree(HKEY Key, const std::string& SubKey);
std::int32_t DeleteValueOfKey(HKEY Key, const std::string& ValueName);
std::int32_t CloseKey(HKEY Key);
// The result code of the latest handle-level call.
std::int32_t LatestResult();

// Hive level: never raises; ErrCode receives the result of the last step.
// The getters answer ERROR_UNSUPPORTED_TYPE for a value of the other type.
std::string GetString(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
std::int32_t GetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
void SetString(HKEY Hive, const std::string& Key, const std::string& ValueName, const std::string& Data,
               std::int32_t& ErrCode);
void SetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t Data,
              std::int32_t& ErrCode);
void DeleteKey(HKEY Hive, const std::string& Key, std::int32_t& ErrCode);
void DeleteValue(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
bool KeyExists(HKEY Hive, const std::string& Key, std::int32_t& ErrCode);
// No value when even the existence test fails. Keys created for the test,
// missing parents included, are deleted again.
std::optional<bool> HasWriteAccess(HKEY Hive, const std::string& Key);

}  // namespace modRegistry
