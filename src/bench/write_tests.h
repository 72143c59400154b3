// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's write tests beside the queue-depth writes (result_cells.h):
// the write column's "Seq 4MB" (the creation of the write test file) and the
// developer action "Write 4K testfile".

#include "bench/bench_context.h"

namespace zv::bench {

// The write column's "Seq 4MB": recreates the write test file. True when the
// whole size was written.
bool SequentialWrite(BenchContext& context, const BenchTest& test);
// "Write 4K testfile": a read test file of one 4096-byte block, only when
// none exists. Throws std::system_error when it cannot be written.
void Random4KB_Write(BenchContext& context);

}  // namespace zv::bench
