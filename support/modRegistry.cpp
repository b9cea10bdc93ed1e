#include "support/modRegistry.h"

#include <algorithm>
#include <span>

#include "host/com/Error.h"
#include "host/registry/Registry.h"

namespace modRegistry {

namespace {

// A string value is read into a buffer of this many characters, so values of
// up to one character less can be read.
constexpr std::size_t kStringBuffer = 2000;
// Subkey names are enumerated into a buffer of this many characters.
constexpr std::size_t kNameBuffer = 40;

std::int32_t g_LatestResult = ERROR_SUCCESS;

std::int32_t Keep(std::int32_t result) {
  g_LatestResult = result;
  return result;
}

reg::Registry& Reg() {
  return reg::Registry::Instance();
}

std::int32_t NotFoundIsSuccess(std::int32_t code) {
  return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
}

}  // namespace

// ---- Handle level ----

std::int32_t OpenKey(HKEY Parent, std::string& SubKey, HKEY& Result, const std::string& Class,
                     std::int32_t Options, std::uint32_t Access,
                     std::int32_t /*Security: always the default*/, bool Create) {
  SubKey.erase(0, std::min(SubKey.find_first_not_of('\\'), SubKey.size()));
  reg::HKEY handle = 0;
  const std::int32_t rc =
      Create ? Reg().CreateKey(Parent, SubKey, Class, static_cast<std::uint32_t>(Options), Access, handle)
             : Reg().OpenKey(Parent, SubKey, Access, handle);
  Result = handle;
  return Keep(rc);
}

std::int32_t QueryInfoKey(HKEY Key, KeyInfo& Info) {
  reg::KeyInfo info;
  const std::int32_t rc = Reg().QueryInfoKey(Key, info);
  if (rc == ERROR_SUCCESS) {
    Info.SubKeys = static_cast<std::int32_t>(info.subKeys);
    Info.MaxSubKeyLen = static_cast<std::int32_t>(info.maxSubKeyLen);
    Info.Values = static_cast<std::int32_t>(info.values);
    Info.MaxValueNameLen = static_cast<std::int32_t>(info.maxValueNameLen);
    Info.MaxValueLen = static_cast<std::int32_t>(info.maxValueLen);
  }
  return Keep(rc);
}

std::int32_t EnumKey(HKEY Key, std::int32_t Index, std::string& Name) {
  std::string buffer = Name;
  std::uint32_t length = 0;
  const std::int32_t rc =
      Reg().EnumKey(Key, static_cast<std::uint32_t>(Index), std::span<char>(buffer), length);
  // Without success there is no name: never hand back the blank buffer, which
  // a caller could take for a key name.
  Name = rc == ERROR_SUCCESS ? buffer.substr(0, length) : std::string();
  return Keep(rc);
}

std::int32_t QueryValueString(HKEY Key, const std::string& ValueName, std::string& Data) {
  std::string buffer = Data;
  std::uint32_t size = 0;
  const std::int32_t rc =
      Reg().QueryValue(Key, ValueName, nullptr, std::span<char>(buffer.data(), buffer.size()), &size);
  if (rc == ERROR_SUCCESS) {
    buffer.resize(std::min<std::size_t>(size, buffer.size()));
    Data = buffer.substr(0, buffer.find('\0'));
  } else {
    Data.clear();
  }
  return Keep(rc);
}

std::int32_t SetValueString(HKEY Key, const std::string& ValueName, const std::string& Data) {
  return Keep(Reg().SetValue(Key, ValueName, reg::REG_SZ, std::span<const char>(Data.data(), Data.size())));
}

std::int32_t QueryValueType(HKEY Key, const std::string& ValueName, std::uint32_t& Type) {
  return Keep(Reg().QueryValue(Key, ValueName, &Type, {}, nullptr));
}

std::int32_t QueryValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t& Data) {
  char bytes[4] = {0, 0, 0, 0};
  std::uint32_t size = 0;
  const std::int32_t rc = Reg().QueryValue(Key, ValueName, nullptr, std::span<char>(bytes), &size);
  if (rc == ERROR_SUCCESS) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    Data = static_cast<std::int32_t>(v);
  }
  return Keep(rc);
}

