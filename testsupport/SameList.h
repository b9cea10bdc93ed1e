// Two long lists compared so that a failure says where they part: gtest
// prints a vector cut after 32 items, and two lists that begin alike then
// look the same, whatever is missing further on.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace testsupport {

// Success when the lists are equal; otherwise the first place where they
// differ and what each holds there ("nothing" past its end), with both sizes.
// Use as EXPECT_TRUE(SameList(actual, expected)).
template <typename T>
::testing::AssertionResult SameList(const std::vector<T>& actual, const std::vector<T>& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto result = ::testing::AssertionFailure();
  result << "the lists differ first at item " << at << " (counted from 0): ";
  result << "actual holds ";
  if (at < actual.size())
    result << ::testing::PrintToString(actual[at]);
  else
    result << "nothing";
  result << ", expected holds ";
  if (at < expected.size())
    result << ::testing::PrintToString(expected[at]);
  else
    result << "nothing";
  if (at > 0) result << ", after " << ::testing::PrintToString(expected[at - 1]);
  result << "; actual has " << actual.size() << " items, expected " << expected.size();
  return result;
}

}  // namespace testsupport
