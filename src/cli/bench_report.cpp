// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/bench_report.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <span>
#include <string_view>

#include "bench/result_cells.h"
#include "bench/scores.h"
#include "cli/result_notes.h"
#include "cli/run_document.h"
#include "cli/session.h"
#include "core/text_format.h"

namespace zv::cli {
namespace {

using bench::Section;

// A section's table heading: the caption of the first column and the caption of the megabytes
// column, which names what was moved in that section.
struct SectionHeading {
  const char* title;
  const char* mb;
};

// Maps each of the four sections to its heading; the empty pair after the switch is reached only
// for a value outside the enumeration.
SectionHeading HeadingOf(Section section) {
  switch (section) {
    case Section::Read: return {"Read", "MB read"};
    case Section::Write: return {"Write", "MB written"};
    case Section::Enterprise: return {"Enterp.", "MB"};
    case Section::PhysicalDisk: return {"PHY", "MB read"};
  }
  return {"", ""};
}

// Right-aligns by padding spaces on the left, so Column("IOPS", 14) gives ten spaces and then
// IOPS; longer text is kept whole, not cut, and pushes the following columns to the right.
std::string Column(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.insert(0, width - out.size(), ' ');
  return out;
}

// The last figures the test measured in this action; null when none.
const bench::TestResult* MeasuredBy(const bench::BenchContext& bench, const bench::BenchTest& test) {
  // Searching from the end makes the newest successful result win when a test ran more than once;
  // results with a failure text are skipped, and tests are matched by address rather than by
  // caption.
  const auto it = std::find_if(bench.results.rbegin(), bench.results.rend(), [&test](const bench::TestResult& r) {
    return r.failure.empty() && r.test == &test;
  });
  return it == bench.results.rend() ? nullptr : &*it;
}

// One heading line, then one row per test; heading and rows use the same widths (8, 14, 14, 14,
// 12) so the columns line up.
void PrintSection(const bench::BenchContext& bench, NoteMarks& marks, Section section,
                  std::span<const bench::BenchTest> tests) {
  const SectionHeading heading = HeadingOf(section);
  std::cout << Column(heading.title, 8) << Column("Resp. time", 14) << Column(heading.mb, 14) << Column("IOPS", 14)
            << Column("MB/s", 12) << '\n';
  for (const bench::BenchTest& test : tests) {
    std::cout << Column(test.caption, 8);
    const bench::TestResult* result = MeasuredBy(bench, test);
    if (result != nullptr) {
      // As the window's cells read.
      const std::array<std::string, 4>& captions = bench::RowTextsOf(test, *result).captions;
      std::cout << Column(captions[kResponsePart], 14) << Column(captions[kMBPart], 14)
                << Column(captions[kIOPSPart], 14) << Column(captions[kMBsPart], 12);
    } else {
      // A test with no successful result still gets its row, filled with the placeholder texts, so
      // the section lists all of its tests.
      std::cout << Column(bench::kNoResponseTime, 14) << Column(bench::kNoFigure, 14) << Column(bench::kNoFigure, 14)
                << Column(bench::kNoFigure, 12);
    }
    // The mark is asked for on every row, with a null result too; the texts behind the collected
    // marks are printed after the table by PrintTexts.
    std::cout << marks.Mark(result) << '\n';
  }
}

void PrintPage(const bench::BenchContext& bench, NoteMarks& marks) {
  // Read and Write are always printed; the Enterprise section follows after a blank line only when
  // at least one of its tests has a successful result.
  PrintSection(bench, marks, Section::Read, bench::SectionTests(Section::Read));
  PrintSection(bench, marks, Section::Write, bench::SectionTests(Section::Write));
  const std::span<const bench::BenchTest> enterprise = bench::SectionTests(Section::Enterprise);
  if (std::any_of(enterprise.begin(), enterprise.end(),
                  [&bench](const bench::BenchTest& test) { return MeasuredBy(bench, test) != nullptr; })) {
    std::cout << '\n';
    PrintSection(bench, marks, Section::Enterprise, enterprise);
  }
}

void PrintLatency(const bench::TestResult& result) {
  // Prints nothing for a result without percentiles or whose median is zero or below.
  if (!result.latency || result.latency->p50 <= 0) return;
  // Nanoseconds become milliseconds in long double before formatting with five decimals: 1234567
  // ns is 1.234567 ms.
  const auto ms = [](int64_t ns) { return FormatFixed(ns / 1e6L, 5); };
  const workbench::LatencyPercentiles& p = *result.latency;
  std::cout << result.row.Description << ": latency p50/p90/p99/p99.9/p99.99 (ms) " << ms(p.p50) << "/"
            << ms(p.p90) << "/" << ms(p.p99) << "/" << ms(p.p99_9) << "/" << ms(p.p99_99) << '\n';
}

// Holds every result of the action in order, failed ones and repeats included, unlike the printed
// table, which shows only each test's newest successful result.
nlohmann::ordered_json ResultsJson(const bench::BenchContext& bench) {
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const bench::TestResult& result : bench.results) results.push_back(ResultJson(result));
  return results;
}

}  // namespace

