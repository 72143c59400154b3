// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/test_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/file_io.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"

namespace zv {
namespace {

constexpr int64_t kGiB = 1LL << 30;

class TestFilesTest : public ::testing::Test {
 protected:
  TestFilesTest() {
    settings.TestSizeGB = 1;
    testing::UseTestDrive(settings, dir.path());
  }
  ~TestFilesTest() override { InjectWriteFailureAfter("", -1); }

  TestFileContext Context() {
    return {settings, host, seq_write_points, seq_write64_points,
            [this](const store::BenchmarkDetailRow& row, const Measured&, std::span<const double>) { rows.push_back(row); }};
  }
  int64_t SizeOf(const std::string& path) { return static_cast<int64_t>(std::filesystem::file_size(path)); }

  testing::TempDir dir{"zv-testfiles"};
  RunSettings settings;
  testing::RecordingHost host;
  long double seq_write_points = 0;
  long double seq_write64_points = 0;
  std::vector<store::BenchmarkDetailRow> rows;
};

TEST_F(TestFilesTest, OneGibFileIsWrittenIn256BlocksAndMeasured) {
  TestFileContext context = Context();
  ASSERT_TRUE(CreateTestFileSeq4M(context, settings.ReadTestFileName));

  EXPECT_EQ(SizeOf(settings.ReadTestFileName), kGiB);
  // One message pump per 4 MiB block between the red and the finished fill
  // (the first pump is the repaint of the red cell).
  int pumps = -1;
  bool red = false;
  for (const auto& call : host.calls) {
    if (call.kind == "fill" && call.target == "AdvSmoothLabel47") {
      if (call.color == kColorRed) red = true;
      else if (red) break;
    }
    if (red && call.kind == "pump") ++pumps;
  }
  EXPECT_EQ(pumps, 256);

  EXPECT_EQ(host.Statuses().front(), "Creating testfile...");
  EXPECT_EQ(host.Statuses().back().rfind("Testfile created in ", 0), 0u);
  EXPECT_EQ(host.Caption("AdvSmoothLabel45"), "1,024.0");
  EXPECT_EQ(host.Hint("AdvSmoothLabel45"), "1,073,741,824bytes");
  EXPECT_NE(host.Hint("AdvSmoothLabel47").find("ms, 1024MB total ,"), std::string::npos);
  EXPECT_EQ(host.Hint("AdvSmoothLabel47").substr(host.Hint("AdvSmoothLabel47").size() - 5), " MB/s");
  EXPECT_EQ(host.Fill("AdvSmoothLabel47"), kColorCellDone);
  const std::string response = host.Caption("AdvSmoothLabel44");
  EXPECT_EQ(response.substr(response.size() - 2), "ms");
  EXPECT_GT(seq_write_points, 0);

  // The figures go to the recorder, which stores them only while a history
  // row is open.
  ASSERT_EQ(rows.size(), 1u);
  const store::BenchmarkDetailRow& row = rows[0];
  EXPECT_EQ(row.Description, "Full, 4MB Seq write");
  EXPECT_EQ(row.Seq_Random, "Seq");
  EXPECT_EQ(row.ReadWriteMix, "Write");
  EXPECT_EQ(row.BlockSize, 4194304);
  EXPECT_EQ(row.QD, 1);
  EXPECT_EQ(row.MB_read, 1024);
  EXPECT_DOUBLE_EQ(row.MBs, static_cast<double>(seq_write_points));
  // Response time is the time per 4 MiB block at the measured rate.
  EXPECT_NEAR(row.RespTime, 1000.0 / (row.MBs * 1024 / 4096), 1e-9);
  EXPECT_FALSE(row.RespTime_Min_ms.has_value());
}

TEST_F(TestFilesTest, FailedOpenReportsAndRecordsNothing) {
  // A folder where the file should be: the open fails.
  std::filesystem::create_directories(settings.ReadTestFileName);
  TestFileContext context = Context();
  EXPECT_FALSE(CreateTestFileSeq4M(context, settings.ReadTestFileName));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Error creating testfile!"});
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(seq_write_points, 0);
  EXPECT_EQ(host.Caption("AdvSmoothLabel47"), "");
}

TEST_F(TestFilesTest, UncreatableFolderEndsTheAction) {
  std::ofstream(dir.File("plain-file")) << "x";
  SetTestFolder(settings, dir.File("plain-file"));  // a drive under test that is no folder
  TestFileContext context = Context();
  EXPECT_THROW(CreateTestFileSeq4M(context, settings.ReadTestFileName), TestFolderError);
}

TEST_F(TestFilesTest, FailingWritesEndTheCreationAndLeaveNoShortFile) {
  InjectWriteFailureAfter("Bench_test.fileW.tst", 40LL << 20);
  TestFileContext context = Context();
  EXPECT_FALSE(CreateTestFileSeq4M(context, settings.WriteTestFileName));
  EXPECT_FALSE(FileExists(settings.WriteTestFileName)) << "a short file would be measured as a slow drive";
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0], "Error writing testfile! " + settings.WriteTestFileName + " holds 40 of 1024 MB.");
  EXPECT_EQ(context.failure, host.Messages()[0] + " No space left on device");
  EXPECT_EQ(host.Caption("AdvSmoothLabel45"), "40.0");  // what it achieved is shown...
  EXPECT_TRUE(rows.empty());                             // ...but neither stored
  EXPECT_EQ(seq_write_points, 0);                        // nor scored
}

