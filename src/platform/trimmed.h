// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Trimming of texts read from files, the command line and the settings.

#include <string>
#include <string_view>

namespace zv {

// `text` without leading and trailing blanks, tabs and line breaks.
inline std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace zv
