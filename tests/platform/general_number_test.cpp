// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/general_number.h"

namespace zv {
namespace {

TEST(GeneralNumberText, FifteenSignificantDigitsWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {31.5, "31.5"},
      {1024, "1024"},
      {512000000, "512000000"},  // the offset that used to read 5.12e+08
      {1e20, "100000000000000000000"},
      {4503599627370496.0, "4503599627370500"},  // 16 digits: rounded to 15
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {1.5e-7, "0.00000015"},
      {-2.5, "-2.5"},
      {999999999999999.9, "1000000000000000"},  // rounding carries into a new digit
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneralNumberText(c.value), c.text) << c.text;
}

// The exponent form differs only beyond its fixed range, and rounds the
// same 15 digits.
TEST(GeneralNumberText, ExponentOnlyOutsideTheFixedRange) {
  const struct {
    long double value;
    const char* never;
    const char* outside;
  } cases[] = {
      {1e20L, "100000000000000000000", "1E20"},
      {999999999999999.9L, "1000000000000000", "1E15"},
      {123456789012345.0L, "123456789012345", "123456789012345"},
      {0.00001L, "0.00001", "0.00001"},
      {1.5e-7L, "0.00000015", "1.5E-7"},
      {-2.5e-6L, "-0.0000025", "-2.5E-6"},
      {2.0L / 3, "0.666666666666667", "0.666666666666667"},  // extended precision, rounded once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeneralNumberText(c.value), c.never) << c.never;
    EXPECT_EQ(GeneralNumberText(c.value, Exponent::OutsideFixedRange), c.outside) << c.outside;
  }
}

}  // namespace
}  // namespace zv
