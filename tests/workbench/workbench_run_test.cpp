// SPDX-License-Identifier: GPL-3.0-or-later
// Workbench runs on real files in /dev/shm with real worker threads.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/action_guard.h"
#include "core/run_settings.h"
#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "support/recording_host.h"
#include "support/io_uring_refusal.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "support/text_pattern.h"
#include "support/test_drive.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"
#include "workbench/workbench.h"

namespace zv::workbench {
namespace {

constexpr int64_t kGB = 1'048'576'000;  // range per GiB of test size
constexpr int64_t kMiB = 1 << 20;

// Sparse test files: reading a hole is as fast as reading data, and only the
// blocks a writer touches take memory.
void MakeSparseFile(const std::string& path, int64_t size) {
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// The data extents of a sparse file, as [start, end) pairs.
std::vector<std::pair<int64_t, int64_t>> DataExtents(const std::string& path) {
  std::vector<std::pair<int64_t, int64_t>> extents;
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (off_t at = 0;;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    extents.emplace_back(data, hole);
    at = hole;
  }
  ::close(fd);
  return extents;
}

// Every block a write run left in `path` is the one block of seed 2011 at
// compression `level`, at a multiple of the block size inside the range, and
// there are at most `most` of them.
void ExpectSeed2011Blocks(const std::string& path, int32_t block, int level, int64_t most) {
  AlignedBuffer expected(static_cast<size_t>(block));
  BenchRandom random;
  random.SetSeed(2011);
  FillBlock4K({expected.data(), expected.size()}, level, random);
  AlignedBuffer read_back(static_cast<size_t>(block));
  TestFile file = OpenTestFile(path, TestOpenModes::ReadWorker(false));
  ASSERT_TRUE(file.IsOpen());
  int64_t blocks = 0;
  for (const auto& [from, to] : DataExtents(path)) {
    ASSERT_EQ(from % block, 0);
    ASSERT_EQ(to % block, 0);
    ASSERT_LE(to, kGB);
    for (int64_t at = from; at < to; at += block, ++blocks) {
      ASSERT_EQ(file.ReadAt(read_back.data(), static_cast<size_t>(block), at), block);
      ASSERT_EQ(std::memcmp(read_back.data(), expected.data(), static_cast<size_t>(block)), 0) << "block at " << at;
    }
  }
  EXPECT_GT(blocks, 0);
  EXPECT_LE(blocks, most);
}

// The benchmark's way with a window's engine: the run from code, handed to
// the window to show.
WorkbenchTotals RunAndShow(Workbench& window, const RunSettings& settings, Host& host, int depth,
                           int32_t block = 4096) {
  const DrivenRun run = RunQueueDepth({window.kind(), depth, block, window.MaxRandom_Limit()}, settings, host);
  if (run.refusal.empty()) window.ShowRun(run);
  return run.totals;
}

class RecordingView : public WorkbenchView {
 public:
  void LogCleared() override { events.push_back("cleared"); }
  void LogAppended(const std::string&) override {}
  void ControlsEnabled(bool enabled) override { events.push_back(enabled ? "enabled" : "disabled"); }
  void ResultsUpdated() override { events.push_back("updated"); }
  std::vector<std::string> events;
};

class WorkbenchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestDrive(settings, dir.path());  // a user's start locks dir/_KVT_BENCH
    settings.def_bench_RR_ms = 300;
    settings.def_bench_RW_ms = 300;
    settings.def_bench_MixedIO_ms = 300;
    MakeSparseFile(settings.ReadTestFileName, kGB);
    MakeSparseFile(settings.WriteTestFileName, kGB);
  }
  void TearDown() override { InjectWriteFailureAfter("", -1); }

  // The worker lines of the log: the lines between the four start lines
  // and Update's lines, as (prefix, Teller, IOPS text).
  struct WorkerLine {
    std::string prefix;
    int64_t teller;
    std::string iops;
  };
  static std::vector<WorkerLine> WorkerLines(const Workbench& bench) {
    std::vector<WorkerLine> lines;
    for (const std::string& line : bench.Log()) {
      const std::string prefix = line.starts_with("Reads ") ? "Reads " : line.starts_with("Writes ") ? "Writes " : "";
      const std::string rest = line.substr(prefix.size());
      if (!testing::MatchesNumberPattern(rest, "{}\t{2}")) continue;
      const size_t tab = rest.find('\t');
      lines.push_back({prefix, std::stoll(rest.substr(0, tab)), rest.substr(tab + 1)});
    }
    return lines;
  }

