// What tests use of the test-only add-in (FakeAddin.cpp): the client's
// catalogue that knows its library, its load key, and its journal. A test
// program that includes this defines FAKE_ADDIN_LIBRARY, the library's path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/outlook/COMAddIns.h"
#include "host/registry/Registry.h"

namespace fake {

using Calls = std::vector<std::string>;

// "Fake.Connect" in its library, and "Fake.Missing" whose library is not there.
inline ol::AddinCatalogue Catalogue() {
  const std::filesystem::path library(FAKE_ADDIN_LIBRARY);
  return ol::AddinCatalogue{
      library.parent_path().string(),
      {{"Fake.Connect", library.filename().string()}, {"Fake.Missing", "no-such-library.so"}}};
}

inline void LoadKey(reg::HKEY hive, const std::string& progId, std::uint32_t loadBehavior,
                    const std::string& description = "A fake add-in") {
  auto& r = reg::Registry::Instance();
  reg::HKEY key = 0;
  ASSERT_EQ(r.CreateKey(hive, "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\" + progId, "",
                        reg::REG_OPTION_NON_VOLATILE, reg::KEY_ALL_ACCESS, key),
            0);
  const char dword[4] = {static_cast<char>(loadBehavior), 0, 0, 0};
  r.SetValue(key, "LoadBehavior", reg::REG_DWORD, dword);
  r.SetValue(key, "Description", reg::REG_SZ, description);
  r.CloseKey(key);
}

// The journal's members (once the library is loaded): "Calls", "Clear", "FailIn".
inline com::Variant Journal(const char* member, com::Args args = {}) {
  return com::CallByName(com::CreateObject("Fake.Journal"), member, std::move(args));
}

// Every call and event the add-in noted, in order.
inline Calls TheCalls() {
  Calls out;
  std::istringstream in(Journal("Calls").AsString());
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Empties the journal, when the library has been loaded.
inline void ClearJournal() {
  if (com::IsClassRegistered("Fake.Journal")) Journal("Clear");
}

}  // namespace fake
