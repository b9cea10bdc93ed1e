// The bag a user control saves its properties to and reads them from. Keys
// are found without regard to letter case (the bag keeps them in lower
// case); a value written together with a default that it equals is left
// out, so that reading it gives the default back. Values equal when they
// are of one kind (numbers of any width, Booleans, texts compared exactly,
// or the same object) and hold the same value: a number never equals a text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/com/Variant.h"

namespace forms {

class PropertyBag {
 public:
  // The value under Name, else Default; a missing value without a default
  // raises error 327.
  com::Variant ReadProperty(std::string_view Name, std::optional<com::Variant> Default = std::nullopt);
  // Stores Value under Name, unless a default is given and Value equals it.
  void WriteProperty(std::string_view Name, com::Variant Value,
                     std::optional<com::Variant> Default = std::nullopt);

  bool Contains(std::string_view Name) const;
  // The keys held, in lower case, in the order written.
  std::vector<std::string> Keys() const;
  // The keys asked for, in lower case, in the order asked.
  const std::vector<std::string>& KeysRead() const { return m_Read; }

  static bool SameValue(const com::Variant& A, const com::Variant& B);

 private:
  std::vector<std::pair<std::string, com::Variant>> m_Values;
  std::vector<std::string> m_Read;
};

}  // namespace forms
