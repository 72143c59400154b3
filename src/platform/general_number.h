#pragma once
// The general number form of the platform the texts were written for: up to
// 15 significant digits, "." as the decimal point, no trailing zeros and no
// thousand separators, but never an exponent, so a large offset reads
// 500000 and not 5e+05.

#include <string>

namespace zv {

// 31.5 "31.5", 500000 "500000", 0.1 + 0.2 "0.3", 1e20 "100000000000000000000",
// 1.5e-7 "0.00000015"; NaN and infinities give "NAN", "INF", "-INF".
std::string GeneralNumberText(double value);

}  // namespace zv