  testing::TempDir dir{"zv-workbench"};
  RunSettings settings;
  testing::RecordingHost host;
};

TEST_F(WorkbenchRun, ReadersRunForTheirRunLength) {
  Workbench read(WorkbenchKind::Read, settings);
  read.SelectBlockSize(5);  // the benchmark's run goes back to 4K
  const WorkbenchTotals t = RunAndShow(read, settings, host, 4);

  EXPECT_EQ(read.ThreadsRunning(), 0);
  EXPECT_TRUE(host.Messages().empty());
  const std::vector<std::string> start(read.Log().begin(), read.Log().begin() + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"4 threads", "4096 test", "Each thread running for up to 0.3 seconds",
                                             "Please wait..."}));
  const std::vector<WorkerLine> workers = WorkerLines(read);
  ASSERT_EQ(workers.size(), 4u);

  // Each worker stopped on its run length, not earlier.
  EXPECT_GE(t.t_RunTime, 4 * 300);
  EXPECT_EQ(t.NumThreads, 4);
  EXPECT_EQ(t.BlockSize, 4096);
  int64_t requests = 0;
  for (const WorkerLine& w : workers) requests += w.teller;
  EXPECT_EQ(t.TimedRequests, requests);  // every read of the sparse file succeeded
  EXPECT_EQ(t.t_Bytes, requests * 4096);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.t_MB), static_cast<double>(t.t_Bytes) / kMiB);
  EXPECT_EQ(t.Latency.Count(), static_cast<uint64_t>(requests));
  EXPECT_GT(t.minAccTime, 0);
  EXPECT_LE(t.minAccTime, t.Latency.Percentile(50));
  EXPECT_LE(t.Latency.Percentile(99.99), t.maxAccTime);

  // Update ran at the end: the read window logs the access times, then the
  // percentiles.
  const std::vector<std::string>& log = read.Log();
  ASSERT_EQ(log.size(), 4u + 4u + 3u);
  EXPECT_EQ(log[8], "Min acc. " + FormatFixed(TicksToMs(t.minAccTime), 5) + "ms");
  EXPECT_EQ(log[9], "Max acc. " + FormatFixed(TicksToMs(t.maxAccTime), 5) + "ms");
  EXPECT_EQ(log[10], PercentileLine(t));
  EXPECT_TRUE(log[10].starts_with("Latency p50/p90/p99/p99.9/p99.99 (ms) "));
  EXPECT_EQ(read.MBLabel(), FormatFixed(t.t_MB, 2) + "MB read / " + std::to_string(t.t_Bytes));
  EXPECT_EQ(read.MBsLabel(),
            FormatFixed(t.t_MBs / 4, 3) + "MB/s (thread) - " + FormatFixed(t.t_MBs, 3) + "MB/s total");
  EXPECT_EQ(read.GaugeValue(), static_cast<double>(t.t_IOPS));
}

// A run from code and a window's own run never mix: each has its workers
// and totals, and the window keeps showing its own.
TEST_F(WorkbenchRun, ARunFromCodeLeavesAWindowsOwnRunAlone) {
  Workbench read(WorkbenchKind::Read, settings);
  read.SetQueueDepth(2);
  ASSERT_TRUE(read.Start(settings));
  EXPECT_FALSE(read.Start(settings));  // the controls are locked until the run ends
  const DrivenRun coded = RunQueueDepth({WorkbenchKind::Read, 1, 4096, read.MaxRandom_Limit()}, settings, host);
  read.ShowRun(coded);
  EXPECT_EQ(coded.totals.NumThreads, 1);
  EXPECT_EQ(coded.log.front(), "1 threads");
  EXPECT_EQ(coded.totals.WorkersOpened, 1);
  WaitForWorkers(read, host);
  EXPECT_EQ(read.Totals().NumThreads, 2);
  EXPECT_EQ(read.Log().front(), "2 threads");
  EXPECT_EQ(WorkerLines(read).size(), 2u);
}