TEST_F(TestFilesTest, AStoppedCreationLeavesNoFileAndSaysSo) {
  host.stop_after_pumps = 20;
  TestFileContext context = Context();
  EXPECT_FALSE(CreateTestFileSeq4M(context, settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(settings.ReadTestFileName));
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(context.failure.rfind("Stopped: " + settings.ReadTestFileName + " holds ", 0), 0u) << context.failure;
}

TEST_F(TestFilesTest, DiskThatFillsUpEndsTheCreation) {
  const std::string mount_point = dir.File("small");
  std::filesystem::create_directories(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64m") != 0)
    GTEST_SKIP() << "cannot mount a size-limited tmpfs here: " << std::strerror(errno);
  testing::UseTestDrive(settings, mount_point);
  const std::string path = settings.ReadTestFileName;
  TestFileContext context = Context();
  const bool created = CreateTestFileSeq4M(context, path);
  const bool left = FileExists(path);
  ::umount(mount_point.c_str());
  EXPECT_FALSE(created);
  EXPECT_FALSE(left) << "the partial file gives its space back";
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].rfind("Error writing testfile! ", 0), 0u);
}

TEST_F(TestFilesTest, EnsureCreatesMissingStaleOrShortFilesAndClearsTheFlagOnlyOnSuccess) {
  TestFileContext context = Context();
  settings.ReadTestFileStale = false;
  EXPECT_TRUE(EnsureReadTestFile(context));  // missing
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(SizeOf(settings.ReadTestFileName), kGiB);

  EXPECT_TRUE(EnsureReadTestFile(context));  // present and current
  EXPECT_EQ(rows.size(), 1u);

  settings.ReadTestFileStale = true;
  EXPECT_TRUE(EnsureReadTestFile(context));
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_FALSE(settings.ReadTestFileStale);

  // Cut short behind our back: never measured, made again.
  std::filesystem::resize_file(settings.ReadTestFileName, 64LL << 20);
  EXPECT_TRUE(EnsureReadTestFile(context));
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(SizeOf(settings.ReadTestFileName), kGiB);

  // A failed creation keeps the flag: the next test tries again rather
  // than measuring what is left.
  InjectWriteFailureAfter("Bench_test.fileW.tst", 8LL << 20);
  settings.WriteTestFileStale = true;
  EXPECT_FALSE(EnsureWriteTestFile(context));
  EXPECT_TRUE(settings.WriteTestFileStale);
  EXPECT_FALSE(FileExists(settings.WriteTestFileName));
  InjectWriteFailureAfter("", -1);
  EXPECT_TRUE(EnsureWriteTestFile(context));
  EXPECT_FALSE(settings.WriteTestFileStale);
}