std::int32_t SetValueDWORD(HKEY Key, const std::string& ValueName, std::int32_t Data) {
  const auto v = static_cast<std::uint32_t>(Data);
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  return Keep(Reg().SetValue(Key, ValueName, reg::REG_DWORD, std::span<const char>(bytes)));
}

std::int32_t DeleteKeyTree(HKEY Key, const std::string& SubKey) {
  std::int32_t rc = Keep(Reg().DeleteKey(Key, SubKey));
  // Anything but a refusal is final: deleted, or not there.
  if (rc != ERROR_ACCESS_DENIED) return rc;

  // Refused: the key may only have subkeys. Delete those first.
  HKEY h = 0;
  std::string sub = SubKey;
  rc = OpenKey(Key, sub, h, {}, 0, KEY_ALL_ACCESS);
  if (rc == ERROR_ACCESS_DENIED) com::Raise(com::errPathFileAccess, "modRegistry");
  if (rc != ERROR_SUCCESS) return rc;

  try {
    KeyInfo info;
    if (QueryInfoKey(h, info) == ERROR_SUCCESS) {
      for (std::int32_t i = info.SubKeys - 1; i >= 0; --i) {
        std::string name(kNameBuffer, ' ');
        // A name that does not fit the buffer cannot be named: that subkey
        // stays, and so does this key.
        if (EnumKey(h, i, name) == ERROR_SUCCESS) DeleteKeyTree(h, name);
      }
    }
  } catch (...) {
    CloseKey(h);  // the error goes on up, the handle does not stay open
    throw;
  }
  // Once only: a subkey that stayed makes this a refusal.
  rc = Reg().DeleteKey(h, "");
  CloseKey(h);
  return Keep(rc);
}

std::int32_t DeleteValueOfKey(HKEY Key, const std::string& ValueName) {
  return Keep(Reg().DeleteValue(Key, ValueName));
}

std::int32_t CloseKey(HKEY Key) {
  return Keep(Reg().CloseKey(Key));
}

std::int32_t LatestResult() {
  return g_LatestResult;
}

// ---- Hive level ----