// Each worker's buffer is one block of its run, not the largest block size:
// sixteen 4 KiB workers at a depth of 128 took 82 MB.
TEST_F(WorkbenchRun, AWorkerHoldsABufferOfItsBlockSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory and thread stacks are not the program's own";
#endif
  const auto resident_kib = [] {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
      if (key == "VmHWM:") {
        int64_t kib = 0;
        status >> kib;
        return kib;
      }
    }
    return int64_t{0};
  };
  const int64_t before = resident_kib();
  const DrivenRun run = RunQueueDepth({WorkbenchKind::Read, 128, 4096, kGB}, settings, host);
  EXPECT_EQ(run.totals.WorkersOpened, 128);
  EXPECT_EQ(run.totals.WorkersFailed, 0) << run.totals.Error;
  // 128 × 512 KiB would be 64 MiB more at the peak; 128 × 4 KiB plus the
  // histograms and stacks stay far below it.
  EXPECT_LT(resident_kib() - before, 48 * 1024);
}

TEST_F(WorkbenchRun, AStopEndsTheWorkersBeforeTheirRunLength) {
  settings.def_bench_RR_ms = 600'000;
  Workbench read(WorkbenchKind::Read, settings);
  host.stop_after_pumps = 1;  // Ctrl-C or closing the window during the run
  const WorkbenchTotals t = RunAndShow(read, settings, host, 4);
  EXPECT_EQ(read.ThreadsRunning(), 0);
  ASSERT_EQ(WorkerLines(read).size(), 4u) << "every worker still hands over what it did";
  EXPECT_GT(t.TimedRequests, 0);
  EXPECT_LT(t.t_RunTime, 4 * 600'000.0L);
}

TEST_F(WorkbenchRun, Depth16WritersShareTheWriteCap) {
  // 640 MiB shared by 16 writers is 40 MiB each: 80 writes of 512 KiB, long
  // before a run length of a minute.
  settings.def_bench_RW_ms = 60'000;
  settings.def_bench_RW_maxMB = 640;
  settings.CompressionLevel = 3;
  Workbench write(WorkbenchKind::Write, settings);
  write.SetQueueDepth(16);
  write.SelectBlockSize(8);
  ASSERT_TRUE(write.Start(settings));
  WaitForWorkers(write, host);

  const std::vector<WorkerLine> workers = WorkerLines(write);
  ASSERT_EQ(workers.size(), 16u);
  for (const WorkerLine& w : workers) EXPECT_EQ(w.teller, 80);
  const WorkbenchTotals& t = write.Totals();
  EXPECT_EQ(t.t_Bytes, 640 * kMiB);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.t_MB), 640.0);
  EXPECT_LT(t.t_RunTime, 16 * 60'000);
  EXPECT_EQ(write.MBLabel(), "640.00MB written / 671088640");

  ExpectSeed2011Blocks(settings.WriteTestFileName, 524288, 3, 16 * 80);
}

TEST_F(WorkbenchRun, WriteOffsetsStayInTheTestSizeRange) {
  // Up to 2 GB of test size the 32-bit draw is used, above it the 64-bit
  // one; both must stay aligned and below TestSizeGB x 1000 MiB.
  for (const int64_t size_gb : {2, 32}) {
    SCOPED_TRACE(size_gb);
    settings.TestSizeGB = size_gb;
    settings.def_bench_RW_ms = 60'000;
    settings.def_bench_RW_maxMB = 16;  // 256 writes of 64 KiB
    MakeSparseFile(settings.WriteTestFileName, size_gb * kGB);
    Workbench write(WorkbenchKind::Write, settings);
    const WorkbenchTotals t = RunAndShow(write, settings, host, 1, 65536);
    EXPECT_EQ(t.t_Bytes, 16 * kMiB);
    const std::string mbs = FormatFixed(t.t_MBs, 3);  // one worker: its rate is the total
    EXPECT_EQ(write.MBsLabel(), mbs + "MB/s (thread) - " + mbs + "MB/s total");
    int64_t highest = 0;
    for (const auto& [from, to] : DataExtents(settings.WriteTestFileName)) {
      EXPECT_EQ(from % 65536, 0);
      EXPECT_EQ(to % 65536, 0);
      highest = std::max(highest, to);
    }
    EXPECT_LE(highest, size_gb * kGB);
    // 256 uniform draws over 32,000 MiB all landing below 4 GiB has odds of
    // about 10^-230: a large test size really uses the 64-bit range.
    if (size_gb == 32) {
      EXPECT_GT(highest, int64_t{1} << 32);
    }
  }
}

