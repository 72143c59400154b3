// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 at the byte level, shared by the text readers and the text output.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv::platform {

// The length (1 to 4) of the well-formed UTF-8 character at `at` of `text`:
// no overlong form, no surrogate, nothing above U+10FFFF. 0 when the bytes
// there are no such character.
size_t Utf8CharacterLength(std::string_view text, size_t at);

// Whether all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Appends code point `c` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zv::platform
