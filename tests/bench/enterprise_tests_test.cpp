// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/enterprise_tests.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench/bench_fixture.h"
#include "bench/read_tests.h"
#include "bench/run_sequence.h"
#include "core/action_guard.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "support/scratch_mount.h"
#include "support/thousand_separator.h"

namespace zv::testing {
namespace {

class EnterpriseBench : public BenchFixture {};

// 128,000 reads of 8 KiB per GiB of test size, however long the time limit.
TEST_F(EnterpriseBench, EightKStopsAfter128000ReadsAtOneGibibyte) {
  // ScopedThousandSeparator sets "," as the digit grouping for the whole test, which is why the
  // expected caption and hint below carry commas.
  ScopedThousandSeparator separator(",");
  std::filesystem::create_directories(std::filesystem::path(settings.ReadTestFileName).parent_path());
  // Holes read as zeros: the test file needs its length, not its memory.
  std::ofstream(settings.ReadTestFileName).close();
  // 1ll << 30 is 1,073,741,824 bytes, which is one GiB of test size, so the 8K test owes 128,000
  // reads.
  std::filesystem::resize_file(settings.ReadTestFileName, 1ll << 30);
  // 600,000 ms is ten minutes, far longer than 128,000 reads take, so the count of reads ends the
  // run and not the time limit.
  settings.RandomReadRunMs = 600'000;
  bench::BenchContext context = Context();
  ASSERT_TRUE(bench::RunTest(context, bench::TestById("8k")));
  // 128,000 reads of 8,192 bytes each make 1,048,576,000 bytes. Divided by 1,048,576 bytes per
  // MiB, that is the 1,000.0 expected in the caption.
  EXPECT_EQ(host.Hint("AdvSmoothLabel19"), "1,048,576,000bytes");
  EXPECT_EQ(host.Caption("AdvSmoothLabel19"), "1,000.0");
  EXPECT_GT(scores._8K_Points, 0);
  EXPECT_EQ(host.Fill("AdvSmoothLabel28"), kColorCellDone);
  EXPECT_EQ(Current_Bench_UID, -1);
}

// No read test file is made here, so RandomBlockRead has nothing to open. Calling it directly
// rather than through RunTest exercises the test's own failure path.
TEST_F(EnterpriseBench, EightKWithoutAReadTestFileShowsErrorAndChangesNothing) {
  bench::BenchContext context = Context();
  EXPECT_FALSE(bench::RandomBlockRead(context, bench::TestById("8k")));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error!"});
  for (const char* cell : {"AdvSmoothLabel7", "AdvSmoothLabel19", "AdvSmoothLabel20", "AdvSmoothLabel28"})
    EXPECT_EQ(host.Caption(cell), "") << cell;
  // A failed run adds nothing to the 8K score.
  EXPECT_EQ(scores._8K_Points, 0);
  // Only the failure and its reason, no figures.
  ASSERT_EQ(context.results.size(), 1u);
  // One result is still recorded: its failure text is set and its row holds no rate.
  EXPECT_NE(context.results[0].failure, "");
  EXPECT_EQ(context.results[0].row.MBs, 0);
}

TEST_F(EnterpriseBench, EveryTestWaitsForTheActionSlot) {
  // ActionRunning marks the action slot as taken, so each test below must refuse to start rather
  // than wait forever.
  settings.ActionRunning = true;
  bench::BenchContext context = Context();
  for (const char* name : {"8k", "seq64k", "4k-qd1-phy", "4k-qd4-phy"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(bench::RunTest(context, bench::TestById(name)));
  }
  // Four tests each add one busy message, in the order they ran.
  EXPECT_EQ(host.Messages(), std::vector<std::string>(4, std::string(kActionBusyMessage)));
  // seq64k would have created the write test file had it run, so its absence shows that no test
  // got past the slot check.
  EXPECT_FALSE(std::filesystem::exists(settings.WriteTestFileName));
}

TEST_F(EnterpriseBench, Seq64KSaysHowMuchOfTheFileAFailingDriveTook) {
  // The injected failure strikes writes to the file named fileW.tst once 1 MiB has gone out. That
  // is why the message below reports "1 of 1024 MB".
  InjectWriteFailureAfter("fileW.tst", 1 << 20);
  bench::BenchContext context = Context();
  const bool ok = bench::Seq64KWrite(context, bench::TestById("seq64k"));
  // The injection is cleared straight after the call, before any check, so it never outlives this
  // test even when an expectation fails.
  InjectWriteFailureAfter("", -1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{"Error writing testfile! " + settings.WriteTestFileName + " holds 1 of 1024 MB."});
  EXPECT_EQ(host.Statuses().front(), "Creating 64KB testfile...");
  // The last status still reports the creation time, even though the creation failed.
  EXPECT_EQ(host.Statuses().back().rfind("Testfile created in ", 0), 0u);
  // The action's result carries the same reason, without figures.
  ASSERT_EQ(context.results.size(), 1u);
  EXPECT_EQ(context.results[0].failure, host.Messages().front());
  EXPECT_EQ(context.results[0].row.MBs, 0);
  // context.failures counts failed tests, so this single failed test makes it exactly 1.
  EXPECT_EQ(context.failures, 1);
}

// A drive that writes too slowly for the whole file within the time limit
// (50 s for 1 GiB): the rate reached is the result, and the short file is
// not taken for a write test file.
TEST_F(EnterpriseBench, Seq64KAtItsTimeLimitGivesTheRateReached) {
  // 4 ms a write makes 16,384 writes take about 65 s.
  struct SlowDriveHost : RecordingHost {
    // The write loop polls StopRequested. Sleeping 4 ms on each poll paces the 16,384 writes of 64
    // KiB that make 1 GiB to roughly 65.5 s, which is past the 50 s limit.
    bool StopRequested() override {
      SleepMs(4);
      return RecordingHost::StopRequested();
    }
  } slow;
  // The flag starts out false so that the check at the end proves the run itself marked the short
  // file as stale.
  settings.WriteTestFileStale = false;
  // The context is built by hand so that the slowed host, and not the fixture's host, drives the
  // run.
  bench::BenchContext context{settings, slow, scores, nullptr, Current_Bench_UID, *read_workbench, *write_workbench};
  context.pauses = {0, 0, 0};
  ASSERT_TRUE(bench::Seq64KWrite(context, bench::TestById("seq64k")));
  ASSERT_EQ(context.results.size(), 1u);
  const auto& result = context.results[0];
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(result.row.Description, "64KB Seq write");
  const int64_t written = std::filesystem::file_size(settings.WriteTestFileName);
  // A file shorter than 1 GiB shows that the time limit, not the end of the file, stopped the
  // writes.
  EXPECT_LT(written, int64_t{1} << 30);
  EXPECT_GT(result.row.MBs, 0);
  // The rate is what the file holds over the limit's time.
  EXPECT_NEAR(result.row.MBs, written / 1048576.0 / 50.0, written / 1048576.0 / 50.0 * 0.05);
  EXPECT_GT(scores._Seq_Write64KB_Points, 0);
  // The short file is flagged stale, so the next write test makes the file again instead of using
  // it.
  EXPECT_TRUE(settings.WriteTestFileStale);
  EXPECT_EQ(context.failures, 0);
}

// Watches a physical-drive run from the waiting thread: the target the
// settings name while the device is open, and the open flags of every
// descriptor on the device.
class PhysicalRunHost : public RecordingHost {
 public:
  // settings_ is held by reference, so each pump sees the target the run has set at that moment;
  // the settings must outlive this host.
  PhysicalRunHost(const RunSettings& settings, std::string device) : settings_(settings), device_(std::move(device)) {}
  // The run calls ProcessMessages while it waits on its workers. Each call scans every open
  // descriptor of the process.
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // The error_code form returns an empty path for a descriptor that closed mid-scan instead of
      // throwing. Only descriptors that resolve to the device are counted.
      if (std::filesystem::read_symlink(fd.path(), ec) != device_) continue;
      // This is recorded only while the device is open, so it captures the read target the run has
      // pointed at the device.
      target_seen = settings_.ReadTestFileName;
      std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
      // fdinfo lists a "flags:" key followed by an octal number. For example, "02" parses to 2.
      for (std::string key; info >> key;)
        if (key == "flags:") {
          std::string octal;
          info >> octal;
          device_open_flags.push_back(std::stoi(octal, nullptr, 8));
        }
    }
  }
  std::string target_seen;
  std::vector<int> device_open_flags;

