#include <gtest/gtest.h>

#include <limits>

#include "support/KeyGenerator.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class KeyGeneratorTest : public testing::Test {
 protected:
  // Each test starts from a process's first key and leaves the counter as
  // it found it.
  ~KeyGeneratorTest() override { KeyGenerator::SetCounterForTesting(m_Before); }
  const std::vector<std::int32_t> m_Before = KeyGenerator::SetCounterForTesting({});

  static std::vector<std::string> Next(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(KeyGenerator::GenerateKey());
    return keys;
  }
};

TEST_F(KeyGeneratorTest, FirstKeysOfAProcess) {
  EXPECT_EQ(Next(12), (std::vector<std::string>{"@0", "@1", "@2", "@3", "@4", "@5", "@6", "@7", "@8", "@9",
                                                "@10", "@11"}));
}

TEST_F(KeyGeneratorTest, WordsRollOver) {
  struct Row {
    const char* name;
    std::vector<std::int32_t> words;  // lowest first
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      {"one word runs out", {kMax - 1}, {"@2147483646", "@2147483647", "@00", "@01"}},
      {"the low word carries into the high one", {kMax, 0}, {"@02147483647", "@10", "@11"}},
      {"a carry through every word adds one", {kMax, kMax}, {"@21474836472147483647", "@000", "@001"}},
      {"a carry stops at the first word not full", {kMax, 5, 7}, {"@752147483647", "@760"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyGenerator::SetCounterForTesting(row.words);
    EXPECT_EQ(Next(static_cast<int>(row.keys.size())), row.keys);
  }
}

// The words are written without separators, so the key made of the words 1
// and 0 is the same text as the eleventh key of the process.
TEST_F(KeyGeneratorTest, TwoWordKeyCanEqualAnEarlierOneWordKey) {
  std::string eleventh = Next(11).back();
  KeyGenerator::SetCounterForTesting({0, 1});
  EXPECT_EQ(KeyGenerator::GenerateKey(), eleventh);
  EXPECT_EQ(eleventh, "@10");
}

}  // namespace
