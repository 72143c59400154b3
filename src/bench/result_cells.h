#pragma once
// The texts that the read and write tests put into their rows of cells.

#include "bench/bench_context.h"
#include "bench/catalog.h"
#include "workbench/workbench.h"

namespace zv::bench {

// The MB/s cell turns red while its test runs.
void MarkRunning(Host& host, const RowCells& cells);
void MarkDone(Host& host, const RowCells& cells);

// How a queue-depth row words its response-time hint.
enum class RuntimeHint { Always, QueueDepth1Only };

// The cells and the detail row of a 4 KiB queue-depth test from its
// workbench totals. The caller has checked that the run transferred data.
TestResult ShowQueueDepthResult(Host& host, const RowCells& cells, const workbench::WorkbenchTotals& totals,
                                RuntimeHint runtime_hint);

// A 4 KiB queue-depth test and the score field it sets.
struct QueueDepthTest {
  const BenchTest* test;
  long double BenchScores::*score;
};
enum class Direction { Read, Write };

// The read or write test file is missing, stale or shorter than the test size.
bool TestFileMustBeCreated(const RunSettings& settings, Direction direction);

// EnsureReadTestFile or EnsureWriteTestFile, announced as the write column's
// "Seq 4MB" test when it makes the file. A creation that did not make a
// whole file is a failed "Full, 4MB Seq write" with the creation's reason,
// and the test that needed the file does not run.
bool EnsureTestFileFor(BenchContext& context, Direction direction);

// Ensures the test file, runs the read or write workbench at the depth, and
// fills the cells, the score field and the detail row. False, with the
// results as they were, unless every one of the queue depth's workers ran
// its whole run without a failed request and no stop came.
bool RunQueueDepthTest(BenchContext& context, Direction direction, int queue_depth, const QueueDepthTest& test);
// RunQueueDepthTest on whatever file the settings name, which must exist.
bool MeasureQueueDepthTest(BenchContext& context, Direction direction, int queue_depth, const QueueDepthTest& test);

}  // namespace zv::bench
