#pragma once
// The enterprise benchmarks, outside the scored run: 8 KiB random reads of
// the read test file, the 64 KiB sequential write-through creation of the
// write test file, and the 4 KiB random reads at queue depth 1 and 4 over
// the whole physical disk that holds the drive under test. Each returns
// false when it could not run (its message was shown); the cells, score
// fields and history then stay as they were.

#include <cstdint>

#include "bench/bench_context.h"

namespace zv::bench {

// "Start 8K" on the read test file, which its named test ("8k") makes
// first when it is missing or stale; stores no history row.
bool Random8KBWin(BenchContext& context);
// The texts of the 8K row for `bytes` read in `ms`; returns the MB/s.
long double Show8KResult(Host& host, int64_t bytes, uint32_t ms);

// "Seq 64K": the write test file rewritten with 64 KiB blocks.
bool Seq64KWrite(BenchContext& context);

// "4K QD1 PHY" and "4K QD4 PHY": the read workbench on PhysicalDriveName
// over PhysicalDriveSize bytes, shown in the Benchmarks page's 4K QD1 or
// QD4 read row. The device is opened read-only, whatever the workbench's
// open mode; ReadTestFileName and the workbench's range are put back
// however the run ends. An empty PhysicalDriveName means the drive under
// test lies on no disk (tmpfs): "Error!" with that cause, and nothing
// changes. The offsets stay below the device's size rounded down to whole
// 4 KiB blocks.
bool Random4KBWinThreadPHY(BenchContext& context, int queue_depth);
inline bool Random4KBWinThreadQD1_PHY(BenchContext& context) { return Random4KBWinThreadPHY(context, 1); }
inline bool Random4KBWinThreadQD4_PHY(BenchContext& context) { return Random4KBWinThreadPHY(context, 4); }

}  // namespace zv::bench
