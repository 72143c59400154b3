// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number and time texts shared by every front end: the decimal point is
// always ".", the thousand separator comes from the user's locale once per
// process, so a result reads the same in the window, the CLI and the tests.

#include <array>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/host.h"

namespace zv {

// Fixed point with `decimals` digits after "." and thousand separators:
// FormatFixed(1234567.891, 2) == "1,234,567.89". Halves round away from
// zero on the shortest decimal form of the value (2.675 gives "2.68"), as a
// reader of the figure expects. NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFixed(long double value, int decimals);
// General form with up to 15 significant digits, no separators and no
// trailing zeros: 0.5 "0.5", 2 "2", 1e20 "1E20", 1.5e-7 "1.5E-7". Fixed
// notation from 0.00001 up to 15 integer digits, scientific beyond.
std::string FormatShortest(long double value);
// A whole number with thousand separators: 8589934 "8,589,934".
std::string FormatThousands(int64_t value);

// The thousand separator of the locale named `locale_name` (LC_NUMERIC; ""
// reads LC_ALL, LC_NUMERIC and LANG from the environment). "," when the
// locale is unknown, has none, or uses "." (the decimal point here).
std::string ThousandSeparatorOfLocale(const char* locale_name);
// The process's separator: ThousandSeparatorOfLocale("") on first use.
const std::string& ThousandSeparator();
// Replaces it; call before any other thread formats (start-up, tests).
void SetThousandSeparator(std::string separator);

// A text from outside (a file name, a field of an imported file) made safe
// to print on a terminal, one line per text: a line feed becomes the two
// characters \n, a tab \t, every other C0 control and DEL \xNN (ESC is
// \x1b, CR \x0d), a C1 control (U+0080 to U+009F) \u0080 to \u009f, and
// a byte that is no part of a UTF-8 character \xNN. Other UTF-8 is kept.
std::string EscapeControlCharacters(std::string_view text);
// A message of several lines for a terminal: each line escaped as above,
// its line feeds and tabs kept and a carriage return that ends a line
// dropped, so no text inside it can drive the terminal. A name that could
// hold a line feed (a mount point) is escaped where the message is made.
std::string PrintableLines(std::string_view text);

// The parts that are not empty (after trimming spaces), joined by
// `separator`: {"Board", "", "AM4"} with ", " gives "Board, AM4", so a
// missing field leaves no stray separator behind.
std::string JoinPresent(std::initializer_list<std::string_view> parts, std::string_view separator);

// The process's short date format "mm/dd/yy": "03/05/26".
std::string FormatShortDate(const std::tm& local);
// Two hex digits per byte (a digest's text), in upper or lower case.
enum class HexCase { Upper, Lower };
std::string HexText(const unsigned char* bytes, size_t length, HexCase letters);

// "dd-mmm-yyyy hh:nn:ss" with English month names: "05-Mar-2026 14:07:09".
std::string FormatLogTime(const std::tm& local);
std::string FormatLogTime(std::time_t moment);  // in local time

// The developer timer check: "stop - current " + the seconds between two
// counter values (shortest form), "TickCount " + tick, "PerfCountsPerSec " +
// counter frequency.
std::array<std::string, 3> TimerCheckTexts(int64_t t0, int64_t t1, int64_t frequency, uint32_t tick);
// Takes the counter, sleeps 199 ms, takes it again and shows the three texts
// as three messages.
void RunTimerCheck(Host& host);

}  // namespace zv
