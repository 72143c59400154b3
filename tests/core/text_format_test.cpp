// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/recording_host.h"
#include "support/thousand_separator.h"

namespace zv {
namespace {

// Every test of this fixture runs with its own ScopedThousandSeparator. Under it, the cases below
// expect ',' as the group separator, and a separator a test sets itself does not carry over to the
// next test.
class TextFormat : public ::testing::Test {
 private:
  testing::ScopedThousandSeparator separator_;
};

TEST_F(TextFormat, FixedDecimals) {
  struct Case {
    long double value;
    int decimals;
    const char* expected;
  };
  // The case 999.996 rounds to 1000.00 and so gains a group. The double nearest 2.675 lies a
  // little below 2.675, yet the expected text is 2.68. The case -0.004 rounds to zero and must
  // lose its sign. The case 1e20 shows that a 21-digit integer part is printed in full, with no
  // exponent.
  const Case cases[] = {
      {512, 2, "512.00"},
      {131072, 2, "131,072.00"},
      {0.0076293945312, 4, "0.0076"},
      {8192, 0, "8,192"},
      {1234567.891, 2, "1,234,567.89"},
      {999.996, 2, "1,000.00"},        // carry into a new group
      {2.675, 2, "2.68"},              // the decimal a reader sees rounds up
      {0.5, 0, "1"},
      {-1234.5, 1, "-1,234.5"},
      {-0.004, 2, "0.00"},             // no negative zero
      {1e20, 0, "100,000,000,000,000,000,000"},
      {123, 0, "123"},
      {0, 1, "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.expected;
  // Non-finite values print as the capitalised words and never get separators or decimals.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "INF");
  EXPECT_EQ(FormatFixed(std::nan(""), 2), "NAN");
}

TEST_F(TextFormat, ShortestForm) {
  struct Case {
    long double value;
    const char* expected;
  };
  // At most 15 significant digits are kept, so 1/3 gives fifteen threes and 2/3 rounds its last
  // digit up to 7. A 16-digit integer switches to an exponent with a capital E and no plus sign.
  // Small values switch between 0.00001 and 0.0000015. The 0.1 case checks that the binary error
  // of the double widened to long double does not show within those 15 digits.
  const Case cases[] = {
      {0.5, "0.5"},
      {2, "2"},
      {0, "0"},
      {-3.25, "-3.25"},
      {0.199123456789, "0.199123456789"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {0.1, "0.1"},  // a double 0.1 held in extended precision
      {1e20, "1E20"},
      {1.5e20, "1.5E20"},
      {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E15"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {1000000, "1000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatShortest(c.value), c.expected) << c.expected;
}

TEST_F(TextFormat, SeparatorFromLocaleAndOverride) {
  // The C locale has no thousands separator, and an unknown locale name cannot be opened. Both
  // still give ",".
  EXPECT_EQ(ThousandSeparatorOfLocale("C"), ",") << "no separator in C";
  EXPECT_EQ(ThousandSeparatorOfLocale("no_SUCH.locale"), ",");
  // newlocale returns 0 when the German locale is not installed, and the check inside is then
  // skipped.
  if (locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0))) {
    freelocale(german);
    EXPECT_EQ(ThousandSeparatorOfLocale("de_DE.UTF-8"), ",") << "'.' would read as the decimal point";
  }

  // The override changes the text of both FormatFixed and FormatThousands, and it is the same
  // separator in each.
  SetThousandSeparator("'");
  EXPECT_EQ(FormatFixed(8589934.592, 1), "8'589'934.6");
  EXPECT_EQ(FormatThousands(-8589934), "-8'589'934");
  // U+202F takes three bytes in UTF-8. All three must appear between each pair of groups.
  SetThousandSeparator("\u202F");  // a multi-byte separator stays whole
  EXPECT_EQ(FormatThousands(1234567), "1\u202F234\u202F567");
  EXPECT_EQ(FormatShortest(1234567), "1234567") << "the shortest form has no separators";
}

TEST_F(TextFormat, Thousands) {
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  // This is integer division, 8589934592 / 1000 = 8589934, so no fraction reaches FormatThousands.
  EXPECT_EQ(FormatThousands(8589934592 / 1000), "8,589,934");
  // The lowest int64_t has no positive counterpart in int64_t. The expected text still shows every
  // digit together with the sign.
  EXPECT_EQ(FormatThousands(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST_F(TextFormat, LogTime) {
  // The empty braces zero every other field. tm_year counts from 1900 and tm_mon from 0, so the
  // month printed is the abbreviation for index 2. The time uses a zero-padded 24-hour clock.
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  moment.tm_mon = 2;
  moment.tm_mday = 5;
  moment.tm_hour = 14;
  moment.tm_min = 7;
  moment.tm_sec = 9;
  EXPECT_EQ(FormatLogTime(moment), "05-Mar-2026 14:07:09");
  // The minute and second stay as they were set above, and hour 0 must print as "00", not "12".
  moment.tm_mon = 11;
  moment.tm_mday = 31;
  moment.tm_hour = 0;
  EXPECT_EQ(FormatLogTime(moment), "31-Dec-2026 00:07:09");
}

TEST_F(TextFormat, ControlCharactersAreEscaped) {
  struct Case {
    std::string_view text;
    std::string escaped;
  };
  // Newline and tab become backslash escapes with letters, while CR, NUL, DEL and ESC become
  // lowercase \xHH. The string_view is given an explicit length of 11 so that the embedded NUL
  // does not end the literal early.
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"fake\nline\tand tab", "fake\\nline\\tand tab"},
      {std::string_view("nul\0cr\rdel\x7f", 11), "nul\\x00cr\\x0ddel\\x7f"},
      {"Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac", "Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac"},  // UTF-8 kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(EscapeControlCharacters(c.text), c.escaped);
  }
}

TEST_F(TextFormat, TimerCheck) {
  // The difference between the first two counts is 199,250,000. Over 1,000,000,000 counts per
  // second it gives the 0.19925 s in the first text. The other two texts echo the tick count and
  // the frequency unchanged.
  const auto texts = TimerCheckTexts(1'000'000'000, 1'199'250'000, 1'000'000'000, 4'000'000'000u);
  EXPECT_EQ(texts[0], "stop - current 0.19925");
  EXPECT_EQ(texts[1], "TickCount 4000000000");
  EXPECT_EQ(texts[2], "PerfCountsPerSec 1000000000");

  // On the real clock the elapsed time varies, so only the prefix of the first message is
  // compared. The third message expects the counter to run at 10^9 per second here.
  testing::RecordingHost host;
  RunTimerCheck(host);
  const auto messages = host.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].rfind("stop - current 0.", 0), 0u) << messages[0];
  EXPECT_EQ(messages[2], "PerfCountsPerSec 1000000000");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(EscapeControlCharacters, WritesControlsOutAndKeepsUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain name.csv", "plain name.csv"},
      {"a\nb\tc", "a\\nb\\tc"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"cr\rnul" + std::string(1, '\0') + "del\x7f", "cr\\x0dnul\\x00del\\x7f"},
      {"Größe € 日本 \xF0\x9F\x98\x80", "Größe € 日本 \xF0\x9F\x98\x80"},
      {"csi \xC2\x9B" "31m", "csi \\u009b31m"},           // a C1 control written as UTF-8
      {"raw \x9B" "31m \xFF", "raw \\x9b31m \\xff"},        // bytes that are no UTF-8
      {"cut \xE2\x82", "cut \\xe2\\x82"},                  // a character cut short
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeControlCharacters(text), escaped) << text;
}

// A missing field of a panel text leaves no separator behind (" 274GB/",
// "/, AM4" were what plain concatenation showed).
TEST(JoinPresent, LeavesEmptyPartsAndTheirSeparatorsOut) {
  // Each part is trimmed of surrounding spaces. Parts that end up empty are dropped together with
  // their separator, and an empty list or a list of all-empty parts gives "".
  const struct {
    std::initializer_list<std::string_view> parts;
    const char* joined;
  } cases[] = {
      {{"Board", "F20", "AM4"}, "Board/F20/AM4"},
      {{"", "274GB", ""}, "274GB"},
      {{" Board ", "  ", "AM4"}, "Board/AM4"},
      {{"", ""}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPresent(c.parts, "/"), c.joined);
}

}  // namespace
}  // namespace zv