TEST_F(WorkbenchRun, MixedWindowAlternatesReadersAndWriters) {
  struct Case {
    int depth, readers, writers;
  } cases[] = {{2, 1, 1}, {3, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    MakeSparseFile(settings.WriteTestFileName, kGB);
    Workbench mixed(WorkbenchKind::Mixed, settings);
    mixed.SetQueueDepth(c.depth);
    ASSERT_TRUE(mixed.Start(settings));
    WaitForWorkers(mixed, host);
    int readers = 0, writers = 0;
    for (const WorkerLine& w : WorkerLines(mixed)) (w.prefix == "Reads " ? readers : writers)++;
    EXPECT_EQ(readers, c.readers);
    EXPECT_EQ(writers, c.writers);
    EXPECT_FALSE(DataExtents(settings.WriteTestFileName).empty());
    EXPECT_TRUE(DataExtents(settings.ReadTestFileName).empty());  // readers never write
    EXPECT_GE(mixed.Totals().t_RunTime, c.depth * 300);
    EXPECT_EQ(mixed.Log()[mixed.Log().size() - 3].rfind("Min acc. ", 0), 0u);
  }
}

TEST_F(WorkbenchRun, EveryWorkerFailingToOpenLeavesZeroTotals) {
  settings.ReadTestFileName = BenchFolder(settings) + "/missing.tst";
  Workbench read(WorkbenchKind::Read, settings);
  RecordingView view;
  read.SetView(&view);
  read.SetQueueDepth(3);
  ASSERT_TRUE(read.Start(settings));
  WaitForWorkers(read, host);

  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Error!", "Error!", "Error!"}));
  EXPECT_EQ(host.Statuses().back(), settings.ReadTestFileName + ": No such file or directory");
  EXPECT_EQ(read.ThreadsRunning(), 0);
  EXPECT_EQ(view.events, (std::vector<std::string>{"disabled", "cleared", "enabled", "updated"}));
  const WorkbenchTotals& t = read.Totals();
  EXPECT_EQ(t.t_IOPS, 0);
  EXPECT_EQ(t.t_Bytes, 0);
  EXPECT_EQ(t.t_RunTime, 0);
  EXPECT_EQ(t.maxAccTime, 0);
  EXPECT_EQ(t.TimedRequests, 0);
  EXPECT_EQ(read.MBLabel(), "0.00MB read / 0");
  EXPECT_EQ(read.Label2(), "Avg.access time (response time) -.--- ms");
  EXPECT_EQ(read.MBsLabel(), "0.000MB/s (thread) - 0.000MB/s total");
  EXPECT_EQ(read.GaugeMaximum(), 10000);
  EXPECT_EQ(read.Log().size(), 4u + 2u);
  EXPECT_EQ(read.Log().back(), "Max acc. -.-----ms");
}

TEST_F(WorkbenchRun, AFailedRequestEndsItsWorkerWithTheReason) {
  // A worker that spun out its run on failing requests showed 0.00 IOPS and
  // no reason; now it ends on the first and says why.
  settings.def_bench_RW_ms = 600'000;
  InjectWriteFailureAfter("fileW.tst", 0);
  Workbench write(WorkbenchKind::Write, settings);
  const WorkbenchTotals t = RunAndShow(write, settings, host, 2);
  EXPECT_TRUE(host.Messages().empty());  // the file opened; only its writes failed
  const std::vector<WorkerLine> workers = WorkerLines(write);
  ASSERT_EQ(workers.size(), 2u);
  for (const WorkerLine& w : workers) {
    EXPECT_EQ(w.teller, 1) << "the failed request counts, and is the last";
    EXPECT_EQ(w.iops, "0.00");
  }
  EXPECT_EQ(t.WorkersOpened, 2);
  EXPECT_EQ(t.WorkersFailed, 2);
  EXPECT_TRUE(t.Error.starts_with(settings.WriteTestFileName + ": write of 4096 bytes at offset ")) << t.Error;
  EXPECT_TRUE(t.Error.ends_with(" failed: No space left on device")) << t.Error;
  const std::vector<std::string> statuses = host.Statuses();
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), t.Error), statuses.end());
  EXPECT_EQ(std::count(write.Log().begin(), write.Log().end(), t.Error), 1) << "each worker logs its own offset";
  EXPECT_EQ(t.t_Bytes, 0);
  EXPECT_EQ(t.TimedRequests, 0);
  EXPECT_EQ(t.maxAccTime, 0);
  EXPECT_EQ(write.Label2(), "Avg.access time (response time) -.--- ms");
}

