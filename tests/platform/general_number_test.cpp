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

}  // namespace
}  // namespace zv