namespace {

// Runs the steps of one hive-level operation on a key handle and closes the
// handle afterwards, also after a failed open; the close's own result changes
// nothing. A step that raises instead of returning a code is reported by its
// error's number, never by whatever ErrCode held before.
template <class Steps>
void HiveOperation(std::int32_t& ErrCode, Steps&& steps) {
  HKEY h = 0;
  try {
    steps(h);
  } catch (...) {
    ErrCode = com::CurrentError().Number();
  }
  CloseKey(h);
}

// Opens the key for reading and checks that the value has the type asked for:
// a value of the other type read anyway would be its raw bytes, so it is
// reported instead and the caller takes its default.
bool OpenValueOfType(HKEY Hive, const std::string& Key, const std::string& ValueName, std::uint32_t Type,
                     HKEY& h, std::int32_t& ErrCode) {
  std::string sub = Key;
  ErrCode = OpenKey(Hive, sub, h, {}, 0, KEY_READ);
  if (ErrCode != ERROR_SUCCESS) return false;
  std::uint32_t type = 0;
  ErrCode = QueryValueType(h, ValueName, type);
  if (ErrCode != ERROR_SUCCESS) return false;
  if (type != Type) {
    ErrCode = ERROR_UNSUPPORTED_TYPE;
    return false;
  }
  return true;
}

// Opens the key for writing, creating it and any missing parents.
std::int32_t OpenForWriting(HKEY Hive, const std::string& Key, HKEY& h) {
  std::string sub = Key;
  return OpenKey(Hive, sub, h, {}, 0, KEY_WRITE, 0, true);
}

// The whole tree below an open key, itself included. Where a key below
// refuses both deletion and opening the tree stays in part: a refusal.
std::int32_t DeleteWholeTree(HKEY h) {
  try {
    return DeleteKeyTree(h, "");
  } catch (const com::Error& e) {
    if (e.Number() != com::errPathFileAccess) throw;
    return ERROR_ACCESS_DENIED;
  }
}

// The shortest ancestor-or-self of Key that does not exist (its path), or ""
// when the whole path exists. A key that exists but cannot be read counts as
// existing.
std::string FirstMissingKey(HKEY Hive, const std::string& Key) {
  std::string path;
  std::size_t start = 0;
  while (start <= Key.size()) {
    std::size_t end = Key.find('\\', start);
    if (end == std::string::npos) end = Key.size();
    if (end > start) {
      path += (path.empty() ? "" : "\\") + Key.substr(start, end - start);
      std::int32_t code = ERROR_SUCCESS;
      if (!KeyExists(Hive, path, code) && code == ERROR_SUCCESS) return path;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string GetString(HKEY Hive, const std::string& Key, const std::string& ValueName,
                      std::int32_t& ErrCode) {
  std::string result;
  HiveOperation(ErrCode, [&](HKEY& h) {
    if (!OpenValueOfType(Hive, Key, ValueName, REG_SZ, h, ErrCode)) return;
    std::string buffer(kStringBuffer, ' ');
    ErrCode = QueryValueString(h, ValueName, buffer);
    if (ErrCode == ERROR_SUCCESS) result = buffer;
  });
  return result;
}

std::int32_t GetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName,
                      std::int32_t& ErrCode) {
  std::int32_t result = 0;
  HiveOperation(ErrCode, [&](HKEY& h) {
    if (!OpenValueOfType(Hive, Key, ValueName, REG_DWORD, h, ErrCode)) return;
    std::int32_t value = 0;
    ErrCode = QueryValueDWORD(h, ValueName, value);
    if (ErrCode == ERROR_SUCCESS) result = value;
  });
  return result;
}

void SetString(HKEY Hive, const std::string& Key, const std::string& ValueName, const std::string& Data,
               std::int32_t& ErrCode) {
  HiveOperation(ErrCode, [&](HKEY& h) {
    ErrCode = OpenForWriting(Hive, Key, h);
    if (ErrCode == ERROR_SUCCESS) ErrCode = SetValueString(h, ValueName, Data);
  });
}

void SetDWORD(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t Data,
              std::int32_t& ErrCode) {
  HiveOperation(ErrCode, [&](HKEY& h) {
    ErrCode = OpenForWriting(Hive, Key, h);
    if (ErrCode == ERROR_SUCCESS) ErrCode = SetValueDWORD(h, ValueName, Data);
  });
}

void DeleteKey(HKEY Hive, const std::string& Key, std::int32_t& ErrCode) {
  HiveOperation(ErrCode, [&](HKEY& h) {
    std::string sub = Key;
    ErrCode = OpenKey(Hive, sub, h, {}, 0, KEY_ALL_ACCESS);
    if (ErrCode == ERROR_SUCCESS) ErrCode = DeleteWholeTree(h);
    ErrCode = NotFoundIsSuccess(ErrCode);
  });
}

void DeleteValue(HKEY Hive, const std::string& Key, const std::string& ValueName, std::int32_t& ErrCode) {
  HiveOperation(ErrCode, [&](HKEY& h) {
    std::string sub = Key;
    ErrCode = OpenKey(Hive, sub, h, {}, 0, KEY_ALL_ACCESS);
    if (ErrCode == ERROR_SUCCESS) ErrCode = DeleteValueOfKey(h, ValueName);
    ErrCode = NotFoundIsSuccess(ErrCode);
  });
}

bool KeyExists(HKEY Hive, const std::string& Key, std::int32_t& ErrCode) {
  bool exists = false;
  HiveOperation(ErrCode, [&](HKEY& h) {
    std::string sub = Key;
    const std::int32_t rc = OpenKey(Hive, sub, h, {}, 0, KEY_READ);
    exists = rc == ERROR_SUCCESS;
    ErrCode = NotFoundIsSuccess(rc);
  });
  return exists;
}

std::optional<bool> HasWriteAccess(HKEY Hive, const std::string& Key) {
  std::int32_t code = ERROR_SUCCESS;
  const bool existed = KeyExists(Hive, Key, code);
  if (code != ERROR_SUCCESS) return std::nullopt;

  // Opening for writing creates the key and any missing parents; the test
  // must leave none of them behind, so remember the topmost one it adds.
  const std::string created = existed ? std::string() : FirstMissingKey(Hive, Key);
  HiveOperation(code, [&](HKEY& h) { code = OpenForWriting(Hive, Key, h); });
  if (!created.empty()) {
    std::int32_t deleted = ERROR_SUCCESS;
    DeleteKey(Hive, created, deleted);
  }
  return code == ERROR_SUCCESS;
}

}  // namespace modRegistry