TEST_F(WorkbenchRun, AShortFileEndsItsReadersWithTheReason) {
  MakeSparseFile(settings.ReadTestFileName, 4096);  // cut short under the workbench
  Workbench read(WorkbenchKind::Read, settings);
  const WorkbenchTotals t = RunAndShow(read, settings, host, 2);
  EXPECT_EQ(t.WorkersFailed, 2);
  EXPECT_TRUE(t.Error.ends_with(" returned 0 bytes: the file ends before the test range")) << t.Error;
}

// The program's one action slot and the benchmark folder's lock: a user's
// Start takes both for its run and is refused while someone else has them;
// the benchmark's own start from code runs under the hold its action took.
TEST_F(WorkbenchRun, AUserStartHoldsTheTestFilesForItsRun) {
  Workbench read(WorkbenchKind::Read, settings);
  read.SetQueueDepth(1);
  {
    ActionGuard other_action(settings);
    EXPECT_FALSE(read.Start(settings));
    EXPECT_EQ(read.Refusal(), "A test is running");
    EXPECT_EQ(read.Log().back(), "A test is running");
    EXPECT_EQ(read.ThreadsRunning(), 0);
    const WorkbenchTotals coded = RunAndShow(read, settings, host, 1);
    EXPECT_EQ(coded.WorkersOpened, 1) << "a start from code is not refused by its own action";
    EXPECT_TRUE(read.Refusal().empty());
  }
  {
    FolderLock another_process = OwnedFolder::OpenOrCreate(settings.TestRoot, kBenchFolderName)->TryLock();
    ASSERT_TRUE(another_process.held());
    EXPECT_FALSE(read.Start(settings));
    EXPECT_EQ(read.Refusal(), "Another run is using " + BenchFolder(settings));
    EXPECT_FALSE(settings.ActionRunning) << "a refused start gives the slot back";
  }
  ASSERT_TRUE(read.Start(settings));
  EXPECT_TRUE(settings.ActionRunning);
  EXPECT_FALSE(settings.Folders.bench->TryLock().held());
  WaitForWorkers(read, host);
  EXPECT_FALSE(settings.ActionRunning);
  EXPECT_TRUE(settings.Folders.bench->TryLock().held());

  // A caller that made the window's files under its own hold hands it on.
  auto hold = std::make_unique<TestFileAction>(settings);
  ASSERT_TRUE(hold->held());
  ASSERT_TRUE(read.Start(std::move(hold), settings));
  EXPECT_TRUE(settings.ActionRunning);
  WaitForWorkers(read, host);
  EXPECT_FALSE(settings.ActionRunning);
  EXPECT_FALSE(read.Start(nullptr, settings));
}

// 1K and 2K blocks on a device of 4096-byte sectors failed on every request
// and showed 0.00 IOPS with no reason; such a start is refused, naming the
// alignment, before any worker runs.
TEST_F(WorkbenchRun, BlockSizesTheDeviceCannotDoAreRefusedBeforeTheWorkersStart) {
  testing::ScratchMount drive = testing::ScratchMount::LoopExt4(128ULL << 20, 4096);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  testing::UseTestDrive(settings, drive.path());
  MakeSparseFile(settings.ReadTestFileName, kGB);
  Workbench read(WorkbenchKind::Read, settings);
  read.SetQueueDepth(2);
  read.SelectBlockSize(0);  // 1K
  EXPECT_FALSE(read.Start(settings));
  EXPECT_EQ(read.Refusal(), "Block size 1K can't be used on " + settings.ReadTestFileName +
                                ": its unbuffered (O_DIRECT) requests need multiples of 4096 bytes");
  EXPECT_EQ(read.Log().back(), read.Refusal());
  EXPECT_FALSE(settings.ActionRunning);

  const WorkbenchTotals coded = RunAndShow(read, settings, host, 4, 1024);
  EXPECT_EQ(coded.Error, read.Refusal()) << "a start from code is refused alike";
  EXPECT_EQ(coded.WorkersOpened, 0);

  read.SetQueueDepth(2);
  read.SelectBlockSize(1);  // 4K
  ASSERT_TRUE(read.Start(settings));
  WaitForWorkers(read, host);
  EXPECT_EQ(read.Totals().WorkersOpened, 2);
  EXPECT_EQ(read.Totals().WorkersFailed, 0) << read.Totals().Error;
  EXPECT_GT(read.Totals().TimedRequests, 0);
}

