// The run time's Collection: ordered, 1-based, with optional string keys that
// are compared without regard to letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Error.h"
#include "host/com/Text.h"

namespace com {

template <class T>
class Collection {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }

  // Adds at the end, or before/after the 1-based position given. A key that is
  // already there raises error 457; an empty key is no key.
  void Add(T item, std::string_view key = {}, std::optional<std::int32_t> before = std::nullopt,
           std::optional<std::int32_t> after = std::nullopt) {
    if (!key.empty() && Find(key) >= 0) Raise(errDuplicateKey);
    std::size_t pos = m_Items.size();
    if (before) {
      CheckIndex(*before);
      pos = static_cast<std::size_t>(*before - 1);
    } else if (after) {
      CheckIndex(*after);
      pos = static_cast<std::size_t>(*after);
    }
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(pos),
                   Entry{std::string(key), std::move(item)});
  }

  // 1-based; error 9 outside 1..Count.
  T& Item(std::int32_t index) {
    CheckIndex(index);
    return m_Items[static_cast<std::size_t>(index - 1)].item;
  }
  const T& Item(std::int32_t index) const {
    CheckIndex(index);
    return m_Items[static_cast<std::size_t>(index - 1)].item;
  }
  // By key; error 5 when the key is not there.
  T& Item(std::string_view key) { return m_Items[static_cast<std::size_t>(FindOrRaise(key))].item; }
  const T& Item(std::string_view key) const {
    return m_Items[static_cast<std::size_t>(FindOrRaise(key))].item;
  }

  bool Exists(std::string_view key) const { return Find(key) >= 0; }
  const std::string& KeyAt(std::int32_t index) const {
    CheckIndex(index);
    return m_Items[static_cast<std::size_t>(index - 1)].key;
  }

  void Remove(std::int32_t index) {
    CheckIndex(index);
    m_Items.erase(m_Items.begin() + (index - 1));
  }
  void Remove(std::string_view key) { m_Items.erase(m_Items.begin() + FindOrRaise(key)); }
  void Clear() { m_Items.clear(); }

  // Iteration in order over the items.
  struct Entry {
    std::string key;
    T item;
  };
  auto begin() { return m_Items.begin(); }
  auto end() { return m_Items.end(); }
  auto begin() const { return m_Items.begin(); }
  auto end() const { return m_Items.end(); }

 private:
  void CheckIndex(std::int32_t index) const {
    if (index < 1 || index > Count()) Raise(errSubscript);
  }
  std::ptrdiff_t Find(std::string_view key) const {
    for (std::size_t i = 0; i < m_Items.size(); ++i)
      if (!m_Items[i].key.empty() && IEquals(m_Items[i].key, key)) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  std::ptrdiff_t FindOrRaise(std::string_view key) const {
    auto i = Find(key);
    if (i < 0) Raise(errInvalidCall);
    return i;
  }

  std::vector<Entry> m_Items;
};

}  // namespace com
