// Two deliverables loaded into one process each keep their own copy of the
// support library's state, as separately loaded libraries do.
#include <gtest/gtest.h>

#include <string>

#include "support/KeyGenerator.h"

extern "C" const char* probe_a_key();
extern "C" const char* probe_b_key();

// The counter a key was taken from ("@12" -> 12).
long Counter(const char* key) {
  return std::stol(std::string(key).substr(1));
}

// Each counter goes on from where it stands, whatever another's keys; the
// probes stay loaded for the program, so they need not start at @0.
TEST(DeliverableStateTest, EachDeliverableHasItsOwnKeyCounter) {
  const long a = Counter(probe_a_key());
  EXPECT_EQ(Counter(probe_a_key()), a + 1);
  const long b = Counter(probe_b_key());
  EXPECT_EQ(Counter(probe_a_key()), a + 2);
  EXPECT_EQ(Counter(probe_b_key()), b + 1);
}
