// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two engines of the workbench share: the plan of each worker (a
// thread of its own, or one request slot of the io_uring engine's ring),
// what it did in its run, and where it hands that over.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "core/run_settings.h"
#include "testfiles/bench_random.h"
#include "workbench/latency_histogram.h"
#include "workbench/run_sampler.h"
#include "workbench/workbench.h"

namespace zv::workbench {

enum class BlockFill : uint8_t { None, FixedSeed, FromClock };

// Everything a worker takes from the window and the settings when its run
// starts; afterwards it shares nothing mutable with anyone.
struct WorkerPlan {
  bool writer = false;
  std::string path;  // for messages: a test file opens relative to `folder`
  std::shared_ptr<const OwnedFolder> folder;
  std::string entry;  // the file's name in `folder`
  bool whole_disk = false;  // `path` is the physical drive, opened read-only by its path
  OpenMode mode{};
  int32_t io_size = 4096;
  int64_t run_ms = 0;
  int64_t range = 0;
  bool offset32 = false;
  double cap_bytes = std::numeric_limits<double>::infinity();
  BlockFill fill = BlockFill::None;
  int compression_level = 0;
  bool end_after_close = false;
  std::string_view log_prefix;
};

// 1000 MiB of the test files' range per GiB of test size.
inline constexpr int64_t kBytesPerTestGB = 1'048'576'000;

// How long a window's workers run: def_bench_RW_ms, _RR_ms or _MixedIO_ms.
int64_t RunLengthMs(WorkbenchKind kind, const RunSettings& settings);

// The plans of the `n` workers a start of a `kind` window runs, each moving
// `io_size` bytes per request. The write window splits its byte cap over
// `num_threads` (NumThreads, which a start from code may set apart from the
// slider); the read window reads the first `read_range` bytes
// (MaxRandom_Limit). The mixed window's even workers write.
std::vector<WorkerPlan> PlanWorkers(WorkbenchKind kind, int n, int32_t io_size, int32_t num_threads, int64_t read_range,
                                    const RunSettings& settings);

// One worker's run, as counted in its loop.
struct WorkerOutcome {
  int64_t teller = 0, bytes = 0, timed = 0;
  int64_t min_ticks = std::numeric_limits<int64_t>::max(), max_ticks = 0;
  int64_t start = 0, end = 0;
  // The request that ended the run early: its offset (-1: none), what it
  // transferred and its errno (0 for a short transfer).
  int64_t failed_offset = -1, failed_done = 0;
  int request_errno = 0;
  const LatencyHistogram* latency = nullptr;
};

// Where a worker hands over; the run behind it folds every worker into its
// totals under its lock. Each worker hands over exactly once.
class WorkerReports {
 public:
  virtual ~WorkerReports() = default;
  virtual void HandOverMeasured(const WorkerPlan& plan, const WorkerOutcome& outcome) = 0;
  // A worker that could not run (its target did not open, no thread, no ring).
  virtual void HandOverFailure(std::string reason) = 0;
  virtual bool StopRequested() const = 0;
  // Where the workers count their requests for the per-second samples.
  virtual RunSampler& Sampler() = 0;
};

// The worker's target: its test file through the benchmark folder's handle,
// or a whole disk by its device path (opened read-only). Fails, saying why,
// for a test file while no action holds the folder.
TestFile OpenTarget(const WorkerPlan& plan);

// The block's content before the run: the write window's one block of seed
// 2011, or the mixed window's own block per worker, and the generator then
// reseeded from the clock for the offsets.
void PrepareBlock(const WorkerPlan& plan, std::span<uint8_t> block, BenchRandom& random);

}  // namespace zv::workbench
