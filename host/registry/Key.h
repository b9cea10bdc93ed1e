// One key of the registry stand-in: its name as it was created, its subkeys
// (found without regard to letter case, listed in the platform's sorted
// order) and its values (found without regard to case, kept in the order they
// were first written).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Text.h"

namespace reg {

struct Key {
  struct Value {
    std::string name;  // "" is the key's default value
    std::uint32_t type = 0;
    // A string's text without its terminating zero; a number's four bytes,
    // least significant first.
    std::string data;
  };

  std::string name;
  std::map<std::string, std::shared_ptr<Key>, com::ILess> subKeys;
  std::vector<Value> values;
  // Set when the key is deleted; handles still open on it then fail.
  bool deleted = false;

  Value* FindValue(std::string_view valueName) {
    for (auto& v : values)
      if (com::IEquals(v.name, valueName)) return &v;
    return nullptr;
  }
  const Value* FindValue(std::string_view valueName) const {
    return const_cast<Key*>(this)->FindValue(valueName);
  }

  std::shared_ptr<Key> FindSubKey(std::string_view subKeyName) const {
    auto it = subKeys.find(std::string(subKeyName));
    return it == subKeys.end() ? nullptr : it->second;
  }

  // Marks this key and everything below it deleted.
  void MarkDeleted() {
    deleted = true;
    for (auto& [n, k] : subKeys) k->MarkDeleted();
  }
};

}  // namespace reg
