// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/iometer_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "core/text_format.h"

namespace zv::iometer {
namespace {

// ---- Conversions ---------------------------------------------------------

struct FieldError {
  std::string message;
};

// The file's own text inside a message, which a terminal may show.
std::string Quoted(std::string_view text) { return "\"" + EscapeControlCharacters(text) + "\""; }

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


constexpr size_t kTimeTextLength = 23;
constexpr std::string_view kHeading = "'Test Type,Test Description";
constexpr size_t kMostFields = 80;

std::string LineText(size_t line) { return "Line " + std::to_string(line); }

// The fields of a line one at a time, as SplitIometerFields splits them.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : line_(line), done_(line.empty()) {}

  bool Next(std::string& field) {
    if (done_) return false;
    field.clear();
    if (i_ < line_.size() && line_[i_] == '"') {
      ++i_;
      while (i_ < line_.size()) {
        if (line_[i_] == '"') {
          if (i_ + 1 < line_.size() && line_[i_ + 1] == '"') {
            field += '"';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        field += line_[i_++];
      }
    }
    // Text after a closing quote still belongs to the field.
    const size_t comma = line_.find(',', i_);
    const size_t stop = comma == std::string_view::npos ? line_.size() : comma;
    if (i_ < stop) field.append(line_.substr(i_, stop - i_));
    if (comma == std::string_view::npos)
      done_ = true;
    else
      i_ = comma + 1;
    ++count_;
    return true;
  }

  // How many fields Next gave.
  size_t count() const { return count_; }

 private:
  std::string_view line_;
  size_t i_ = 0;
  size_t count_ = 0;
  bool done_;
};

class LineParser {
 public:
  explicit LineParser(IometerRowSink& sink) : sink_(sink) {}

  IometerReadOutcome Read(platform::TextLineReader& lines) {
    std::string_view line;
    platform::TextLineReader::Status status = lines.Next(line);
    // A first line too long for the heading is no heading either.
    if (status == platform::TextLineReader::Status::ReadError) return Failed(lines);
    if (status != platform::TextLineReader::Status::Line || line.substr(0, kHeading.size()) != kHeading)
      return outcome_;
    outcome_.result_file = true;
    while ((status = lines.Next(line)) == platform::TextLineReader::Status::Line) {
      if (!Take(line, lines.line_number())) return outcome_;
    }
    if (status != platform::TextLineReader::Status::End) return Failed(lines);
    if (!notes_end_seen_) outcome_.NOTES.clear();
    return outcome_;
  }

 private:
  IometerReadOutcome& Failed(const platform::TextLineReader& lines) {
    if (lines.read_errno() != 0)
      outcome_.error = LineText(lines.line_number()) + " could not be read: " + std::strerror(lines.read_errno());
    else
      outcome_.error = LineText(lines.line_number()) + " is longer than " + std::to_string(kMaxLineBytes) + " bytes";
    return outcome_;
  }

  bool Fail(std::string message) {
    outcome_.error = std::move(message);
    return false;
  }

  // One line after the heading, numbered from 1; false when the file fails.
  bool Take(std::string_view line, size_t number) {
    if (awaiting_time_ && !StampPending(line, number)) return false;
    if (!TakeNotes(line, number)) return false;
    if (!TakeRow(line, number)) return false;
    // The rows so far take the time on the line after the next marker.
    if (pending_ && line.find("Time Stamp") != std::string_view::npos) awaiting_time_ = true;
    return true;
  }

  bool StampPending(std::string_view text, size_t number) {
    awaiting_time_ = false;
    pending_ = false;
    // A shorter text has lost part of its time; guessing it would store a
    // time the run never had.
    if (text.size() < kTimeTextLength) {
      sink_.TimeStamp(std::nullopt);
      return true;
    }
    const std::optional<std::string> iso = IsoTime(text);
    if (!iso)
      return Fail(LineText(number) + ", field 1: " + Quoted(text.substr(0, kTimeTextLength)) + " is not a time");
    sink_.TimeStamp(iso);
    return true;
  }

  // The block strictly between the first "Access specifications" and the
  // first "End access specifications"; empty when the end comes first.
  bool TakeNotes(std::string_view line, size_t number) {
    if (notes_end_seen_) return true;
    const bool starts = !notes_started_ && line.find("Access specifications") != std::string_view::npos;
    if (line.find("End access specifications") != std::string_view::npos) {
      notes_end_seen_ = true;
      if (!notes_started_ || starts) outcome_.NOTES.clear();
      if (notes_overflow_)
        return Fail(LineText(number) + ": the access specifications from line " + std::to_string(notes_start_line_) +
                    " are longer than " + std::to_string(kMaxNotesBytes) + " bytes");
      return true;
    }
    if (notes_started_ && !notes_overflow_) {
      if (outcome_.NOTES.size() + line.size() + 2 > kMaxNotesBytes) {
        notes_overflow_ = true;
        outcome_.NOTES.clear();
      } else {
        outcome_.NOTES.append(line).append("\r\n");
      }
    }
    if (starts) {
      notes_started_ = true;
      notes_start_line_ = number;
    }
    return true;
  }

  bool TakeRow(std::string_view line, size_t number) {
    FieldCursor cursor(line);
    fields_.clear();
    std::string field;
    // Only test lines and "ALL" rows are split; field 0 decides.
    if (!NextField(cursor, field, number)) return outcome_.error.empty();
    if (IsTestLine(field)) {
      const bool has_text = NextField(cursor, field, number);
      if (!outcome_.error.empty()) return false;
      sink_.Test(has_text ? field : std::string());
      has_test_ = true;
      pending_ = true;
      return true;
    }
    if (!has_test_ || field != "ALL") return true;
    fields_.push_back(field);
    while (fields_.size() <= kMostFields && NextField(cursor, field, number)) fields_.push_back(field);
    if (!outcome_.error.empty()) return false;
    const ResultLayout* layout = LayoutOfRow(fields_.size());
    if (layout == nullptr) return true;
    RowReader reader(fields_, number - 1);
    const store::IometerResultRow row = ConvertResultRow(reader, *layout);
    if (reader.error()) return Fail(reader.error()->message);
    sink_.Result(row);
    ++outcome_.results;
    pending_ = true;
    return true;
  }

  bool NextField(FieldCursor& cursor, std::string& field, size_t number) {
    if (!cursor.Next(field)) return false;
    if (field.size() <= kMaxFieldBytes) return true;
    Fail(LineText(number) + ", field " + std::to_string(cursor.count()) + " is longer than " +
         std::to_string(kMaxFieldBytes) + " bytes");
    return false;
  }

  // Field 0 of a test line is IOmeter's cycling-options index, 0 to 7.
  static bool IsTestLine(const std::string& field0) { return field0.size() == 1 && field0[0] >= '0' && field0[0] <= '7'; }

  IometerRowSink& sink_;
  IometerReadOutcome outcome_;
  std::vector<std::string> fields_;
  bool has_test_ = false;
  bool pending_ = false;        // rows handed on without a time stamp yet
  bool awaiting_time_ = false;  // the last line was a marker for them
  bool notes_started_ = false, notes_end_seen_ = false, notes_overflow_ = false;
  size_t notes_start_line_ = 0;
};

// Keeps the rows in memory, each row's time stamp set when it comes.
class MemorySink : public IometerRowSink {
 public:
  explicit MemorySink(std::vector<IometerTest>& tests) : tests_(tests) {}

  void Test(const std::string& access_spec) override {
    tests_.push_back({access_spec, std::nullopt, {}});
    unstamped_tests_.push_back(tests_.size() - 1);
  }
  void Result(const store::IometerResultRow& row) override {
    tests_.back().results.push_back(row);
    unstamped_results_.emplace_back(tests_.size() - 1, tests_.back().results.size() - 1);
  }
  void TimeStamp(const std::optional<std::string>& ts) override {
    for (const size_t test : unstamped_tests_) tests_[test].TS = ts;
    for (const auto& [test, row] : unstamped_results_) tests_[test].results[row].TS = ts;
    unstamped_tests_.clear();
    unstamped_results_.clear();
  }

 private:
  std::vector<IometerTest>& tests_;
  std::vector<size_t> unstamped_tests_;
  std::vector<std::pair<size_t, size_t>> unstamped_results_;
};

}  // namespace

IometerReadOutcome ReadIometerLines(platform::TextLineReader& lines, IometerRowSink& sink) {
  return LineParser(sink).Read(lines);
}

IometerReadResult ReadIOmeterFile(std::string_view bytes) {
  IometerReadResult result;
  platform::TextLineReader lines = platform::TextLineReader::OverBytes(bytes, kMaxLineBytes);
  MemorySink sink(result.tests);
  IometerReadOutcome outcome = ReadIometerLines(lines, sink);
  result.result_file = outcome.result_file;
  result.error = std::move(outcome.error);
  result.NOTES = std::move(outcome.NOTES);
  if (!result.error.empty()) result.tests.clear();
  return result;
}

std::vector<std::string> SplitIometerFields(std::string_view line) {
  std::vector<std::string> fields;
  FieldCursor cursor(line);
  std::string field;
  while (cursor.Next(field)) fields.push_back(field);
  return fields;
}

}  // namespace zv::iometer
