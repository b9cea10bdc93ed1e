// The text of a registry export: a header line, a blank line, then one
// section per key ("[HKEY_CURRENT_USER\Software\...]") followed by its values
// ("name"="text", "name"=dword:0000000a, @= for the default value) and a
// blank line. Strings escape "\" and the double quote with a backslash; a
// string holding a line break is written as hex(1): bytes so that every value
// stays on its line.
#pragma once

#include <string>
#include <string_view>

#include "host/registry/Key.h"

namespace reg::RegFile {

inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Every key of both hives; a hive's own section only when it holds values.
std::string Format(const Key& currentUser, const Key& localMachine);

// Reads an export text into two empty hives (later values of one name win);
// false when the text is not an export of these two hives, a key deeper than
// the platform's registry holds (kMaxKeyDepth) included, and a string that
// holds a zero before its end: a string stored in the registry ends at its
// first zero (Registry::SetValue), so such a string could not come back
// from the file as it stands there.
bool Parse(std::string_view text, Key& currentUser, Key& localMachine);

}  // namespace reg::RegFile
