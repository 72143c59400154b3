// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's tests, one row each: what the command line calls it, what
// its history row is called, its row's caption and cells, how long it may
// run and what runs it. The sequences, the command line's `test` names, its
// table and JSON, and the Benchmarks and Enterprise Benchmarks pages are all
// built from this one table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bench/scores.h"
#include "core/cells.h"
#include "core/row_texts.h"
#include "core/run_settings.h"

namespace zv::bench {

struct BenchContext;

// Where a test's row is shown: the Benchmarks page's read or write column,
// the Enterprise Benchmarks page, or (the whole-disk reads) the read
// column's 4K rows.
enum class Section { Read, Write, Enterprise, PhysicalDisk };

// What a test's requests are: how big, how many in flight, in what order,
// reading or writing.
struct RequestPattern {
  int block_kib;
  int queue_depth;
  bool sequential;
  bool write;
};

struct BenchTest {
  std::string_view id;           // "seq-read": the command line's name
  std::string_view description;  // the Description of its detail row
  std::string_view caption;      // "Seq 4MB": its row's caption
  std::string_view button;       // the control name of its button; empty for none
  RowCells cells;
  Section section;
  RequestPattern pattern;
  // The longest it runs for these settings, in ms.
  int64_t (*limit_ms)(const RunSettings& settings);
  // The field its MB/s goes to, which the weights of the scores read.
  long double BenchScores::*score;
  RowWording wording;
  // The test alone, handed this row: the test file it needs made first when
  // missing or stale. Its result (figures or why not) goes to the context.
  bool (*run)(BenchContext& context, const BenchTest& test);
  // Reads the physical disk and nothing else: it runs without the benchmark
  // folder, its lock or an unbuffered file there, so a full or read-only
  // file system on the drive under test doesn't stop it and gets no writes.
  bool whole_disk = false;
};

// Every test, in the order of the pages: read column, write column,
// enterprise page, whole-disk reads.
std::span<const BenchTest> BenchTests();
// The tests of one section, in order.
std::span<const BenchTest> SectionTests(Section section);
// Null when no test has that id.
const BenchTest* FindBenchTest(std::string_view id);
// A test the code names; a missing id is a programming error (logic_error).
const BenchTest& TestById(std::string_view id);
// The write column's "Seq 4MB": what a test-file creation is measured as,
// also when another test needed the file.
const BenchTest& TestFileCreation();
// The test stores its detail row in a full run's history (the enterprise
// page's tests never do).
inline bool StoresHistory(const BenchTest& test) { return test.section != Section::Enterprise; }

// What the test measures, for its row's tooltips: "Random reads of 4 KB
// blocks, queue depth 4, from the 1 GB test file, for at most 12.5 s".
std::string WhatTestMeasures(const BenchTest& test, const RunSettings& settings);

// The test's row as its cells read before it has run.
inline constexpr std::string_view kNoResponseTime = "-.-- ms";
inline constexpr std::string_view kNoFigure = "--";

}  // namespace zv::bench
