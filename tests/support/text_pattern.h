// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks texts that carry measured numbers without a regex engine (GCC 12's
// <regex> trips -Wmaybe-uninitialized at -O2).

#include <string_view>

namespace zv::testing {

// True when `text` is `pattern` with each "{}" standing for a whole number
// ("12345") and each "{N}" for a number with N decimals and thousand
// separators ("1,234.56" for {2}); everything else matches itself.
bool MatchesNumberPattern(std::string_view text, std::string_view pattern);

}  // namespace zv::testing
