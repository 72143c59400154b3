// Workbench runs on real files in /dev/shm with real worker threads.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/action_guard.h"
#include "core/run_settings.h"
#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "support/recording_host.h"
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
  const WorkbenchTotals t = RunQueueDepth(read, settings, host, 4);

  EXPECT_EQ(read.ThreadsRunning(), 0);
  EXPECT_TRUE(host.Messages().empty());
  const std::vector<std::string> start(read.Log().begin(), read.Log().begin() + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"4 threads", "4096 test", "Each thread running for up to 0.3 seconds",
                                             "Please wait..."}));
  const std::vector<WorkerLine> workers = WorkerLines(read);
  ASSERT_EQ(workers.size(), 4u);

  // Each worker stopped on its run length, not earlier.
  EXPECT_GE(t.t_ReadTime, 4 * 300);
  EXPECT_EQ(t.NumThreads, 4);
  EXPECT_EQ(t.BlockSize, 4096);
  int64_t requests = 0;
  for (const WorkerLine& w : workers) requests += w.teller;
  EXPECT_EQ(t.TimedRequests, requests);  // every read of the sparse file succeeded
  EXPECT_EQ(t.t_ReadBytes, requests * 4096);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.t_MBRead), static_cast<double>(t.t_ReadBytes) / kMiB);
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
  EXPECT_EQ(read.MBLabel(), FormatFixed(t.t_MBRead, 2) + "MB read / " + std::to_string(t.t_ReadBytes));
  EXPECT_EQ(read.MBsLabel(),
            FormatFixed(t.t_MBSRead / 4, 3) + "MB/s (thread) - " + FormatFixed(t.t_MBSRead, 3) + "MB/s total");
  EXPECT_EQ(read.GaugeValue(), static_cast<double>(t.t_IOPS));
}

TEST_F(WorkbenchRun, AProgrammaticRunWaitsForTheRunStillGoing) {
  Workbench read(WorkbenchKind::Read, settings);
  read.SetQueueDepth(2);
  ASSERT_TRUE(read.Start(settings));
  EXPECT_FALSE(read.Start(settings));  // the controls are locked until the run ends
  const WorkbenchTotals t = RunQueueDepth(read, settings, host, 1);
  EXPECT_EQ(t.NumThreads, 1);
  EXPECT_EQ(read.Log().front(), "1 threads");
  EXPECT_EQ(WorkerLines(read).size(), 1u);
}

TEST_F(WorkbenchRun, AStopEndsTheWorkersBeforeTheirRunLength) {
  settings.def_bench_RR_ms = 600'000;
  Workbench read(WorkbenchKind::Read, settings);
  host.stop_after_pumps = 1;  // Ctrl-C or closing the window during the run
  const WorkbenchTotals t = RunQueueDepth(read, settings, host, 4);
  EXPECT_EQ(read.ThreadsRunning(), 0);
  ASSERT_EQ(WorkerLines(read).size(), 4u) << "every worker still hands over what it did";
  EXPECT_GT(t.TimedRequests, 0);
  EXPECT_LT(t.t_ReadTime, 4 * 600'000.0L);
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
  EXPECT_EQ(t.t_ReadBytes, 640 * kMiB);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.t_MBRead), 640.0);
  EXPECT_LT(t.t_ReadTime, 16 * 60'000);
  EXPECT_EQ(write.MBLabel(), "640.00MB written / 671088640");

  // Every block written is the one block of seed 2011, at a multiple of the
  // block size inside the range.
  AlignedBuffer expected(524288);
  BenchRandom random;
  random.SetSeed(2011);
  FillBlock4K({expected.data(), expected.size()}, 3, random);
  AlignedBuffer read_back(524288);
  TestFile file = OpenTestFile(settings.WriteTestFileName, TestOpenModes::ReadWorker(false));
  ASSERT_TRUE(file.IsOpen());
  int64_t blocks = 0;
  for (const auto& [from, to] : DataExtents(settings.WriteTestFileName)) {
    ASSERT_EQ(from % 524288, 0);
    ASSERT_EQ(to % 524288, 0);
    ASSERT_LE(to, kGB);
    for (int64_t at = from; at < to; at += 524288, ++blocks) {
      ASSERT_EQ(file.ReadAt(read_back.data(), 524288, at), 524288);
      ASSERT_EQ(std::memcmp(read_back.data(), expected.data(), 524288), 0) << "block at " << at;
    }
  }
  EXPECT_GT(blocks, 0);
  EXPECT_LE(blocks, 16 * 80);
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
    const WorkbenchTotals t = RunQueueDepth(write, settings, host, 1, 65536);
    EXPECT_EQ(t.t_ReadBytes, 16 * kMiB);
    const std::string mbs = FormatFixed(t.t_MBSRead, 3);  // one worker: its rate is the total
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
    EXPECT_GE(mixed.Totals().t_ReadTime, c.depth * 300);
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
  EXPECT_EQ(t.t_ReadBytes, 0);
  EXPECT_EQ(t.t_ReadTime, 0);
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
  const WorkbenchTotals t = RunQueueDepth(write, settings, host, 2);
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
  EXPECT_EQ(t.t_ReadBytes, 0);
  EXPECT_EQ(t.TimedRequests, 0);
  EXPECT_EQ(t.maxAccTime, 0);
  EXPECT_EQ(write.Label2(), "Avg.access time (response time) -.--- ms");
}

TEST_F(WorkbenchRun, AShortFileEndsItsReadersWithTheReason) {
  MakeSparseFile(settings.ReadTestFileName, 4096);  // cut short under the workbench
  Workbench read(WorkbenchKind::Read, settings);
  const WorkbenchTotals t = RunQueueDepth(read, settings, host, 2);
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
    const WorkbenchTotals coded = RunQueueDepth(read, settings, host, 1);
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

  const WorkbenchTotals coded = RunQueueDepth(read, settings, host, 4, 1024);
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

}  // namespace
}  // namespace zv::workbench
