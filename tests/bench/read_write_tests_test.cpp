// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <algorithm>
#include <vector>

#include "bench/bench_fixture.h"
#include "bench/read_tests.h"
#include "bench/result_cells.h"
#include "core/text_format.h"
#include "bench/write_tests.h"
#include "platform/file_io.h"

namespace zv::bench {
namespace {

constexpr int64_t kGiB = 1LL << 30;

// rfind with position 0 only looks for a match at the very start of the text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Before each test, the fixture makes a 1 GiB read test file and marks it fresh, so no read test
// spends time recreating it.
class ReadTestsTest : public testing::BenchFixture {
 protected:
  void SetUp() override {
    MakeReadFile(settings.ReadTestFileName, kGiB);
    settings.ReadTestFileStale = false;
  }
};

TEST_F(ReadTestsTest, SequentialReadReadsTwiceTheTestSize) {
  BenchContext context = Context();
  ASSERT_TRUE(SequentialRead(context, TestById("seq-read")));
  // 512 blocks of 4 MiB, rewinding after every 1000 MiB.
  EXPECT_EQ(host.Caption("AdvSmoothLabel24"), "2,048.0");
  EXPECT_EQ(host.Hint("AdvSmoothLabel24"), "2,147,483,648bytes");
  EXPECT_NE(host.Hint("AdvSmoothLabel31").find("ms, 2048MB total ,"), std::string::npos);
  EXPECT_EQ(host.Fill("AdvSmoothLabel31"), kColorCellDone);
  ASSERT_EQ(context.results.size(), 1u);
  const store::BenchmarkDetailRow& row = context.results[0].row;
  EXPECT_EQ(row.Description, "Full, 4MB Seq read");
  EXPECT_EQ(row.Seq_Random, "Seq");
  EXPECT_EQ(row.BlockSize, 4194304);
  EXPECT_EQ(row.MB_read, 2048);
  EXPECT_DOUBLE_EQ(row.MBs, static_cast<double>(scores._Seq_Points));
  // MBs * 1024 / 4096 is 4 MiB blocks per second. At 1,024 MB/s that is 256 blocks per second, so
  // RespTime is 1000 / 256 = 3.90625 ms.
  EXPECT_NEAR(row.RespTime, 1000.0 / (row.MBs * 1024 / 4096), 1e-9);
  // A sequential row records no minimum request time.
  EXPECT_FALSE(row.RespTime_Min_ms.has_value());
}

TEST_F(ReadTestsTest, RandomBlockReadsEndByCountOrByTime) {
  // 128,000 reads per GiB when the time allows it...
  settings.RandomReadRunMs = 600'000;
  BenchContext context = Context();
  ASSERT_TRUE(RandomBlockRead(context, TestById("32k")));
  // 128,000 reads of 32 KiB make 4,096,000 KiB, which is 4,000 MiB. This hint prints its
  // 4,194,304,000 bytes without separators.
  EXPECT_EQ(host.Caption("AdvSmoothLabel15"), "4,000.0");
  EXPECT_EQ(host.Hint("AdvSmoothLabel15"), "4194304000bytes");
  EXPECT_EQ(context.results[0].row.Description, "Full, 32KB random read");
  EXPECT_EQ(context.results[0].row.BlockSize, 32768);
  EXPECT_DOUBLE_EQ(context.results[0].row.MBs, static_cast<double>(scores._32K_Points));

  // ...else the run length ends them.
  settings.RandomReadRunMs = 50;
  ASSERT_TRUE(RandomBlockRead(context, TestById("128k")));
  const store::BenchmarkDetailRow& row = context.results[1].row;
  EXPECT_EQ(row.Description, "Full, 128KB random read");
  // MB_read * 8 is the number of 128 KiB reads made, since eight of them fit in one MiB.
  EXPECT_LT(row.MB_read * 8, 128'000);  // fewer than 128,000 reads of 128 KiB
  const std::string elapsed = host.Hint("AdvSmoothLabel9");
  EXPECT_EQ(elapsed.substr(elapsed.size() - 3), " ms");
  // std::stoll reads the leading number of the hint and stops at " ms".
  EXPECT_GE(std::stoll(elapsed), 50);
  // MBs * 1024 / 128 is reads per second. For example, 100 MB/s gives 800 reads per second and a
  // RespTime of 1.25 ms.
  EXPECT_NEAR(row.RespTime, 1000.0 / (row.MBs * 1024 / 128), 1e-9);
}

TEST_F(ReadTestsTest, QueueDepthReadsTakeTheWorkbenchTotals) {
  BenchContext context = Context();
  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k-qd4")));
  ASSERT_EQ(context.results.size(), 1u);
  const TestResult& result = context.results[0];
  EXPECT_EQ(result.row.Description, "Full, 4KB random QD4");
  EXPECT_EQ(result.row.ReadWriteMix, "Read");
  EXPECT_EQ(result.row.QD, 4);
  EXPECT_EQ(result.row.BlockSize, 4096);
  const workbench::WorkbenchTotals& totals = read_workbench->Totals();
  // The row's rate and the score both take t_MBs from the workbench totals unchanged.
  EXPECT_DOUBLE_EQ(result.row.MBs, static_cast<double>(totals.t_MBs));
  EXPECT_DOUBLE_EQ(static_cast<double>(scores._4KQD4_Points), static_cast<double>(totals.t_MBs));
  // The mean time of one worker's request, not wall time per request.
  const long double per_worker = totals.t_MB / (totals.t_RunTime / 1000);
  EXPECT_NEAR(result.row.RespTime, static_cast<double>(1000 / (per_worker * 1024 / 4)), 1e-9);
  ASSERT_TRUE(result.row.RespTime_Min_ms && result.row.RespTime_Max_ms);
  EXPECT_LE(*result.row.RespTime_Min_ms, *result.row.RespTime_Max_ms);
  ASSERT_TRUE(result.latency.has_value());
  EXPECT_GT(result.latency->p50, 0);

  EXPECT_TRUE(StartsWith(host.Hint("AdvSmoothLabel34"), "Runtime lenght "));
  EXPECT_NE(host.Hint("AdvSmoothLabel34").find("ms - min/max acc.time (ms) "), std::string::npos);
  EXPECT_EQ(host.Hint("AdvSmoothLabel36"), "");  // the IOPS hint is set at QD1 only
  // The hint starts with t_RunTime divided by the four workers, printed in its shortest form.
  EXPECT_TRUE(StartsWith(host.Hint("AdvSmoothLabel37"), FormatShortest(totals.t_RunTime / 4) + "ms / "));

  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k")));
  // The QD1 test uses the words "min/max acc.time" on its own hint cell.
  EXPECT_TRUE(StartsWith(host.Hint("AdvSmoothLabel16"), "min/max acc.time (ms) "));
  EXPECT_EQ(context.results[1].row.Description, "Full, 4KB random");
}

TEST_F(ReadTestsTest, MissingOrShortFileLeavesTheResultsAlone) {
  struct Case {
    const char* name;
    bool (*test)(BenchContext&, const BenchTest&);
    const char* id;
    // When shorten is true, the file is remade at 64 MiB instead of being left deleted.
    bool shorten;  // else delete
    const char* message_start;
  };
  const Case cases[] = {
      {"seq, missing", SequentialRead, "seq-read", false, "Error reading testfile!"},
      {"32K, missing", RandomBlockRead, "32k", false, "Error!"},
      {"128K, missing", RandomBlockRead, "128k", false, "Error!"},
      {"seq, short", SequentialRead, "seq-read", true, "Error reading testfile! "},
      {"32K, short", RandomBlockRead, "32k", true, "Error reading testfile! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileIfExists(settings.ReadTestFileName);
    // A 64 MiB file is far short of the 1 GiB test size, so the read tests hit its end.
    if (c.shorten) MakeReadFile(settings.ReadTestFileName, 64LL << 20);
    // Clearing the recorded calls leaves Messages holding only what this case produced.
    host.calls.clear();
    BenchContext context = Context();
    EXPECT_FALSE(c.test(context, TestById(c.id)));
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_TRUE(StartsWith(host.Messages()[0], c.message_start)) << host.Messages()[0];
    ASSERT_EQ(context.results.size(), 1u);
    EXPECT_FALSE(context.results[0].failure.empty()) << "the result says why it holds no figures";
    EXPECT_EQ(context.results[0].row.MBs, 0);
    // Each case builds a fresh context, so exactly one failure is counted per case.
    EXPECT_EQ(context.failures, 1);
    EXPECT_EQ(scores._Seq_Points + scores._32K_Points + scores._128K_Points, 0);
  }
}

class WriteTestsTest : public testing::BenchFixture {};

TEST_F(WriteTestsTest, StaleWriteFileIsRecreatedOnceThenQueueDepthRunsUseIt) {
  // A stale flag forces the first queue-depth test to create the write test file before it runs.
  settings.WriteTestFileStale = true;
  BenchContext context = Context();
  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k-write")));
  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k-qd4-write")));
  EXPECT_FALSE(settings.WriteTestFileStale);
  int creations = 0;
  for (const std::string& status : host.Statuses()) creations += status == "Creating testfile...";
  // The first test clears the stale flag, so the second uses the existing file and "Creating
  // testfile..." appears only once.
  EXPECT_EQ(creations, 1);

  // The creation's own row comes first, then the two random writes.
  ASSERT_EQ(context.results.size(), 3u);
  EXPECT_EQ(context.results[0].row.Description, "Full, 4MB Seq write");
  EXPECT_EQ(context.results[1].row.Description, "Full, 4KB random write");
  EXPECT_EQ(context.results[2].row.Description, "Full, 4KB random write QD4");
  EXPECT_EQ(context.results[2].row.ReadWriteMix, "Write");
  EXPECT_EQ(context.results[2].row.QD, 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(scores._4KQD4_Write_Points), context.results[2].row.MBs);

  // QD1 names the run length; QD4 and QD16 leave out the words.
  EXPECT_TRUE(StartsWith(host.Hint("AdvSmoothLabel49"), "Runtime lenght "));
  EXPECT_TRUE(StartsWith(host.Hint("AdvSmoothLabel51"), "min/max acc.time (ms) "));
  const std::string qd4_hint = host.Hint("AdvSmoothLabel59");
  EXPECT_FALSE(StartsWith(qd4_hint, "Runtime lenght "));
  EXPECT_NE(qd4_hint.find("ms - min/max acc.time (ms) "), std::string::npos);
  EXPECT_EQ(host.Hint("AdvSmoothLabel61"), "");
}

// The rules judge a test by what it sampled along its run: the creation's
// rate in each 128 MiB, a queue-depth run's IOPS in each whole second.
TEST_F(WriteTestsTest, TheSamplesOfARunTravelWithItsResult) {
  settings.WriteTestFileStale = true;
  // 2,500 ms gives the QD4 run at least two whole seconds to sample.
  settings.def_bench_RW_ms = 2500;
  settings.def_bench_RW_maxMB = 4096;  // memory writes the default 640 MiB in under a second
  BenchContext context = Context();
  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k-qd4-write")));
  ASSERT_EQ(context.results.size(), 2u);
  const plausibility::RunCourse& creation = context.results[0].course;
  // Each creation sample covers 128 << 20 = 134,217,728 bytes.
  EXPECT_EQ(creation.write_step_bytes, 128 << 20);
  EXPECT_EQ(creation.write_mbs.size(), 8u) << "1 GiB in steps of 128 MiB";
  for (const double mbs : creation.write_mbs) EXPECT_GT(mbs, 0);
  EXPECT_TRUE(creation.iops_per_second.empty());

  const plausibility::RunCourse& random = context.results[1].course;
  EXPECT_FALSE(random.iops_per_second.empty());
  // The course takes the write workbench's per-second IOPS as recorded.
  EXPECT_EQ(random.iops_per_second, write_workbench->Totals().IopsPerSecond);
  for (const double iops : random.iops_per_second) EXPECT_GT(iops, 0);
  EXPECT_TRUE(random.write_mbs.empty());
}

TEST_F(WriteTestsTest, AWriteFileThatCannotBeMadeStartsNoWorker) {
  // A folder in place of the write test file: the creation fails, and the
  // workers would only fail to open it.
  std::filesystem::create_directories(settings.WriteTestFileName);
  BenchContext context = Context();
  EXPECT_FALSE(RunQueueDepthTest(context, TestById("4k-qd4-write")));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error creating testfile!"});
  EXPECT_EQ(host.Caption("AdvSmoothLabel62"), "");
  EXPECT_EQ(scores._4KQD4_Write_Points, 0);
  ASSERT_EQ(context.results.size(), 1u);
  EXPECT_EQ(context.results[0].row.Description, "Full, 4MB Seq write");
  // The failure text joins the path to the system's reason for failing.
  EXPECT_EQ(context.results[0].failure, settings.WriteTestFileName + ": Is a directory");
  // An empty workbench log shows that no worker was started after the creation failed.
  EXPECT_TRUE(write_workbench->Log().empty());
}

// A queue-depth row is what Q workers did together. Fewer workers, or
// workers whose requests failed, measured another test: none is stored as it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' checks open descriptors of their own (a pipe per memory
// probe), so they can't run in a process held at its descriptor limit.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(WriteTestsTest, AQueueDepthRunIsMeasuredOnlyWithAllItsWorkers) {
  // A ready 1 GiB write test file, marked fresh, means no creation row comes first, so each case
  // leaves exactly one result.
  MakeReadFile(settings.WriteTestFileName, kGiB);
  settings.WriteTestFileStale = false;
  struct Case {
    const char* name;
    std::function<void()> arrange, undo;
    const char* failure_start;
  };
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  std::vector<int> fillers;
  const Case cases[] = {
      {"two of four workers open",
       [&] {
         // Room for two more descriptors: two workers open, two get EMFILE.
         int highest = 0;
         // This finds the highest descriptor number the process has open.
         for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
           highest = std::max(highest, std::stoi(entry.path().filename().string()));
         // dup returns the lowest free number, so the loop fills every gap below the highest
         // descriptor. The first descriptor above it is closed again and not kept.
         for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {  // fill the gaps below it
           if (fd > highest) {
             ::close(fd);
             break;
           }
           fillers.push_back(fd);
         }
         rlimit tight = files;
         // With every number up to the highest in use, a limit of highest + 3 leaves two free. If
         // the highest is 9, the limit is 12, numbers 10 and 11 are free, and the other two
         // workers get EMFILE.
         tight.rlim_cur = static_cast<rlim_t>(highest) + 3;
         ::setrlimit(RLIMIT_NOFILE, &tight);
       },
       [&] {
         ::setrlimit(RLIMIT_NOFILE, &files);
         for (int fd : fillers) ::close(fd);
       },
       "Only 2 of 4 workers ran on "},
      {"requests fail", [] { InjectWriteFailureAfter("fileW.tst", 0); }, [] { InjectWriteFailureAfter("", -1); },
       "Request errors: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This case is skipped under the sanitizers, which open descriptors of their own.
    if (kSanitized && c.name == std::string_view("two of four workers open")) continue;
    host.calls.clear();
    // The score is reset so that a previous case's run can't make this one pass.
    scores._4KQD4_Write_Points = 0;
    BenchContext context = Context();
    // The limit or injection is in force only for the length of the run, and is lifted before any
    // check.
    c.arrange();
    const bool measured = RunQueueDepthTest(context, TestById("4k-qd4-write"));
    c.undo();
    EXPECT_FALSE(measured);
    ASSERT_EQ(context.results.size(), 1u);
    EXPECT_EQ(context.results[0].row.Description, "Full, 4KB random write QD4");
    EXPECT_TRUE(StartsWith(context.results[0].failure, c.failure_start)) << context.results[0].failure;
    EXPECT_EQ(scores._4KQD4_Write_Points, 0);
    EXPECT_EQ(host.Caption("AdvSmoothLabel62"), "");
  }
}

TEST_F(ReadTestsTest, AQueueDepthRunNeverReadsAShortFile) {
  // A creation that timed out or a file cut short: reads past its end would
  // count as reads of nothing. It is made again before the workers start.
  std::filesystem::resize_file(settings.ReadTestFileName, 64LL << 20);
  BenchContext context = Context();
  ASSERT_TRUE(RunQueueDepthTest(context, TestById("4k-qd4")));
  // The queue-depth test remade the file at its full 1 GiB before starting the workers.
  EXPECT_EQ(std::filesystem::file_size(settings.ReadTestFileName), static_cast<uintmax_t>(kGiB));
  ASSERT_EQ(context.results.size(), 2u);
  EXPECT_EQ(context.results[0].row.Description, "Full, 4MB Seq write");
  EXPECT_TRUE(context.results[1].failure.empty());
  EXPECT_EQ(read_workbench->Totals().WorkersFailed, 0);
}

TEST_F(WriteTestsTest, Write4KTestfileMakesOneBlockOnlyWhenNoneExists) {
  std::filesystem::create_directories(std::filesystem::path(settings.ReadTestFileName).parent_path());
  BenchContext context = Context();
  Random4KB_Write(context);
  // With no file present, Random4KB_Write makes exactly one 4096-byte block.
  EXPECT_EQ(std::filesystem::file_size(settings.ReadTestFileName), 4096u);

  std::ofstream(settings.ReadTestFileName, std::ios::trunc) << "keep";
  Random4KB_Write(context);
  // A file that already exists is left alone, even one only 4 bytes long.
  EXPECT_EQ(std::filesystem::file_size(settings.ReadTestFileName), 4u);

  // A missing parent folder makes the call throw std::system_error.
  settings.ReadTestFileName = dir.File("no-such-folder/file.tst");
  EXPECT_THROW(Random4KB_Write(context), std::system_error);

  // A link planted in its place is neither followed nor counted as a file.
  settings.ReadTestFileName = dir.File("_KVT_BENCH/linked.tst");
  // The link points at a file that doesn't exist, so the check below shows the call neither wrote
  // through the link nor created its target.
  std::filesystem::create_symlink(dir.File("victim"), settings.ReadTestFileName);
  EXPECT_THROW(Random4KB_Write(context), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(dir.File("victim")));
}

}  // namespace
}  // namespace zv::bench