TEST_F(WorkbenchRun, ClosingAWorkbenchStopsItsRun) {
  settings.def_bench_RR_ms = 3'600'000;  // without the stop the test would hang for an hour
  {
    Workbench read(WorkbenchKind::Read, settings);
    ASSERT_TRUE(read.Start(settings));
  }
  EXPECT_FALSE(settings.ActionRunning);
}

// The io_uring engine against the defined one: each of its request slots is
// one worker, so with the write cap both engines do exactly the same number
// of requests and bytes, and write the same block at aligned offsets in the
// range.
TEST_F(WorkbenchRun, BothEnginesAgreeOnTheCountsOfACappedWriteRun) {
  settings.def_bench_RW_ms = 60'000;
  settings.CompressionLevel = 3;
  for (const int depth : {1, 4, 32}) {
    settings.def_bench_RW_maxMB = 2 * depth;  // 2 MiB per worker: 32 writes of 64 KiB
    WorkbenchTotals by_engine[2];
    for (const WorkbenchEngine engine : {WorkbenchEngine::Threads, WorkbenchEngine::IoUring}) {
      SCOPED_TRACE(::testing::Message() << "QD " << depth << (engine == WorkbenchEngine::IoUring ? " io_uring" : " threads"));
      MakeSparseFile(settings.WriteTestFileName, kGB);
      Workbench write(WorkbenchKind::Write, settings);
      write.SetEngine(engine);
      write.SetQueueDepth(depth);
      write.SelectBlockSize(5);
      ASSERT_TRUE(write.Start(settings)) << write.Refusal();
      WaitForWorkers(write, host);
      const std::vector<WorkerLine> workers = WorkerLines(write);
      ASSERT_EQ(workers.size(), static_cast<size_t>(depth));
      for (const WorkerLine& w : workers) EXPECT_EQ(w.teller, 32);
      const WorkbenchTotals& t = write.Totals();
      EXPECT_EQ(t.WorkersOpened, depth);
      EXPECT_EQ(t.WorkersFailed, 0) << t.Error;
      EXPECT_EQ(t.t_Bytes, depth * 2 * kMiB);
      EXPECT_EQ(t.TimedRequests, depth * 32);
      EXPECT_EQ(t.Latency.Count(), static_cast<uint64_t>(depth * 32));
      EXPECT_GT(t.minAccTime, 0);
      EXPECT_LE(t.minAccTime, t.Latency.Percentile(50));
      EXPECT_LE(t.Latency.Percentile(99.99), t.maxAccTime);
      by_engine[engine == WorkbenchEngine::IoUring] = t;
      ExpectSeed2011Blocks(settings.WriteTestFileName, 65536, 3, depth * 32);
    }
    EXPECT_EQ(by_engine[0].t_Bytes, by_engine[1].t_Bytes);
    EXPECT_DOUBLE_EQ(static_cast<double>(by_engine[0].t_MB), static_cast<double>(by_engine[1].t_MB));
  }
}

TEST_F(WorkbenchRun, TheIoUringEngineReadsForTheRunLengthAtEveryDepth) {
  for (const int depth : {1, 4, 32}) {
    SCOPED_TRACE(depth);
    Workbench read(WorkbenchKind::Read, settings);
    read.SetEngine(WorkbenchEngine::IoUring);
    read.SetQueueDepth(depth);
    ASSERT_TRUE(read.Start(settings)) << read.Refusal();
    WaitForWorkers(read, host);
    const WorkbenchTotals& t = read.Totals();
    EXPECT_EQ(read.Log()[0], std::to_string(depth) + " requests in flight from one thread (io_uring)");
    EXPECT_EQ(read.Log()[2], "Each request slot running for up to 0.3 seconds");
    const std::vector<WorkerLine> workers = WorkerLines(read);
    ASSERT_EQ(workers.size(), static_cast<size_t>(depth));
    int64_t requests = 0;
    for (const WorkerLine& w : workers) requests += w.teller;
    EXPECT_EQ(t.TimedRequests, requests);
    EXPECT_EQ(t.t_Bytes, requests * 4096);
    EXPECT_EQ(t.Latency.Count(), static_cast<uint64_t>(requests));
    EXPECT_GE(t.t_RunTime, depth * 300);
    EXPECT_EQ(read.Log().size(), 4u + depth + 3u);  // and Update's three lines
    EXPECT_TRUE(host.Messages().empty());
  }
}

