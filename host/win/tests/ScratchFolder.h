// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "plh-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the buffer itself becomes the folder's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights are restored first so remove_all can enter folders a test has locked; errors
    // land in ec and are not reported.
    std::filesystem::permissions(m_Root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_Root, ec);
  }

  std::string Path(const std::string& name) const { return m_Root + "/" + name; }
  std::string Make(const std::string& name, const std::string& contents = "x") const {
    std::ofstream(Path(name), std::ios::binary) << contents;
    return Path(name);
  }

  std::string m_Root;
};