 private:
  const RunSettings& settings_;
  const std::string device_;
};

TEST_F(EnterpriseBench, PhysicalDriveTestsReadTheWholeDeviceAndPutTheTargetBack) {
  ScopedThousandSeparator separator(",");
  // The loop-backed ext4 disk gives the run a real block device of 64 MiB. Where none can be made,
  // the test is skipped with the reason.
  ScratchMount disk = ScratchMount::LoopExt4(64ull << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  settings.def_bench_RR_ms = 1500;  // long enough for the waiting thread to look
  settings.PhysicalDriveName = disk.device();
  settings.PhysicalDriveSize = 64ll << 20;
  const std::string read_file = settings.ReadTestFileName;
  // The read range is saved to prove, after each case, that the run restored it.
  const int64_t range = read_workbench->MaxRandom_Limit();
  const struct {
    const char* id;
    int queue_depth;
    const char* mbs_cell;
    // A pointer to a member lets each case check its own score field in scores.
    long double bench::BenchScores::*score;
    const char* description;
  } cases[] = {
      {"4k-qd1-phy", 1, "AdvSmoothLabel27", &bench::BenchScores::_4K_Points, "Full, 4KB random PHY"},
      {"4k-qd4-phy", 4, "AdvSmoothLabel37", &bench::BenchScores::_4KQD4_Points, "Full, 4KB random QD4 PHY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh watcher for each case keeps target_seen and the open flags from leaking between the
    // QD1 and QD4 runs.
    PhysicalRunHost watch(settings, disk.device());
    bench::BenchContext context{settings, watch, scores, nullptr, Current_Bench_UID, *read_workbench, *write_workbench};
    ASSERT_TRUE(bench::Random4KBWinThreadPHY(context, bench::TestById(c.id))) << ::testing::PrintToString(watch.Messages());
    EXPECT_EQ(watch.target_seen, disk.device());
    // The range equals the whole device, 64 << 20 = 67,108,864 bytes, and not the size of the test
    // file.
    EXPECT_EQ(read_workbench->Totals().Range, 64ll << 20) << "the run the read window was handed";
    ASSERT_FALSE(watch.device_open_flags.empty());
    // Every descriptor seen on the device must be read-only and opened with O_DIRECT, so no read
    // is served from the page cache.
    for (const int flags : watch.device_open_flags) {
      EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
      EXPECT_NE(flags & O_DIRECT, 0);
    }
    // Once the run is over, the read target and the random range must both be back as they were.
    EXPECT_EQ(settings.ReadTestFileName, read_file);
    EXPECT_EQ(read_workbench->MaxRandom_Limit(), range);
    EXPECT_NE(watch.Caption(c.mbs_cell), "");
    EXPECT_GT(scores.*c.score, 0);
    ASSERT_EQ(context.results.size(), 1u);
    EXPECT_EQ(context.results[0].row.Description, c.description);
    EXPECT_EQ(context.results[0].row.QD, c.queue_depth);
    EXPECT_EQ(context.results[0].row.BlockSize, 4096);
  }
}

TEST_F(EnterpriseBench, AStoppedPhysicalDriveTestScoresNothingAndPutsTheTargetBack) {
  ScratchMount disk = ScratchMount::LoopExt4(64ull << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  settings.def_bench_RR_ms = 1500;
  settings.PhysicalDriveName = disk.device();
  settings.PhysicalDriveSize = 64ll << 20;
  const std::string read_file = settings.ReadTestFileName;
  RecordingHost stopping;
  // This host reports a stop request after two message pumps, so the QD4 run ends before it
  // finishes.
  stopping.stop_after_pumps = 2;
  bench::BenchContext context{settings, stopping, scores, nullptr, Current_Bench_UID, *read_workbench, *write_workbench};
  EXPECT_FALSE(bench::Random4KBWinThreadPHY(context, bench::TestById("4k-qd4-phy")));
  EXPECT_EQ(scores._4KQD4_Points, 0);
  ASSERT_EQ(context.results.size(), 1u);
  EXPECT_EQ(context.results[0].row.Description, "Full, 4KB random QD4 PHY");
  EXPECT_EQ(context.results[0].failure, "Stopped");
  // Even a stopped run has to put the read target back.
  EXPECT_EQ(settings.ReadTestFileName, read_file);
}

TEST_F(EnterpriseBench, PhysicalDriveTestsWithoutAUsableDiskSayWhyAndChangeNothing) {
  // Nothing on the drive under test yet: the tests must make nothing there.
  std::filesystem::remove_all(BenchFolder(settings));
  settings.Folders = {};
  const std::string no_disk =
      "Error! No physical drive holds " + settings.TestDrive + ": the physical-drive tests can't run there";
  // Three kinds of unusable disk are covered. An empty name with size -1 means no disk lies below
  // the volume. 2048 bytes is smaller than one 4096-byte block. A path that does not exist gets as
  // far as the workers, so each of the four reports "Error!".
  const struct {
    const char* name;
    std::string device;
    int64_t size;
    std::vector<std::string> messages;
    const char* status;
  } cases[] = {
      {"no disk below the volume (tmpfs)", "", -1, {no_disk}, "No physical drive holds "},
      {"a device smaller than one block", "/dev/zv-tiny", 2048,
       {"Error! /dev/zv-tiny holds 2048 bytes, less than one 4096-byte block"}, "less than one 4096-byte block"},
      // Each worker's own "Error!", as the read workbench shows it.
      {"a device that does not exist", "/dev/zv-no-such-disk", 1ll << 30, std::vector<std::string>(4, "Error!"),
       "/dev/zv-no-such-disk: No such file or directory"},
  };
  const std::string read_file = settings.ReadTestFileName;
  const int64_t range = read_workbench->MaxRandom_Limit();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new RecordingHost for each case keeps messages and statuses separate.
    RecordingHost watch;
    settings.PhysicalDriveName = c.device;
    settings.PhysicalDriveSize = c.size;
    bench::BenchContext context{settings, watch, scores, nullptr, Current_Bench_UID, *read_workbench, *write_workbench};
    EXPECT_FALSE(bench::RunTest(context, bench::TestById("4k-qd4-phy")));
    EXPECT_EQ(watch.Messages(), c.messages);
    ASSERT_FALSE(watch.Statuses().empty());
    // The reason for each case has to appear in the last status line.
    EXPECT_NE(watch.Statuses().back().find(c.status), std::string::npos) << watch.Statuses().back();
    EXPECT_EQ(watch.Caption("AdvSmoothLabel37"), "");
    EXPECT_EQ(scores._4KQD4_Points, 0);
    // The reason travels with the result, for the command line to print.
    ASSERT_EQ(context.results.size(), 1u);
    EXPECT_NE(context.results[0].failure.find(c.status), std::string::npos) << context.results[0].failure;
    EXPECT_EQ(settings.ReadTestFileName, read_file);
    EXPECT_EQ(read_workbench->MaxRandom_Limit(), range);
    // Nothing may be created under the fixture's directory, whichever way the run failed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/_KVT_BENCH"));
  }
}

// Writes the device completed, from its own counters.
int64_t DeviceWrites(const std::string& device_name) {
  std::ifstream stat("/sys/block/" + device_name + "/stat");
  int64_t reads = 0, read_merges = 0, read_sectors = 0, read_ticks = 0, writes = -1;
  // In /sys/block/<name>/stat, the fifth field is writes completed, after four read fields. writes
  // stays -1 if the file can't be read.
  stat >> reads >> read_merges >> read_sectors >> read_ticks >> writes;
  return writes;
}

// A disk of 64 MiB + 512 bytes under a read-only file system: the whole-disk
// reads need nothing from the file system, write nothing to the disk, and
// never draw the last, partial block (whose short read failed such runs at
// random).
TEST_F(EnterpriseBench, PhysicalDriveTestsOnAnOddSizedDiskUnderAReadOnlyFileSystem) {
  // 64 MiB + 512 is 67,109,376 bytes, which leaves a 512-byte tail shorter than one 4096-byte
  // block.
  constexpr int64_t kSize = (64ll << 20) + 512;
  ScratchMount disk = ScratchMount::LoopExt4(kSize);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  // Remounting read-only means any attempt by the run to make a folder or file on this disk fails.
  ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  // Pointing the test drive and read test file at the read-only mount means the run could only
  // create them on that disk.
  settings.TestDrive = settings.TestRoot = disk.path();
  settings.ReadTestFileName = disk.path() + "/_KVT_BENCH/Bench_test.fileR.tst";
  settings.def_bench_RR_ms = 1500;
  settings.PhysicalDriveName = disk.device();
  settings.PhysicalDriveSize = kSize;
  const int64_t writes_before = DeviceWrites(disk.device_name());
  for (const char* name : {"4k-qd1-phy", "4k-qd4-phy"}) {
    SCOPED_TRACE(name);
    PhysicalRunHost watch(settings, disk.device());
    bench::BenchContext context{settings, watch, scores, nullptr, Current_Bench_UID, *read_workbench, *write_workbench};
    ASSERT_TRUE(bench::RunTest(context, bench::TestById(name))) << ::testing::PrintToString(watch.Messages());
    // 67,109,376 / 4096 = 16,384.125 blocks. Only the 16,384 whole blocks, 67,108,864 bytes, are
    // in range, so the partial tail is never drawn.
    EXPECT_EQ(read_workbench->Totals().Range, 64ll << 20);
    ASSERT_EQ(context.results.size(), 1u);
    EXPECT_EQ(context.results[0].failure, "");
    EXPECT_GT(context.results[0].row.MBs, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(disk.path() + "/_KVT_BENCH"));
  // An unchanged write count shows the whole-disk reads issued no write to the device.
  EXPECT_EQ(DeviceWrites(disk.device_name()), writes_before);
}

// A user without the rights to read the disk: every worker's "Error!", the
// reason in the status line, and the target put back.
TEST_F(EnterpriseBench, PhysicalDriveTestWithoutRightsSaysPermissionDenied) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer does not let a forked child start threads";
#endif
  ScratchMount disk = ScratchMount::LoopExt4(64ull << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  settings.PhysicalDriveName = disk.device();
  settings.PhysicalDriveSize = 64ll << 20;
  const std::string read_file = settings.ReadTestFileName;
  // Forking confines the switch to the less privileged user to the child, so the parent keeps its
  // rights for later tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups and gid are dropped before the uid, because once the uid changes, changing the gid is
    // no longer allowed. Exit code 3 tells the parent the switch couldn't be made.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(3);
    bench::BenchContext context = Context();
    const bool ran = bench::Random4KBWinThreadPHY(context, bench::TestById("4k-qd1-phy"));
    const bool reported = host.Messages() == std::vector<std::string>{"Error!"} && !host.Statuses().empty() &&
                          host.Statuses().back() == disk.device() + ": Permission denied";
    // Expectations in the child never reach the parent, so the child folds every condition into
    // one exit code: 0 when all of them held.
    _exit(!ran && reported && settings.ReadTestFileName == read_file && scores._4K_Points == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit code 3 means the child couldn't switch users, so the test is skipped rather than failed.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "can't change to another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zv::testing
