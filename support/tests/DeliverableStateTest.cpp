// Two deliverables loaded into one process each keep their own copy of the
// support library's state, as they would on the original platform.
#include <gtest/gtest.h>

#include <string>

#include "support/KeyGenerator.h"

extern "C" const char* probe_a_key();
extern "C" const char* probe_b_key();

TEST(DeliverableStateTest, EachDeliverableHasItsOwnKeyCounter) {
  EXPECT_EQ(std::string(probe_a_key()), "@0");
  EXPECT_EQ(std::string(probe_a_key()), "@1");
  EXPECT_EQ(std::string(probe_b_key()), "@0");
  EXPECT_EQ(std::string(probe_a_key()), "@2");
}
