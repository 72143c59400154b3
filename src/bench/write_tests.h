#pragma once
// The benchmark's write tests: random 4 KiB writes at queue depths 1, 4 and
// 16 on the write workbench, the write column's "Seq 4MB" (the creation of
// the write test file) and the developer action "Write 4K testfile".

#include "bench/bench_context.h"

namespace zv::bench {

// The "4K", "4K QD4" and "4K QD16" write tests, preceded by
// EnsureWriteTestFile. False when no worker could write (each showed
// "Error!"): cells, score field and history stay as they were.
bool RandomWrite4KBWinThread(BenchContext& context, int queue_depth);
inline bool Random4KBWinThread_Write_QD1(BenchContext& context) { return RandomWrite4KBWinThread(context, 1); }
// The write column's "Seq 4MB": recreates the write test file. True when the
// whole size was written.
bool SequentialWrite(BenchContext& context);
// "Write 4K testfile": a read test file of one 4096-byte block, only when
// none exists. Throws std::system_error when it cannot be written.
void Random4KB_Write(BenchContext& context);

}  // namespace zv::bench
