// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_checks.h"

#include <array>
#include <charconv>

#include "platform/file_io.h"

namespace zv::cli {
namespace {

constexpr std::array<int, 8> kTestSizes{1, 2, 3, 4, 8, 12, 16, 32};

// Checks that the whole text is one integer. from_chars takes a leading '-' but no '+' or blanks.
// stop == end refuses trailing text such as "12GB", and a value beyond int64_t gives an error.
bool WholeNumber(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

CLI::Validator NonEmpty() {
  return CLI::Validator(
      [](std::string& value) {
        // An empty returned string tells CLI11 the value passed; any other string is the error
        // shown.
        return value.empty() ? std::string("the value is empty (an unset shell variable?); give one or leave the option out")
                             : std::string();
      },
      "");
}

CLI::Validator IntRange(int64_t min, int64_t max) {
  return CLI::Validator(
      [min, max](std::string& text) {
        int64_t value = 0;
        // Checks both bounds. For example, IntRange(0, 3) given "4" reads a whole number but fails
        // the bound and returns "4 is not a whole number from 0 to 3".
        if (WholeNumber(text, value) && value >= min && value <= max) return std::string();
        return text + " is not a whole number from " + std::to_string(min) + " to " + std::to_string(max);
      },
      std::to_string(min) + ".." + std::to_string(max));
}

CLI::Validator AtLeast(int64_t min) {
  return CLI::Validator(
      [min](std::string& text) {
        int64_t value = 0;
        if (WholeNumber(text, value) && value >= min) return std::string();
        return text + " is not a whole number of " + std::to_string(min) + " or more";
      },
      ">= " + std::to_string(min));
}

std::string TestSizesText() {
  std::string text;
  for (size_t i = 0; i < kTestSizes.size(); ++i)
    text += (i == 0 ? "" : i + 1 == kTestSizes.size() ? " or " : ", ") + std::to_string(kTestSizes[i]);
  return text;
}

CLI::Validator TestSizeCheck() {
  return CLI::Validator(
      [](std::string& text) {
        int64_t value = 0;
        // The text must be a whole number equal to one of kTestSizes; "8.0" or "5" fall through to
        // the message.
        if (WholeNumber(text, value))
          for (const int size : kTestSizes)
            if (value == size) return std::string();
        return text + " is not a test size; the sizes are " + TestSizesText() + " GiB";
      },
      // As CLI11 shows a set of choices, which the completion offers.
      [] {
        // The lambda runs once, when the validator is built, giving "{1,2,3,4,8,12,16,32}" from
        // kTestSizes.
        std::string choices;
        for (const int size : kTestSizes) choices += (choices.empty() ? "{" : ",") + std::to_string(size);
        return choices + "}";
      }());
}

CLI::Validator FileToWrite() {
  return CLI::Validator(
      [](std::string& path) {
        // A trailing "/" is refused even when no such folder exists yet; an empty path is not
        // judged here.
        if (!path.empty() && (path.back() == '/' || DirectoryExists(path)))
          return path + " is a folder; name the file to write";
        return std::string();
      },
      "FILE");
}

}  // namespace zv::cli
