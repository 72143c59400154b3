// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks of option values that say what is wrong and what is allowed, in
// words a user reads at a glance (CLI11's own name the type and print
// floating-point bounds in full).

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace zv::cli {

// Refuses an empty value: an unset shell variable must not stand for the default.
CLI::Validator NonEmpty();
// A whole number from `min` to `max`.
CLI::Validator IntRange(int64_t min, int64_t max);
// A whole number of at least `min`.
CLI::Validator AtLeast(int64_t min);
// One of the test sizes the drop-down offers, in GiB.
CLI::Validator TestSizeCheck();
// "1, 2, 3, 4, 8, 12, 16 or 32"
std::string TestSizesText();
// A name for a file to be written: not a folder, not ending in "/".
CLI::Validator FileToWrite();

}  // namespace zv::cli
