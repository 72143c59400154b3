// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name a mistyped word was probably meant as, for "did you mean" hints.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::cli {

// The candidate nearest to `word` by edits (an insertion, a deletion, a
// change or two neighbours swapped), when it is near enough to be a typo of
// it: one edit for short words, two from six letters on, and no other
// candidate as near. A candidate that `word` begins (an abbreviation of
// three letters or more) counts as near too.
std::optional<std::string> ClosestName(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace zv::cli
