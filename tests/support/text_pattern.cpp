// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/text_pattern.h"

#include <cctype>
#include <string>

namespace zv::testing {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Consumes the number a placeholder stands for from the front of `text`.
bool ConsumeNumber(std::string_view& text, std::string_view placeholder) {
  // An empty placeholder accepts digits only. "{2}" also accepts commas before a '.' and then
  // needs two digits: "1,234.56" consumes 5 characters, the dot and 2 digits, 8 in all. Matching
  // is greedy, so "{}5" cannot match "125". A non-numeric placeholder makes std::stoi throw.
  size_t i = 0;
  if (i >= text.size() || !IsDigit(text[i])) return false;
  const bool whole = placeholder.empty();
  while (i < text.size() && (IsDigit(text[i]) || (!whole && text[i] == ','))) ++i;
  if (!whole) {
    const size_t decimals = static_cast<size_t>(std::stoi(std::string(placeholder)));
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
    for (size_t d = 0; d < decimals; ++d, ++i)
      if (i >= text.size() || !IsDigit(text[i])) return false;
  }
  text.remove_prefix(i);
  return true;
}

}  // namespace

bool MatchesNumberPattern(std::string_view text, std::string_view pattern) {
  while (!pattern.empty()) {
    if (pattern.front() == '{') {
      // The placeholder ends at the first '}' in the rest of the pattern; a '{' without one fails
      // the match.
      const size_t close = pattern.find('}');
      if (close == std::string_view::npos || !ConsumeNumber(text, pattern.substr(1, close - 1))) return false;
      pattern.remove_prefix(close + 1);
    } else {
      if (text.empty() || text.front() != pattern.front()) return false;
      text.remove_prefix(1);
      pattern.remove_prefix(1);
    }
  }
  // Text left over after the pattern is used up means no match.
  return text.empty();
}

}  // namespace zv::testing
