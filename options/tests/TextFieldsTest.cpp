#include <gtest/gtest.h>

#include <cmath>

#include "options/TextFields.h"

namespace options {
namespace {

// A number the general test accepts reads as that whole number; any other
// text reads as its leading number.
TEST(TextFieldsTest, TheReadingIsTheNumberTheTestAccepted) {
  struct Row {
    const char* text;
    bool numeric;
    double reading;
  };
  const Row rows[] = {
      {"1e4", true, 10000}, {"1E+2", true, 100}, {"2.5e-1", true, 0.25}, {" 7.5 ", true, 7.5},
      {"-3", true, -3},     {".5", true, 0.5},   {"12abc", false, 12},   {"1e", false, 1},
      {"1e4x", false, 1},   {"abc", false, 0},   {"", false, 0},         {" 4 2", false, 42},
      {"1e-999", true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(IsNumeric(row.text), row.numeric);
    EXPECT_DOUBLE_EQ(DecimalReading(row.text), row.reading);
  }
}

// An exponent beyond a double's range reads as infinite: above every range
// the dialogs allow, and held at the end of a whole-number range.
TEST(TextFieldsTest, AHugeExponentReadsBeyondEveryRange) {
  for (const char* text : {"1e999", "-1e999"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsNumeric(text));
    const double reading = DecimalReading(text);
    EXPECT_TRUE(std::isinf(reading));
    EXPECT_EQ(WholeNumber(reading, 0, 2000), reading > 0 ? 2000 : 0);
  }
}

}  // namespace
}  // namespace options