TEST_F(WorkbenchRun, TheIoUringEngineAlternatesReadersAndWriters) {
  Workbench mixed(WorkbenchKind::Mixed, settings);
  mixed.SetEngine(WorkbenchEngine::IoUring);
  mixed.SetQueueDepth(3);
  ASSERT_TRUE(mixed.Start(settings)) << mixed.Refusal();
  WaitForWorkers(mixed, host);
  int readers = 0, writers = 0;
  for (const WorkerLine& w : WorkerLines(mixed)) (w.prefix == "Reads " ? readers : writers)++;
  EXPECT_EQ(readers, 2);
  EXPECT_EQ(writers, 1);
  EXPECT_FALSE(DataExtents(settings.WriteTestFileName).empty());
  EXPECT_TRUE(DataExtents(settings.ReadTestFileName).empty());  // readers never write
  EXPECT_EQ(mixed.Totals().WorkersFailed, 0) << mixed.Totals().Error;
}

// Failed requests end their slot as they end a worker, counted and named:
// reads past the end of a file cut short, writes to a full file system, and
// a target that doesn't open.
TEST_F(WorkbenchRun, TheIoUringEngineCountsFailedRequests) {
  {
    MakeSparseFile(settings.ReadTestFileName, 4096);
    Workbench read(WorkbenchKind::Read, settings);
    read.SetEngine(WorkbenchEngine::IoUring);
    read.SetQueueDepth(4);
    ASSERT_TRUE(read.Start(settings));
    WaitForWorkers(read, host);
    const WorkbenchTotals& t = read.Totals();
    EXPECT_EQ(t.WorkersOpened, 4);
    EXPECT_EQ(t.WorkersFailed, 4);
    EXPECT_TRUE(t.Error.ends_with(" returned 0 bytes: the file ends before the test range")) << t.Error;
    for (const WorkerLine& w : WorkerLines(read)) EXPECT_GE(w.teller, 1);
  }
  {
    testing::ScratchMount full = testing::ScratchMount::Tmpfs(1 << 20);
    if (!full.ok()) GTEST_SKIP() << full.skip_reason();
    testing::UseTestDrive(settings, full.path());
    settings.def_bench_RW_ms = 600'000;
    MakeSparseFile(settings.WriteTestFileName, kGB);
    Workbench write(WorkbenchKind::Write, settings);
    write.SetEngine(WorkbenchEngine::IoUring);
    write.SetQueueDepth(4);
    write.SelectBlockSize(5);  // 64 KiB: the 1 MiB file system fills after at most 16 writes
    ASSERT_TRUE(write.Start(settings));
    WaitForWorkers(write, host);
    const WorkbenchTotals& t = write.Totals();
    EXPECT_EQ(t.WorkersOpened, 4);
    EXPECT_EQ(t.WorkersFailed, 4);
    EXPECT_TRUE(t.Error.starts_with(settings.WriteTestFileName + ": write of 65536 bytes at offset ")) << t.Error;
    EXPECT_TRUE(t.Error.ends_with(" failed: No space left on device")) << t.Error;
    int64_t requests = 0;
    for (const WorkerLine& w : WorkerLines(write)) requests += w.teller;
    EXPECT_EQ(requests, t.TimedRequests + 4) << "each slot's failed request counts, and is its last";
    EXPECT_LE(t.t_Bytes, 1 << 20);
  }
  {
    settings.TestRoot = dir.path();
    settings.ReadTestFileName = dir.File("missing/Bench_test.fileR.tst");
    Workbench read(WorkbenchKind::Read, settings);
    read.SetEngine(WorkbenchEngine::IoUring);
    read.SetQueueDepth(3);
    testing::RecordingHost fresh;
    ASSERT_TRUE(read.Start(settings));
    WaitForWorkers(read, fresh);
    EXPECT_EQ(fresh.Messages(), (std::vector<std::string>{"Error!", "Error!", "Error!"}));
    EXPECT_EQ(read.Totals().TimedRequests, 0);
    EXPECT_EQ(read.ThreadsRunning(), 0);
  }
}

