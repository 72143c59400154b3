#include "iometer/iometer_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace zv::iometer {
namespace {

// ---- Text decoding -------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? kReplacement : u);
  }
  return out;
}

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    i += length;
  }
  return true;
}

// Windows-1252 between 0x80 and 0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string DecodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t(kCp1252High[b - 0x80]) : char32_t(b));
  }
  return out;
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  else if (bytes.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(bytes.substr(2), false);
  else if (bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), true);
  if (IsUtf8(bytes)) return std::string(bytes);
  return DecodeCp1252(bytes);
}

// A line break ends a line; a final break does not start another one.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// ---- Conversions ---------------------------------------------------------

struct FieldError {
  std::string message;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every blank and every "kr" (a currency sign some locales print) removed;
// most fields have neither and are used as they stand.
std::string_view Cleaned(std::string_view field, std::string& scratch) {
  if (field.find_first_of(" k") == std::string_view::npos) return field;
  std::string blanks_gone;
  for (const char c : field)
    if (c != ' ') blanks_gone += c;
  scratch.clear();
  for (size_t i = 0; i < blanks_gone.size(); ++i) {
    if (blanks_gone.compare(i, 2, "kr") == 0) {
      ++i;
      continue;
    }
    scratch += blanks_gone[i];
  }
  return scratch;
}

std::optional<double> Real(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                        text.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

template <typename Integer>
std::optional<Integer> Whole(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Integer value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// One result row's fields, converted column by column; the first field that
// cannot be converted is kept as the row's error.
class RowReader {
 public:
  RowReader(const std::vector<std::string>& fields, size_t line_index) : fields_(fields), line_(line_index) {}

  const std::string& Text(size_t f) const { return fields_[f]; }

  int64_t WholeNumber(size_t f) {
    if (const auto value = Whole<int64_t>(TrimBlanks(fields_[f]))) return *value;
    Fail(f, "is not a whole number");
    return 0;
  }

  double CleanedNumber(size_t f) {
    if (const auto value = Real(Cleaned(fields_[f], scratch_))) return *value;
    Fail(f, "is not a number");
    return 0;
  }

  // A cleaned number held by a whole-number column; counts IOmeter prints
  // with a fraction are rounded.
  int64_t CleanedCount(size_t f) {
    const std::string_view text = Cleaned(fields_[f], scratch_);
    if (const auto value = Whole<int64_t>(text)) return *value;
    if (const auto value = Real(text); value && std::fabs(*value) < 9.2e18) return std::llround(*value);
    Fail(f, "is not a number");
    return 0;
  }

  // A count of 512-byte sectors as whole KiB. IOmeter prints the largest
  // unsigned value when its workers' sizes differ: no one size, so none.
  std::optional<int64_t> SectorsAsKiB(size_t f) {
    const std::string_view text = Cleaned(fields_[f], scratch_);
    if (const auto sectors = Whole<uint64_t>(text)) {
      if (*sectors == std::numeric_limits<uint64_t>::max()) return std::nullopt;
      return static_cast<int64_t>(*sectors / 2);
    }
    if (const auto sectors = Real(text); sectors && *sectors >= 0 && *sectors < 1.8e19)
      return static_cast<int64_t>(std::floor(*sectors / 2));
    Fail(f, "is not a count of sectors");
    return std::nullopt;
  }

  const std::optional<FieldError>& error() const { return error_; }

 private:
  void Fail(size_t f, const char* what) {
    if (error_) return;
    error_ = FieldError{"Line " + std::to_string(line_ + 1) + ", field " + std::to_string(f + 1) + ": " +
                        Quoted(fields_[f]) + " " + what};
  }

  const std::vector<std::string>& fields_;
  size_t line_;
  std::optional<FieldError> error_;
  std::string scratch_;
};

// Where the fields after the six counts sit in the two layouts.
struct ResultLayout {
  size_t avg_response, max_response, bytes_read, bytes_written, read_ios, write_ios, max_size, queue_depth, cpu;
};
constexpr ResultLayout kLayout56{14, 19, 27, 28, 29, 30, 43, 44, 45};
constexpr ResultLayout kLayout59{17, 22, 30, 31, 32, 33, 46, 47, 48};

// Current IOmeter builds append 21 latency-bin columns to the 59 fields.
const ResultLayout* LayoutOfRow(size_t field_count) {
  if (field_count == 56) return &kLayout56;
  if (field_count == 59 || field_count == 80) return &kLayout59;
  return nullptr;
}

store::IometerResultRow ConvertResultRow(RowReader& r, const ResultLayout& at) {
  store::IometerResultRow row;
  row.BENCHMARK = r.Text(2);
  row.MANAGERS = r.WholeNumber(3);
  row.WORKERS = r.WholeNumber(4);
  row.DISKS = r.WholeNumber(5);
  row.IOPS = r.CleanedNumber(6);
  row.IOPS_READ = r.CleanedNumber(7);
  row.IOPS_WRITE = r.CleanedNumber(8);
  row.MBPS = r.CleanedNumber(9);
  row.MBPS_READ = r.CleanedNumber(10);
  row.MBPS_WRITE = r.CleanedNumber(11);
  row.AVG_RESPONSE_TIME = r.CleanedNumber(at.avg_response);
  row.MAX_RESPONSE_TIME = r.CleanedNumber(at.max_response);
  row.BYTES_READ = r.CleanedCount(at.bytes_read);
  row.BYTES_WRITTEN = r.CleanedCount(at.bytes_written);
  row.READ_IOS = r.CleanedCount(at.read_ios);
  row.WRITE_IOS = r.CleanedCount(at.write_ios);
  row.TESTFILESIZE = r.SectorsAsKiB(at.max_size);
  row.QD = r.CleanedCount(at.queue_depth);
  row.CPU_UTILIZATION = r.CleanedNumber(at.cpu);
  return row;
}

// ---- Time stamps ---------------------------------------------------------

bool Digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "2011-03-15 14:02:33:421" (year, month, day, then the time with ":" before
// the milliseconds) as "2011-03-15 14:02:33.421"; nullopt when the text is
// no such time.
std::optional<std::string> IsoTime(std::string_view text) {
  const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  const std::string_view hour = text.substr(11, 2), minute = text.substr(14, 2), second = text.substr(17, 2);
  const std::string_view millis = text.substr(20, 3);
  if (!Digits(year) || !Digits(month) || !Digits(day) || !Digits(hour) || !Digits(minute) || !Digits(second) ||
      !Digits(millis) || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const int y = Number(year), mo = Number(month), d = Number(day);
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || Number(hour) > 23 || Number(minute) > 59 ||
      Number(second) > 59)
    return std::nullopt;
  std::string iso;
  iso.append(year).append("-").append(month).append("-").append(day).append(" ");
  iso.append(hour).append(":").append(minute).append(":").append(second).append(".").append(millis);
  return iso;
}

constexpr size_t kNoLine = std::numeric_limits<size_t>::max();
constexpr size_t kTimeTextLength = 23;

class FileReader {
 public:
  explicit FileReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {
    // For each line the first "Time Stamp" marker at or after it, found in
    // one pass from the end so that long files stay linear.
    next_marker_.assign(lines_.size() + 1, kNoLine);
    for (size_t i = lines_.size(); i-- > 0;)
      next_marker_[i] = lines_[i].find("Time Stamp") != std::string_view::npos ? i : next_marker_[i + 1];
  }

  IometerReadResult Read() {
    IometerReadResult result;
    if (lines_.size() < 2) return result;
    result.rows.NOTES = AccessSpecificationBlock();
    store::IometerTest* current = nullptr;
    std::vector<std::string> fields;
    for (size_t i = 1; i < lines_.size() && result.error.empty(); ++i) {
      if (!MayMatter(lines_[i])) continue;
      fields = SplitIometerFields(lines_[i]);
      if (IsTestLine(fields[0])) {
        store::IometerTest& test = result.rows.tests.emplace_back();
        test.ACCESS_SPEC = fields.size() > 1 ? fields[1] : std::string();
        test.TS = TimeStampAt(i, result.error);
        current = &test;
      } else if (current != nullptr && fields[0] == "ALL") {
        const ResultLayout* layout = LayoutOfRow(fields.size());
        if (layout == nullptr) continue;
        RowReader reader(fields, i);
        store::IometerResultRow row = ConvertResultRow(reader, *layout);
        if (reader.error()) {
          result.error = reader.error()->message;
          break;
        }
        row.TS = TimeStampAt(i, result.error);
        current->results.push_back(std::move(row));
      }
    }
    if (!result.error.empty()) result.rows = {};
    return result;
  }

 private:
  // Field 0 of a test line is IOmeter's cycling-options index, 0 to 7.
  static bool IsTestLine(const std::string& field0) { return field0.size() == 1 && field0[0] >= '0' && field0[0] <= '7'; }

  // Only test lines and "ALL" rows are split into fields; field 0 decides.
  static bool MayMatter(std::string_view line) {
    if (line.empty()) return false;
    if (line.front() == '"') return true;
    const std::string_view field0 = line.substr(0, line.find(','));
    return field0 == "ALL" || (field0.size() == 1 && field0[0] >= '0' && field0[0] <= '7');
  }

  std::optional<std::string> TimeStampAt(size_t line, std::string& error) const {
    const size_t marker = next_marker_[line];
    if (marker == kNoLine || marker + 1 >= lines_.size()) return std::nullopt;
    const std::string_view text = lines_[marker + 1];
    // A shorter text has lost part of its time; guessing it would store a
    // time the run never had.
    if (text.size() < kTimeTextLength) return std::nullopt;
    std::optional<std::string> iso = IsoTime(text);
    if (!iso && error.empty())
      error = "Line " + std::to_string(marker + 2) + ", field 1: " + Quoted(text.substr(0, kTimeTextLength)) +
              " is not a time";
    return iso;
  }

  std::string AccessSpecificationBlock() const {
    size_t start = kNoLine, end = kNoLine;
    for (size_t i = 1; i < lines_.size(); ++i) {
      if (start == kNoLine && lines_[i].find("Access specifications") != std::string_view::npos) start = i;
      if (end == kNoLine && lines_[i].find("End access specifications") != std::string_view::npos) end = i;
    }
    std::string block;
    if (start == kNoLine || end == kNoLine || end <= start) return block;
    for (size_t i = start + 1; i < end; ++i) block.append(lines_[i]).append("\r\n");
    return block;
  }

  std::vector<std::string_view> lines_;
  std::vector<size_t> next_marker_;
};

}  // namespace

std::vector<std::string> SplitIometerFields(std::string_view line) {
  std::vector<std::string> fields;
  if (line.empty()) return fields;
  size_t i = 0;
  while (true) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    }
    // Text after a closing quote still belongs to the field.
    const size_t comma = line.find(',', i);
    const size_t stop = comma == std::string_view::npos ? line.size() : comma;
    if (i < stop) field.append(line.substr(i, stop - i));
    fields.push_back(std::move(field));
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return fields;
}

IometerReadResult ReadIOmeterFile(std::string_view bytes) {
  const std::string text = DecodeText(bytes);
  FileReader reader(SplitLines(text));
  return reader.Read();
}

}  // namespace zv::iometer
