// The system's only access to the registry: a handle level that returns the
// platform's result codes, and a hive level that opens and closes keys itself
// and reports through an error-code argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/registry/Constants.h"

namespace modRegistry {

// The platform's numbers, as the registry declares them.
using reg::ERROR_ACCESS_DENIED;
using reg::ERROR_FILE_NOT_FOUND;
using reg::ERROR_MORE_DATA;
using reg::ERROR_SUCCESS;
using reg::HKEY;
using reg::HKEY_CURRENT_USER;
using reg::HKEY_LOCAL_MACHINE;
using reg::KEY_ALL_ACCESS;
using reg::KEY_READ;
using reg::KEY_WRITE;
using reg::REG_DWORD;
using reg::REG_SZ;
// A value of another type than the one asked for: a number read as a string
// or a string read as a number.
inline constexpr std::int32_t ERROR_UNSUPPORTED_TYPE = 1630;

struct KeyInfo {
  std::int32_t SubKeys = 0;
  std::int32_t MaxSubKeyLen = 0;
  std::int32_t Values = 0;
  std::int32_t MaxValueNameLen = 0;
  std::int32_t MaxValueLen = 0;
};

// Handle level. Each returns the platform's result code and keeps it as the
// latest result. None raises an error of its own, except DeleteKeyTree (75,
// see there); a call that faults inside the system library reaches the
// caller as the run-time error it raised.
std::int32_t OpenKey(HKEY Parent, std::string& SubKey, HKEY& Result, const std::string& Class = {},
                     std::int32_t Options = 0, std::uint32_t Access = KEY_READ, std::int32_t Security = 0,
                     bool Create = false);
std::int32_t QueryInfoKey(HKEY Key, KeyInfo& Info);
std::int32_t EnumKey(HKEY Key, std::int32_t Index, std::string& Name);
std::int32_t QueryValueString(HKEY Key, const std::string& ValueName, std::string& Data);
std::int32_t SetValueString(HKEY Key, const std::string& ValueName, const std::string& Data);
// The type of a value (REG_SZ, REG_DWORD), without reading it.
std::int32_t QueryValueType(HKEY Key, const std::string& ValueName, std::uint32_t& Type);
std::int32_t QueryValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t& Data);
std::int32_t SetValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t Data);
// Deletes the subkey with everything below it. Raises 75 when a key that
// refuses deletion refuses to be opened for full access too.
std::int32_t DeleteKeyTree(HKEY Key, const std::string& SubKey);
std::int32_t DeleteValueOfKey(HKEY Key, const std::string& ValueName);
std::int32_t CloseKey(HKEY Key);
// The result code of the latest handle-level call.
std::int32_t LatestResult();

// Hive level: none of these raises. ErrCode always receives the result of
// the last step that ran; a step that raised instead reports its error's
// number, so a failure never reads as success. The getters answer
// ERROR_UNSUPPORTED_TYPE for a value of the other type.
std::string GetString(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
std::int32_t GetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
void SetString(HKEY Hive, const std::string& Key, const std::string& ValueName, const std::string& Data,
               std::int32_t& ErrCode);
void SetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t Data,
              std::int32_t& ErrCode);
// A tree that stays in part (a key below refuses deletion) is ERROR_ACCESS_DENIED.
void DeleteKey(HKEY Hive, const std::string& Key, std::int32_t& ErrCode);
void DeleteValue(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode);
bool KeyExists(HKEY Hive, const std::string& Key, std::int32_t& ErrCode);
// No value when even the existence test fails. Keys created for the test,
// missing parents included, are deleted again.
std::optional<bool> HasWriteAccess(HKEY Hive, const std::string& Key);

}  // namespace modRegistry
