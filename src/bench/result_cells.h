// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test's result into its row: the texts of its cells, its score field and
// its detail row, all from its catalog row and what it measured; and the
// queue-depth tests, which measure on the threaded workbench engine.

#include "bench/bench_context.h"
#include "bench/catalog.h"
#include "workbench/workbench.h"

namespace zv::bench {

// The MB/s cell turns red while its test runs.
void MarkRunning(Host& host, const RowCells& cells);
void MarkDone(Host& host, const RowCells& cells);

// The four captions and hints of a test's row, as the window's cells and
// the command line's table show them.
RowTexts RowTextsOf(const BenchTest& test, const TestResult& result);

// The result of `test` that measured `measured`: its detail row made from
// the catalog row's pattern and the figures.
TestResult ResultOf(const BenchTest& test, const Measured& measured);
// A workbench run's figures; the caller has checked that it moved data.
Measured MeasuredByWorkers(const workbench::WorkbenchTotals& totals);

// Shows the result in its row's cells (marked done), sets the row's score
// field and records it (stored during a full run unless the row never is).
void Conclude(BenchContext& context, const BenchTest& test, TestResult result);

enum class Direction { Read, Write };

// The read or write test file is missing, stale or shorter than the test size.
bool TestFileMustBeCreated(const RunSettings& settings, Direction direction);

// EnsureReadTestFile or EnsureWriteTestFile, announced as the write column's
// "Seq 4MB" test when it makes the file. A creation that did not make a
// whole file is a failed "Full, 4MB Seq write" with the creation's reason,
// and the test that needed the file does not run.
bool EnsureTestFileFor(BenchContext& context, Direction direction);

// Ensures the test file of the row's direction, runs the threaded engine at
// the row's queue depth and block size, hands the totals to the read or
// write workbench window, and concludes the row. False, with the results as
// they were, unless every one of the queue depth's workers ran its whole run
// without a failed request and no stop came.
bool RunQueueDepthTest(BenchContext& context, const BenchTest& test);
// The same run on whatever file the settings name, which must exist, with
// the read workers drawing their offsets below `read_range` bytes.
bool MeasureQueueDepthTest(BenchContext& context, const BenchTest& test, int64_t read_range);

}  // namespace zv::bench
