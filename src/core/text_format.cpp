// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/general_number.h"
#include "platform/trimmed.h"
#include "platform/utf8.h"

namespace zv {
namespace {

// A function-local static, filled from the environment's locale on first use; SetThousandSeparator
// assigns to this same string.
std::string& SeparatorStorage() {
  static std::string separator = ThousandSeparatorOfLocale("");
  return separator;
}

// Inserts the separator every three digits of a run of integer digits.
std::string Grouped(const std::string& digits) {
  // A separator goes before each digit whose remaining count is a multiple of three: "1234567"
  // (size 7) gets one before i = 1 and i = 4, giving "1,234,567".
  const std::string& separator = ThousandSeparator();
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * separator.size());
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

const char* NonFiniteText(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Adds one unit in the last place of a string of decimal digits; true when
// the carry runs out of the front ("999" becomes "000").
bool IncrementDigits(std::string& digits) {
  // Walks from the last digit, turning 9s into 0s until a digit can rise: "129" becomes "130" and
  // returns false. An empty string returns true at once, which FormatFixed uses when decimals is
  // 0.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

std::string FormatFixed(long double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = decimals < 0 ? 0 : decimals;
  // Shortest decimal form of the double: what the value "is" to a reader.
  char buffer[400];
  // The value is narrowed to double and its magnitude printed; the sign is added later, so only
  // digits reach the rounding below.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)),
                                          std::chars_format::fixed);
  const std::string text(buffer, error == std::errc() ? end : buffer);
  const size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);

  // Rounds on the first dropped digit: "2.675" to 2 decimals looks at '5' and turns "67" into
  // "68". For 9.995, "99" carries out to "00", then "9" carries out to "0", and a leading "1"
  // gives "10.00".
  if (fraction.size() > static_cast<size_t>(decimals)) {
    const bool round_up = fraction[decimals] >= '5';
    fraction.resize(decimals);
    if (round_up && IncrementDigits(fraction) && IncrementDigits(integer)) integer.insert(0, "1");
  }
  // Pads a short fraction: 1.5 with 3 decimals becomes "500".
  fraction.append(decimals - fraction.size(), '0');

  // A negative value that rounds to all zeros gets no sign: -0.001 with 2 decimals gives "0.00",
  // not "-0.00".
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += Grouped(integer);
  if (decimals > 0) out += "." + fraction;
  return out;
}

std::string FormatShortest(long double value) { return GeneralNumberText(value, Exponent::OutsideFixedRange); }

std::string FormatThousands(int64_t value) {
  const std::string digits = std::to_string(value);
  // std::to_string puts the '-' first; it is dropped before grouping and put back in front.
  if (value < 0) return "-" + Grouped(digits.substr(1));
  return Grouped(digits);
}

std::string ThousandSeparatorOfLocale(const char* locale_name) {
  std::string separator;
  // When newlocale fails, the separator stays empty and "," is returned; "." is also replaced,
  // since "." is the decimal point of every number here.
  if (locale_t locale = newlocale(LC_NUMERIC_MASK, locale_name, static_cast<locale_t>(0))) {
    separator = nl_langinfo_l(THOUSEP, locale);
    freelocale(locale);
  }
  return separator.empty() || separator == "." ? "," : separator;
}

const std::string& ThousandSeparator() { return SeparatorStorage(); }

void SetThousandSeparator(std::string separator) { SeparatorStorage() = std::move(separator); }

std::string FormatShortDate(const std::tm& local) {
  char buffer[32];
  // tm_year counts from 1900; % 100 keeps two digits, so 2026 gives "26".
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, (local.tm_year + 1900) % 100);
  return buffer;
}

std::string FormatLogTime(const std::tm& local) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 0..11 shows as "Jan" rather than indexing past kMonths.
  const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d-%s-%04d %02d:%02d:%02d", local.tm_mday, kMonths[month],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

std::string FormatLogTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return FormatLogTime(local);
}

std::array<std::string, 3> TimerCheckTexts(int64_t t0, int64_t t1, int64_t frequency, uint32_t tick) {
  // Counter ticks over ticks per second: a frequency of 10,000,000 and a difference of 1,990,000
  // gives 0.199.
  const long double seconds = static_cast<long double>(t1 - t0) / static_cast<long double>(frequency);
  return {"stop - current " + FormatShortest(seconds), "TickCount " + std::to_string(tick),
          "PerfCountsPerSec " + std::to_string(frequency)};
}

void RunTimerCheck(Host& host) {
  const int64_t t0 = QpcNow();
  SleepMs(199);
  const int64_t t1 = QpcNow();
  for (const std::string& text : TimerCheckTexts(t0, t1, QpcFrequency(), TickCount())) host.ShowMessage(text);
}

std::string EscapeControlCharacters(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escaped = [&](const char* prefix, unsigned value) {
    out += prefix;
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
  };
  // Steps one whole UTF-8 character at a time; a length of 0 marks a byte that starts no valid
  // character, which is escaped alone and stepped over as one byte.
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t length = platform::Utf8CharacterLength(text, i);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F || length == 0) {
      escaped("\\x", byte);
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      escaped("\\u00", static_cast<unsigned char>(text[i + 1]));
    } else {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::string PrintableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The <= lets a final empty piece be processed: "a\r\n" yields "a", the kept "\n", then "".
  for (size_t start = 0; start <= text.size();) {
    const size_t cut = std::min(text.find_first_of("\n\t", start), text.size());
    std::string_view piece = text.substr(start, cut - start);
    // A CR is dropped only before a line feed or at the end; before a tab or inside a line it is
    // escaped as \x0d.
    if ((cut == text.size() || text[cut] == '\n') && piece.ends_with('\r')) piece.remove_suffix(1);
    out += EscapeControlCharacters(piece);
    if (cut == text.size()) break;
    out += text[cut];
    start = cut + 1;
  }
  return out;
}

std::string HexText(const unsigned char* bytes, size_t length, HexCase letters) {
  const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  for (size_t i = 0; i < length; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

std::string JoinPresent(std::initializer_list<std::string_view> parts, std::string_view separator) {
  std::string joined;
  for (std::string_view part : parts) {
    // Parts that trim to nothing are skipped before any separator is added, so none doubles or
    // trails.
    const std::string trimmed = Trimmed(part);
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += trimmed;
  }
  return joined;
}

}  // namespace zv
