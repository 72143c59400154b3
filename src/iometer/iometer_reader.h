// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading an IOmeter result file (comma-separated text) into the rows the
// store keeps: one test per test line, each with its aggregate ("ALL")
// result rows. The reader goes through the file once, line by line, and
// hands each row on as soon as it is read, so any input is read in bounded
// memory: a line holds at most kMaxLineBytes, a field kMaxFieldBytes.
//
// Only a file whose first line is IOmeter's heading ("'Test Type,Test
// Description") is read; any other file holds no IOmeter results.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file_reader.h"
#include "store/iometer_statements.h"

namespace zv::iometer {

inline constexpr size_t kMaxLineBytes = size_t{1} << 20;
inline constexpr size_t kMaxFieldBytes = size_t{1} << 16;
// The file's "Access specifications" block, kept whole until its end marker.
inline constexpr size_t kMaxNotesBytes = size_t{1} << 20;

// Receives what a result file holds, in file order.
class IometerRowSink {
 public:
  virtual ~IometerRowSink() = default;
  // A test line: a new test, the owner of the result rows that follow.
  virtual void Test(const std::string& access_spec) = 0;
  // An aggregate row of the last test; its TS comes with TimeStamp.
  virtual void Result(const store::IometerResultRow& row) = 0;
  // The time stamp of every test and result row handed on since the
  // previous call; null when the file holds none for them.
  virtual void TimeStamp(const std::optional<std::string>& ts) = 0;
};

struct IometerReadOutcome {
  bool result_file = false;  // the first line is IOmeter's heading
  // Empty when the whole file was read. Otherwise why not, naming the line
  // (and field) counted from 1 as an editor and a spreadsheet show them;
  // what the sink received is then to be discarded.
  std::string error;
  std::string NOTES;  // the file's first "Access specifications" block, each line followed by CR LF
  int64_t results = 0;  // result rows handed to the sink
};

IometerReadOutcome ReadIometerLines(platform::TextLineReader& lines, IometerRowSink& sink);

// One test of a result file with its result rows.
struct IometerTest {
  std::string ACCESS_SPEC;
  std::optional<std::string> TS;
  std::vector<store::IometerResultRow> results;
};

// A result file held in memory, read into rows: for tools and tests.
struct IometerReadResult {
  bool result_file = false;
  std::string error;  // as IometerReadOutcome; `tests` is then empty
  std::string NOTES;
  std::vector<IometerTest> tests;
};
IometerReadResult ReadIOmeterFile(std::string_view bytes);

// The fields of one line: split at every comma; a field that begins with a
// double quote runs to its closing quote (a doubled quote inside stands for
// one) and loses its quotes; an unclosed quote runs to the end of the line.
// An empty line has no fields.
std::vector<std::string> SplitIometerFields(std::string_view line);

}  // namespace zv::iometer
