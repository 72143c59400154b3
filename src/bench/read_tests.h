#pragma once
// The benchmark's read tests on the read test file: sequential 4 MiB, random
// 4 KiB at queue depths 1, 4 and 16 (on the read workbench), random 32 KiB
// and 128 KiB. Each shows its row of cells, sets its score field and hands
// its figures to the context. All return false when the test could not run
// or its file turned out shorter than the test size: the message was shown
// and the row, score field and history stay as they were.

#include "bench/bench_context.h"

namespace zv::bench {

// The "Seq 4MB" read test.
bool SequentialRead(BenchContext& context);
// The "4K", "4K QD4" and "4K QD16" read tests (queue depth 1, 4, 16),
// preceded by EnsureReadTestFile.
bool Random4KBWinThread(BenchContext& context, int queue_depth);
inline bool Random4KBWinThreadQD1(BenchContext& context) { return Random4KBWinThread(context, 1); }
bool Random32KBWin(BenchContext& context);
bool Random128KBWin(BenchContext& context);

}  // namespace zv::bench
