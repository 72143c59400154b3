// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/general_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zv {

std::string GeneralNumberText(long double value, Exponent exponent_form) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // d.dddddddddddddde±x: the 15 significant digits and where the point goes.
  char buffer[64];
  // "%.14Le" gives one digit before the point and 14 after, so the value is rounded to 15
  // significant digits in long double: 31.5 gives "3.15000000000000e+01".
  std::snprintf(buffer, sizeof buffer, "%.14Le", std::fabs(value));
  const std::string scientific(buffer);
  const size_t e = scientific.find('e');
  // Drops the point between the first digit and the rest, and the exponent is read from after the
  // 'e': 31.5 gives digits "315000000000000" and exponent 1. The first digit is never 0 here
  // because zero returned above, so erasing trailing zeros always leaves a digit: "315".
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string text = value < 0 ? "-" : "";
  if (exponent_form == Exponent::OutsideFixedRange && (exponent < -5 || exponent > 14)) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "E" + std::to_string(exponent);
  }
  // A negative exponent puts -exponent-1 zeros after "0.": 1.5e-7 has exponent -7 and digits "15",
  // giving "0." plus six zeros plus "15".
  if (exponent < 0) return text + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  // whole is the count of integer digits. For 500000, digits "5" and whole 6 pad five zeros; for
  // 31.5, whole 2 splits "315" into "31" "." "5".
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace zv
