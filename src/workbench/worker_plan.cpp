// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/worker_plan.h"

#include "testfiles/test_data.h"

namespace zv::workbench {
namespace {

constexpr uint32_t kWriteBlockSeed = 2011;  // every write worker sends the same block

}  // namespace

// Tried in order: a whole disk opens by its device path, a test file with a name in the held
// folder opens through that folder, and any other path falls through to a folder-less open of its
// last path component.
TestFile OpenTarget(const WorkerPlan& plan) {
  if (plan.whole_disk) return OpenTestFile(plan.path, plan.mode);
  if (plan.folder && !plan.entry.empty()) return plan.folder->Open(plan.entry, plan.mode);
  // A name outside the held folder: EBADF says no folder holds it.
  return OpenTestFileIn(-1, plan.path.substr(plan.path.rfind('/') + 1), plan.mode, plan.path);
}

// A fixed-seed block is filled before the reseed, so every write worker gets the same bytes. The
// clock reseed always follows, so the offsets still differ per worker. A from-clock block is
// filled after it, so each mixed worker gets its own block. With no fill, the buffer is left as
// allocated.
void PrepareBlock(const WorkerPlan& plan, std::span<uint8_t> block, BenchRandom& random) {
  if (plan.fill == BlockFill::FixedSeed) {
    random.SetSeed(kWriteBlockSeed);
    FillBlock4K(block, plan.compression_level, random);
  }
  random.ReseedFromClock();
  if (plan.fill == BlockFill::FromClock) FillBlock4K(block, plan.compression_level, random);
}

int64_t RunLengthMs(WorkbenchKind kind, const RunSettings& settings) {
  switch (kind) {
    case WorkbenchKind::Write: return settings.def_bench_RW_ms;
    case WorkbenchKind::Read: return settings.def_bench_RR_ms;
    case WorkbenchKind::Mixed: return settings.def_bench_MixedIO_ms;
  }
  // Reached only for a value outside the three kinds.
  return 0;
}

std::vector<WorkerPlan> PlanWorkers(WorkbenchKind kind, int n, int32_t io_size, int32_t num_threads, int64_t read_range,
                                    const RunSettings& settings) {
  const int64_t run_ms = RunLengthMs(kind, settings);
  const int64_t test_range = settings.TestSizeGB * kBytesPerTestGB;
  std::vector<WorkerPlan> plans;
  plans.reserve(static_cast<size_t>(n));
  // Counting from 1 makes the mixed window's even workers the writers: with n = 3 the workers
  // read, write, read.
  for (int i = 1; i <= n; ++i) {
    WorkerPlan plan;
    plan.io_size = io_size;
    plan.run_ms = run_ms;
    plan.compression_level = settings.CompressionLevel;
    switch (kind) {
      case WorkbenchKind::Write:
        plan.writer = true;
        plan.path = settings.WriteTestFileName;
        plan.mode = TestOpenModes::WriteWorker(settings.RandomIOFlags);
        plan.range = test_range;
        // At 2 GB the range is 2 × 1,048,576,000 = 2,097,152,000 bytes, which still fits a
        // uint32_t.
        plan.offset32 = settings.TestSizeGB <= 2;
        // The cap is shared out evenly: 1000 MiB over 4 threads gives each worker 262,144,000
        // bytes. Read and mixed plans keep their infinite cap.
        plan.cap_bytes = static_cast<double>(settings.def_bench_RW_maxMB) * 1048576.0 / num_threads;
        plan.fill = BlockFill::FixedSeed;
        // The write worker's end time is taken after its flush and close, so the run's time
        // includes them.
        plan.end_after_close = true;
        break;
      case WorkbenchKind::Read:
        plan.path = settings.ReadTestFileName;
        plan.mode = TestOpenModes::ReadWorker(false);
        plan.range = read_range;
        break;
      case WorkbenchKind::Mixed:
        plan.writer = i % 2 == 0;
        plan.path = plan.writer ? settings.WriteTestFileName : settings.ReadTestFileName;
        plan.mode = plan.writer ? TestOpenModes::WriteWorker(settings.RandomIOFlags)
                                : OpenMode{Access::Read, Share::ReadWrite, Disposition::OpenExisting, settings.RandomIOFlags};
        plan.range = test_range;
        plan.fill = BlockFill::FromClock;
        plan.log_prefix = plan.writer ? "Writes " : "Reads ";
        break;
    }
    plan.folder = settings.Folders.bench;
    plan.entry = BenchEntry(settings, plan.path);
    // An empty drive name never marks a plan as a whole disk.
    plan.whole_disk = !settings.PhysicalDriveName.empty() && plan.path == settings.PhysicalDriveName;
    plans.push_back(std::move(plan));
  }

  return plans;
}

}  // namespace zv::workbench
