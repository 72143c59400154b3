// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The enterprise benchmarks, outside the scored run: the 64 KiB sequential
// write-through creation of the write test file, and the 4 KiB random reads
// at queue depth 1 and 4 over the whole physical disk that holds the drive
// under test (the 8 KiB random read is one of the read tests). Each returns
// false when it could not run (its message was shown); the cells, score
// fields and history then stay as they were.

#include "bench/bench_context.h"

namespace zv::bench {

// "Seq 64K": the write test file rewritten with 64 KiB blocks; stores no
// history row.
bool Seq64KWrite(BenchContext& context, const BenchTest& test);

// "4K QD1 PHY" and "4K QD4 PHY": the threaded reads on PhysicalDriveName
// over PhysicalDriveSize bytes, shown in the Benchmarks page's 4K QD1 or
// QD4 read row. The device is opened read-only; ReadTestFileName is put
// back however the run ends. An empty PhysicalDriveName means the drive
// under test lies on no disk (tmpfs): "Error!" with that cause, and nothing
// changes. The offsets stay below the device's size rounded down to whole
// 4 KiB blocks.
bool Random4KBWinThreadPHY(BenchContext& context, const BenchTest& test);

}  // namespace zv::bench