TEST_F(WorkbenchRun, AStopEndsTheIoUringRunBeforeItsRunLength) {
  settings.def_bench_RR_ms = 600'000;
  Workbench read(WorkbenchKind::Read, settings);
  read.SetEngine(WorkbenchEngine::IoUring);
  read.SetQueueDepth(8);
  ASSERT_TRUE(read.Start(settings));
  host.stop_after_pumps = 1;
  WaitForWorkers(read, host);
  ASSERT_EQ(WorkerLines(read).size(), 8u) << "every slot still hands over what it did";
  EXPECT_GT(read.Totals().TimedRequests, 0);
  EXPECT_LT(read.Totals().t_RunTime, 8 * 600'000.0L);
}

// The benchmark's run from code keeps the defined engine whatever the
// window's choice: the stored history was measured with threads.
// Both engines count their requests for a sample each whole second while
// every worker runs: a second of reads from memory is never without one.
TEST_F(WorkbenchRun, EachWholeSecondOfARunGivesAnIopsSample) {
  // A run of whole seconds: its last second ends with the run and counts.
  settings.def_bench_RR_ms = 2000;
  for (const WorkbenchEngine engine : {WorkbenchEngine::Threads, WorkbenchEngine::IoUring}) {
    SCOPED_TRACE(engine == WorkbenchEngine::IoUring ? "io_uring" : "threads");
    Workbench read(WorkbenchKind::Read, settings);
    read.SetEngine(engine);
    read.SetQueueDepth(4);
    ASSERT_TRUE(read.Start(settings)) << read.Refusal();
    WaitForWorkers(read, host);
    const WorkbenchTotals& t = read.Totals();
    // The seconds begin once the last worker began; the last one ends when
    // the first worker ends.
    EXPECT_EQ(t.IopsPerSecond.size(), 2u);
    double counted = 0;
    for (const double iops : t.IopsPerSecond) {
      EXPECT_GT(iops, 0);
      counted += iops;
    }
    EXPECT_LE(counted, static_cast<double>(t.TimedRequests) * 1.1) << "samples count no request twice";
  }
  // A run shorter than a second has none.
  settings.def_bench_RR_ms = 300;
  Workbench read(WorkbenchKind::Read, settings);
  EXPECT_TRUE(RunAndShow(read, settings, host, 2).IopsPerSecond.empty());
}

TEST_F(WorkbenchRun, TheBenchmarksRunKeepsTheThreadsEngine) {
  Workbench read(WorkbenchKind::Read, settings);
  read.SetEngine(WorkbenchEngine::IoUring);
  const WorkbenchTotals t = RunAndShow(read, settings, host, 2);
  EXPECT_EQ(read.Log().front(), "2 threads");
  EXPECT_EQ(t.WorkersOpened, 2);
  EXPECT_EQ(read.Engine(), WorkbenchEngine::IoUring) << "the window keeps its choice";
}

// Where a seccomp policy or the kernel refuses io_uring, a start with that
// engine is refused with the cause before anything runs.
TEST_F(WorkbenchRun, AStartRefusedIoUringSaysWhy) {
  struct Case {
    int error;
    const char* says;
  } cases[] = {{ENOSYS, "io_uring setup: Function not implemented (this kernel has no io_uring)"},
               {EPERM, "io_uring setup: Operation not permitted (refused by a security policy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The policy can't be taken off again: it goes on a child of its own.
    const pid_t child = ::fork();
    if (child == 0) {
      if (!testing::RefuseIoUringSetup(c.error)) ::_exit(2);
      Workbench read(WorkbenchKind::Read, settings);
      read.SetEngine(WorkbenchEngine::IoUring);
      const bool started = read.Start(settings);
      const bool says = read.Refusal().starts_with("The io_uring engine can't run here: ") &&
                        read.Refusal().find(c.says) != std::string::npos && read.Log().back() == read.Refusal();
      ::_exit(!started && says && !settings.ActionRunning && read.ThreadsRunning() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "seccomp filters are not available here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace zv::workbench