// The benchmark folder sits on drives other users may write to (/dev/shm and
// other world-writable mounts): a folder that is a link or belongs to someone
// else is passed over for one of our own beside it, and a link planted for a
// test file is replaced, never followed.
TEST_F(TestFilesTest, OnlyAFolderOfOursHoldsTestFiles) {
  testing::ScratchMount drive = testing::ScratchMount::Tmpfs(1536LL << 20);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  const std::string bench = drive.path() + "/_KVT_BENCH";
  const std::string victim = drive.path() + "/victim";
  std::ofstream(victim) << "precious";
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool passed_over;
  } cases[] = {
      {"folder is a link", [&] { std::filesystem::create_directory_symlink(drive.path(), bench); }, true},
      {"folder of another user",
       [&] {
         std::filesystem::create_directory(bench);
         ASSERT_EQ(::chown(bench.c_str(), 65534, 65534), 0);
       },
       true},
      {"test file is a link",
       [&] {
         std::filesystem::create_directory(bench);
         std::filesystem::create_symlink(victim, bench + "/Bench_test.fileR.tst");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTestFolder(settings, drive.path());
    c.plant();
    TestFileContext context = Context();
    EXPECT_TRUE(CreateTestFileSeq4M(context, settings.ReadTestFileName));
    EXPECT_EQ(SizeOf(settings.ReadTestFileName), kGiB);
    EXPECT_EQ(BenchFolder(settings) != bench, c.passed_over) << BenchFolder(settings);
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
    std::filesystem::remove_all(BenchFolder(settings));
    std::filesystem::remove(bench);
    std::filesystem::remove_all(bench);
  }
}

TEST_F(TestFilesTest, SixtyFourKibFileIsMeasuredWithoutARow) {
  std::filesystem::create_directories(dir.File("_KVT_BENCH"));
  TestFileContext context = Context();
  CreateTestFileSeq64K(context, settings.WriteTestFileName);
  EXPECT_EQ(SizeOf(settings.WriteTestFileName), kGiB);
  EXPECT_TRUE(rows.empty());
  // Not stored, but kept for the front end that shows the test's result.
  ASSERT_TRUE(context.seq64k_row.has_value());
  EXPECT_EQ(context.seq64k_row->Description, "64KB Seq write");
  EXPECT_EQ(context.seq64k_row->BlockSize, 65536);
  EXPECT_EQ(context.seq64k_row->MB_read, 1024);
  EXPECT_DOUBLE_EQ(context.seq64k_row->MBs, static_cast<double>(seq_write64_points));
  EXPECT_EQ(context.failure, "");
  EXPECT_GT(seq_write64_points, 0);
  EXPECT_EQ(seq_write_points, 0);
  EXPECT_EQ(host.Statuses().front(), "Creating 64KB testfile...");
  EXPECT_EQ(host.Caption("AdvSmoothLabel80"), "1,024.0");
  EXPECT_EQ(host.Fill("AdvSmoothLabel82"), kColorCellDone);
}

// A drive too slow for a creation's time limit: the reason names the limit,
// what it comes to for this file, and the rate the drive reached.
TEST(TimeLimitFailure, NamesTheLimitAndTheRateReached) {
  struct Case {
    int64_t written;
    int64_t size;
    uint32_t ms;
    int64_t limit_ms_per_gib;
    const char* text;
  };
  const Case cases[] = {
      {512LL << 20, kGiB, 50'000, 50'000,
       "Time limit reached: 50 s per GiB, 50 s for this file; 10.24 MB/s reached. /d/f.tst holds 512 of 1024 MB."},
      {1000LL << 20, 2 * kGiB, 180'012, 90'000,
       "Time limit reached: 90 s per GiB, 180 s for this file; 5.56 MB/s reached. /d/f.tst holds 1000 of 2048 MB."},
      {0, kGiB, 50'001, 50'000,
       "Time limit reached: 50 s per GiB, 50 s for this file; 0.00 MB/s reached. /d/f.tst holds 0 of 1024 MB."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeLimitFailure("/d/f.tst", c.written, c.size, c.ms, c.limit_ms_per_gib), c.text);
}

}  // namespace
}  // namespace zv
