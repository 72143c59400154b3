// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general number form of the platform the texts were written for: up to
// 15 significant digits, "." as the decimal point, no trailing zeros and no
// thousand separators.

#include <string>

namespace zv {

// Where the general form switches to an exponent.
enum class Exponent {
  Never,                // 1e20 "100000000000000000000", 1.5e-7 "0.00000015"
  OutsideFixedRange,    // fixed from 0.00001 up to 15 integer digits: 1e20 "1E20", 1.5e-7 "1.5E-7"
};

// 31.5 "31.5", 500000 "500000", 0.1 + 0.2 "0.3"; NaN and infinities give
// "NAN", "INF", "-INF". The value keeps its extended precision until it is
// rounded to 15 digits.
std::string GeneralNumberText(long double value, Exponent exponent = Exponent::Never);

}  // namespace zv
