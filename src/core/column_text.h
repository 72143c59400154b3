// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts bound for a column declared with a width: the width counts
// characters, as the column declarations do, and a UTF-8 character is never
// cut in half.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// The first `width` characters of `text`.
inline std::string FitColumn(std::string_view text, int64_t width) {
  int64_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (characters == width) return std::string(text.substr(0, i));
      ++characters;
    }
  }
  return std::string(text);
}

}  // namespace zv
