// A deliverable's library loaded as the mail client loads it
// (ol::LoadAddinLibrary) for as long as the guard lives, then unloaded as
// the end of its process would: the classes it entered leave the class table
// and its module state ends, so that a test run again in the same process
// finds the library as its first run did. Nothing of the library may be in
// use when the guard ends. A header, for the tests that link the client's
// stand-in (host_outlook).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/outlook/COMAddIns.h"

namespace testsupport {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(std::string path) : m_Path(std::move(path)) {
    m_Loaded = ol::LoadAddinLibrary(m_Path, m_Why);
  }
  ~LoadedLibrary() {
    std::string why;
    if (m_Loaded) {
      EXPECT_TRUE(ol::UnloadAddinLibrary(m_Path, why)) << m_Path << ": " << why;
    }
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool Loaded() const { return m_Loaded; }
  // Why it could not be loaded.
  const std::string& Why() const { return m_Why; }

 private:
  std::string m_Path;
  bool m_Loaded = false;
  std::string m_Why;
};

}  // namespace testsupport
