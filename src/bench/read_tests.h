#pragma once
// The benchmark's read tests on the read test file: sequential 4 MiB, random
// 4 KiB at queue depths 1, 4 and 16 (on the read workbench), random 32 KiB
// and 128 KiB. Each shows its row of cells, sets its score field and hands
// its figures to the context. All return false when the test could not run
// or its file turned out shorter than the test size: the message was shown
// and the row, score field and history stay as they were.

#include <optional>

#include "bench/bench_context.h"
#include "bench/result_cells.h"

namespace zv::bench {

// The "Seq 4MB" read test's time limit per GiB of test size.
inline constexpr int64_t kSeqReadMsPerGiB = 8000;

// The "Seq 4MB" read test.
bool SequentialRead(BenchContext& context);
// The "4K", "4K QD4" and "4K QD16" read tests (queue depth 1, 4, 16),
// preceded by EnsureReadTestFile.
bool Random4KBWinThread(BenchContext& context, int queue_depth);
// The Benchmarks page's row of the 4 KiB read at queue depth 1, 4 or 16.
QueueDepthTest ReadQueueDepthRow(int queue_depth);
inline bool Random4KBWinThreadQD1(BenchContext& context) { return Random4KBWinThread(context, 1); }
bool Random32KBWin(BenchContext& context);
bool Random128KBWin(BenchContext& context);

// The single-threaded random reads of the 8K, 32K and 128K tests: one
// request of `block` bytes at a time from the read test file, at 4 KiB
// aligned offsets within 999 MiB per GiB of test size, until RandomReadRunMs
// or 128,000 reads per GiB. The MB/s cell is red from the open on; the
// caller fills the cells and marks them done. Nothing when the file could
// not be opened or read in full ("Error!" or the short-file message shown)
// or a stop ended it; the test's failure says which.
struct RandomReadMeasurement {
  int64_t bytes = 0;
  uint32_t ms = 0;
};
std::optional<RandomReadMeasurement> MeasureRandomReads(BenchContext& context, int64_t block, const BenchTest& test);

}  // namespace zv::bench
