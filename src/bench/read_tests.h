// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's single-threaded read tests on the read test file:
// sequential 4 MiB and random reads of one block size (32 KiB, 128 KiB and
// the enterprise page's 8 KiB). The 4 KiB reads at queue depths 1, 4 and 16
// are queue-depth tests (result_cells.h). Each is handed its catalog row,
// shows the row's cells, sets its score field and hands its result to the
// context. All return false when the test could not run or its file turned
// out shorter than the test size: the message was shown and the row, score
// field and history stay as they were.

#include "bench/bench_context.h"

namespace zv::bench {

// The "Seq 4MB" read test's time limit per GiB of test size.
inline constexpr int64_t kSeqReadMsPerGiB = 8000;

// The "Seq 4MB" read test.
bool SequentialRead(BenchContext& context, const BenchTest& test);
// The "32K", "128K" and the enterprise page's "8K" reads: single-threaded
// random reads of the row's block size, one request at a time at 4 KiB
// aligned offsets within 999 MiB per GiB of test size, until RandomReadRunMs
// or 128,000 reads per GiB.
bool RandomBlockRead(BenchContext& context, const BenchTest& test);

}  // namespace zv::bench
