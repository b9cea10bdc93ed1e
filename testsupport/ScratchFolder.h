// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class ScratchFolder {
 public:
  // Raises std::runtime_error when no folder can be made.
  ScratchFolder();
  // Removes the folder, also where a test took rights away inside it.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Root() const { return m_Root; }
  // The path of name inside the folder.
  std::string Path(const std::string& name) const { return m_Root + "/" + name; }
  // Writes a file of that name and returns its path.
  std::string Make(const std::string& name, const std::string& contents = "x") const;

 private:
  std::string m_Root;
};

// A test whose files go to a scratch folder: m_Root, Path and Make.
class ScratchFolderTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_Scratch.Path(name); }
  std::string Make(const std::string& name, const std::string& contents = "x") const {
    return m_Scratch.Make(name, contents);
  }

  ScratchFolder m_Scratch;
  const std::string m_Root = m_Scratch.Root();
};

}  // namespace testsupport
