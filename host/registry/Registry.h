// The registry: the current user's hive and the machine's hive, held in
// memory, reached through numbered key handles with the platform's access
// masks and result codes. Names of keys and values are found without regard
// to letter case and keep the case they were created with. The machine's
// code page here is UTF-8, so buffer sizes and name lengths count bytes.
//
// Tests control it through the public test controls (Reset, Deny, ...); the
// sandbox keeps it between runs in a text file in the registry-export format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/registry/Constants.h"
#include "host/registry/Key.h"

namespace reg {

struct KeyInfo {
  std::uint32_t subKeys = 0;
  std::uint32_t maxSubKeyLen = 0;  // bytes, without a terminating zero
  std::uint32_t values = 0;
  std::uint32_t maxValueNameLen = 0;  // bytes, without a terminating zero
  std::uint32_t maxValueLen = 0;      // bytes of data, a string's terminating zero included
};

// Rights that a test can take away from a key and everything below it.
enum Denial : unsigned {
  kDenyRead = 1,    // querying values, enumerating subkeys (KEY_READ)
  kDenyWrite = 2,   // setting and deleting values, creating subkeys (KEY_WRITE)
  kDenyDelete = 4,  // deleting the key (DELETE, part of KEY_ALL_ACCESS)
};

class Registry {
 public:
  static Registry& Instance();

  // ---- Platform calls. Each returns a result code. ----

  // Opens an existing key below parent ("" opens parent itself again). A
  // subkey path that starts with a backslash is refused (161). Result is 0
  // after a failure. Missing key: 2; rights denied on the key: 5.
  std::int32_t OpenKey(HKEY parent, std::string_view subKey, std::uint32_t access, HKEY& result);
  // Opens the key, creating it and any missing keys above it first. Creating
  // needs the right to write the deepest existing key; nothing is created
  // when the call fails. options: REG_OPTION_NON_VOLATILE only (else 87); a
  // new key deeper than kMaxKeyDepth below its hive: 87.
  std::int32_t CreateKey(HKEY parent, std::string_view subKey, std::string_view keyClass,
                         std::uint32_t options, std::uint32_t access, HKEY& result,
                         std::uint32_t* disposition = nullptr);
  // Closing a predefined hive is a no-op; an unknown handle gives 6.
  std::int32_t CloseKey(HKEY key);
  // Needs KEY_QUERY_VALUE.
  std::int32_t QueryInfoKey(HKEY key, KeyInfo& info);
  // The subkey name at index (sorted without regard to case), written with a
  // terminating zero into name; nameLength receives its length without the
  // zero. A buffer that cannot hold name and zero gives 234 and leaves both
  // untouched; an index past the end gives 259. Needs KEY_ENUMERATE_SUB_KEYS.
  std::int32_t EnumKey(HKEY key, std::uint32_t index, std::span<char> name, std::uint32_t& nameLength);
  // Reads a value's bytes (a string with its terminating zero). type and
  // dataSize are reported when asked for; a buffer without storage asks only
  // for them; a buffer too small gives 234 with the size needed and leaves the
  // buffer untouched. Needs KEY_QUERY_VALUE.
  std::int32_t QueryValue(HKEY key, std::string_view valueName, std::uint32_t* type, std::span<char> data,
                          std::uint32_t* dataSize);
  // REG_SZ: data is the text (up to a zero, when it holds one); REG_DWORD:
  // exactly four bytes, least significant first. Other types: 87. Replacing a
  // value keeps its place and the case of its name. Needs KEY_SET_VALUE.
  std::int32_t SetValue(HKEY key, std::string_view valueName, std::uint32_t type, std::span<const char> data);
  // Deletes a key that has no subkeys (a key with subkeys gives 5); an empty
  // subKey names the key of the handle, which must hold DELETE. A hive itself
  // cannot be deleted (5).
  std::int32_t DeleteKey(HKEY key, std::string_view subKey);
  // Needs KEY_SET_VALUE.
  std::int32_t DeleteValue(HKEY key, std::string_view valueName);

  // ---- Test controls. ----

  // Empty hives, no open handles, no denials.
  void Reset();
  // Takes rights (a combination of Denial flags) away from the key at
  // keyPath ("" for the whole hive) and from every key below it, whether it
  // exists yet or not. Handles opened before keep what they were granted.
  void Deny(HKEY hive, std::string_view keyPath, unsigned rights);
  void ClearDenials();
  // The next call of the named platform function ("OpenKey", "SetValue",
  // ...) raises run-time error `number` instead of running, as a call that
  // faults inside the system library does. Once only; Reset disarms it.
  void RaiseOnNextCall(std::string_view function, std::int32_t number);
  std::size_t OpenHandleCount() const;
  // From now until Reset, notes every value asked for (QueryValue on a known
  // key, found or not) as the key's path below its hive and the value's
  // name, "Software\\X\\Name", in the order asked.
  void NoteValueReads();
  std::vector<std::string> ValueReads() const;
  // Whether the key exists, whatever the denials.
  bool KeyExists(HKEY hive, std::string_view keyPath) const;

  // Both hives as the text of a registry export.
  std::string ExportText() const;
  // Replaces both hives by the keys and values of an export text; false (and
  // nothing changed) when the text is not one. Open handles become stale.
  bool ImportText(std::string_view text);
  // Writes the export text to the file, whole or not at all: false, and the
  // file as it was, when it cannot be written.
  bool SaveFile(const std::string& path) const;
  // False, and nothing changed, when the file cannot be read or is not an
  // export text.
  bool LoadFile(const std::string& path);

 private:
  struct Handle {
    std::shared_ptr<Key> key;
    HKEY hive = 0;
    std::vector<std::string> path;  // below the hive
    std::uint32_t granted = 0;
  };
  struct Rule {
    HKEY hive;
    std::vector<std::string> path;
    unsigned rights;
  };

  Registry();
  std::shared_ptr<Key>& Root(HKEY hive);
  // The handle as held, or a fresh view of a predefined hive; false when unknown.
  bool Resolve(HKEY key, Handle& out);
  std::uint32_t DeniedAccess(HKEY hive, const std::vector<std::string>& path) const;
  std::uint32_t Granted(const Handle& h) const;
  HKEY AddHandle(Handle h);
  // Raises the armed error when `function` is the one named, and disarms it.
  void RaiseIfArmed(std::string_view function);
  std::int32_t OpenOrCreate(HKEY parent, std::string_view subKey, std::uint32_t access, bool create,
                            HKEY& result, std::uint32_t* disposition);

  mutable std::mutex m_Lock;
  std::shared_ptr<Key> m_CurrentUser;
  std::shared_ptr<Key> m_LocalMachine;
  std::map<HKEY, Handle> m_Handles;
  HKEY m_NextHandle = 0x100;
  std::vector<Rule> m_Rules;
  std::string m_RaiseOn;
  std::int32_t m_RaiseNumber = 0;
  bool m_NotingReads = false;
  std::vector<std::string> m_ValueReads;
};

}  // namespace reg