// The minimum and maximum keys are always present and are null when unmeasured, while the
// percentile keys appear only when latency was recorded; 2500000 ns is written as 2.5.
nlohmann::ordered_json ResultJson(const bench::TestResult& result) {
  const store::BenchmarkDetailRow& r = result.row;
  nlohmann::ordered_json out;
  out["id"] = result.id;
  out["Description"] = r.Description;
  out["Seq_Random"] = r.Seq_Random;
  out["ReadWriteMix"] = r.ReadWriteMix;
  out["BlockSize"] = r.BlockSize;
  out["QD"] = r.QD;
  out["RespTime"] = r.RespTime;
  out["MB_read"] = r.MB_read;
  out["IOPS"] = r.IOPS;
  out["MBs"] = r.MBs;
  out["RespTime_Min_ms"] = r.RespTime_Min_ms ? nlohmann::ordered_json(*r.RespTime_Min_ms) : nullptr;
  out["RespTime_Max_ms"] = r.RespTime_Max_ms ? nlohmann::ordered_json(*r.RespTime_Max_ms) : nullptr;
  if (result.latency) {
    const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
    out["RespTime_p50_ms"] = ms(result.latency->p50);
    out["RespTime_p90_ms"] = ms(result.latency->p90);
    out["RespTime_p99_ms"] = ms(result.latency->p99);
    out["RespTime_p99_9_ms"] = ms(result.latency->p99_9);
    out["RespTime_p99_99_ms"] = ms(result.latency->p99_99);
  }
  return out;
}

void PrintTestResult(const CliContext& context, const bench::BenchContext& bench, const bench::BenchTest& test) {
  // JSON replaces the text output entirely, and the document carries all results of the action,
  // not only this test's.
  if (context.options.json) {
    nlohmann::ordered_json out = RunDocument(bench.identity, bench.stored_uid);
    out["complete"] = true;
    out["results"] = ResultsJson(bench);
    out["notes"] = NotesJson(bench.results);
    PrintJson(out);
    return;
  }
  PrintIdentityHeader(std::cout, bench.identity, bench.stored_uid);
  NoteMarks marks;
  // A one-element span over the test lets PrintSection print just this row under its section's
  // heading.
  PrintSection(bench, marks, test.section, std::span<const bench::BenchTest>(&test, 1));
  if (const bench::TestResult* result = MeasuredBy(bench, test)) PrintLatency(*result);
  marks.PrintTexts(std::cout);
}

namespace {

// As the window's score label shows it; a partial figure follows in brackets.
std::string ScoreLine(const bench::BenchScores& s, bench::ScorePart part) {
  const bench::ScoreCaption shown = bench::ScoreCaptionOf(s, part);
  // A caption C with partial figure P prints as "C (P)"; without a partial figure the caption
  // stands alone.
  return shown.partial_figure.empty() ? shown.caption : shown.caption + " (" + shown.partial_figure + ")";
}

}  // namespace

void PrintResults(const CliContext& context, const bench::BenchContext& bench, const std::string& clipboard) {
  const bench::BenchScores& s = bench.scores;
  if (context.options.json) {
    nlohmann::ordered_json out = RunDocument(bench.identity, bench.stored_uid);
    out["complete"] = true;
    out["results"] = ResultsJson(bench);
    out["READ_PTS"] = static_cast<double>(s.TotPointsRead);
    out["WRITE_PTS"] = static_cast<double>(s.TotPointsWrite);
    // The total is the sum of the read and write points, computed here rather than read from the
    // scores.
    out["TOTAL_PTS"] = static_cast<double>(s.TotPointsRead + s.TotPointsWrite);
    out["Clipboard"] = clipboard;
    out["notes"] = NotesJson(bench.results);
    PrintJson(out);
    return;
  }
  PrintIdentityHeader(std::cout, bench.identity, bench.stored_uid);
  NoteMarks marks;
  PrintPage(bench, marks);
  marks.PrintTexts(std::cout);
  std::cout << '\n'
            << "Read score  " << ScoreLine(s, bench::ScorePart::Read) << '\n'
            << "Write score " << ScoreLine(s, bench::ScorePart::Write) << '\n'
            << "Total score " << ScoreLine(s, bench::ScorePart::Total) << '\n';
  // One latency line per result that has percentiles, in result order, after the score lines.
  for (const bench::TestResult& result : bench.results) PrintLatency(result);
  std::cout << '\n' << clipboard << '\n';
}

}  // namespace zv::cli
