/*
 * Checks the text made from floating-point numbers, in a padded screen form and a bare file form.
 * Tables pin the edges where plain digits give way to an exponent, for singles and doubles, and a
 * generated run compares large whole numbers with the standard library's digits. The tests share
 * no state, so they can run in any order.
 */
#include "console/common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace console {
namespace {

// `value` must stay a float: a double passed to the same call gets up to 15 digits and a D
// exponent.
struct SingleCase {
  float value;
  const char* screen;
};

// Seven significant digits are kept, so 9999999 stays plain, while 12345678 rounds to 1.234568 and
// takes an exponent.
TEST(NumberFormat, SinglesOnTheScreen) {
  const SingleCase cases[] = {
      {0.0F, " 0 "},
      {-7.0F, "-7 "},
      {0.5F, " .5 "},
      {0.05F, " .05 "},
      {500.0F, " 500 "},
      {-3.0F, "-3 "},
      {1000000.0F, " 1000000 "},
      {1234567.0F, " 1234567 "},
      {10000000.0F, " 1E+07 "},
      {12345678.0F, " 1.234568E+07 "},
      {0.001234567F, " 1.234567E-03 "},
      {1234568.5F, " 1234569 "},   // a half rounds up where round-half-even would not
      {-1234568.5F, "-1234569 "},  // and away from zero when negative
      {1234567.5F, " 1234568 "},
      {2.5F, " 2.5 "},
      {9999999.0F, " 9999999 "},
      {1.0e-7F, " .0000001 "},
      {1.0e-8F, " 1E-08 "},
      {16777216.0F, " 1.677722E+07 "},
      {3.0e38F, " 3E+38 "},
      {-0.0F, " 0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(screenNumber(c.value), c.screen) << "value " << c.value;
}

struct DoubleCase {
  double value;
  const char* file;
};

// Rounding to 15 digits comes before the choice of form: 999999999999999.4 stays plain, but
// 999999999999999.5 rounds up to 10^15 and becomes 1D+15.
TEST(NumberFormat, DoublesInFiles) {
  const DoubleCase cases[] = {
      {0.0, "0"},
      {-3.0, "-3"},
      {0.5, ".5"},
      {497.5, "497.5"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346D+15"},
      {1e15, "1D+15"},
      {8796093022208000.0, "8.796093022208D+15"},
      {999999999999999.5, "1D+15"},
      {0.1, ".1"},
      {1e-15, ".000000000000001"},
      {1e-16, "1D-16"},
      {1e100, "1D+100"},
      {999999999999999.0, "999999999999999"},
      {9007199254740991.0, "9.00719925474099D+15"},  // the largest whole number read as digits
      {9007199254740992.0, "9.00719925474099D+15"},  // the first one read as a decimal expansion
      {999999999999999.4, "999999999999999"},
      {1.7976931348623157e308, "1.79769313486232D+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileNumber(c.value), c.file) << "value " << c.value;
}

TEST(NumberFormat, WholeNumbersBelowTheDoublePrecisionAreTheirDigits) {
  std::uint64_t value = 1;
  for (int step = 0; step < 2000; ++step) {
    // Unsigned overflow wraps, and the fixed seed repeats the same values on each run.
    value = (value * 6364136223846793005ULL + 1442695040888963407ULL);
    // Below 2^53 too, so the cast to double is exact.
    const std::uint64_t whole = value % 1000000000000000ULL;  // below 10^15
    EXPECT_EQ(fileNumber(static_cast<double>(whole)), std::to_string(whole));
    // Made signed before negating, since an unsigned negation would wrap.
    EXPECT_EQ(fileNumber(-static_cast<double>(whole)), std::to_string(-static_cast<std::int64_t>(whole)));
  }
}

// Crosses the tables' pairing: doubles on the screen, a float in the file form.
TEST(NumberFormat, ScreenFormAddsSignPositionAndTrailingBlank) {
  EXPECT_EQ(screenNumber(500.0), " 500 ");
  EXPECT_EQ(screenNumber(-2.5), "-2.5 ");
  EXPECT_EQ(screenNumber(1234567890123456.0), " 1.23456789012346D+15 ");
  EXPECT_EQ(fileNumber(-0.5F), "-.5");
}

TEST(NumberFormat, ValuesThatAreNotFiniteShowTheLargestFiniteOne) {
  EXPECT_EQ(fileNumber(static_cast<double>(INFINITY)), "1.79769313486232D+308");
  EXPECT_EQ(fileNumber(-static_cast<double>(INFINITY)), "-1.79769313486232D+308");
  EXPECT_EQ(fileNumber(std::nan("")), "0");
}

}  // namespace
}  // namespace console
