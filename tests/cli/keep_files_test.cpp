// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli --keep-files and clean: test files kept between commands, on
// a loop-mounted ext4 whose device counts what is written to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "support/adverse.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::CommandOutcome;
using zv::testing::ScratchMount;
constexpr int64_t kMiB = 1 << 20;

// Sectors (512 bytes) written to the block device so far: the seventh field
// of its stat file.
int64_t BytesWritten(const ScratchMount& mount) {
  std::ifstream stat("/sys/block/" + mount.device_name() + "/stat");
  int64_t field = 0;
  for (int i = 0; i < 7 && stat >> field; ++i) {
  }
  return field * 512;
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class KeepFiles : public ::testing::Test {
 protected:
  // The stored settings stay the defaults: --keep-files alone reuses.
  void SetUp() override {
    if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  }
  // `arguments` on the loop drive, with the bytes the device took meanwhile.
  CommandOutcome Run(const std::string& arguments, int64_t* written = nullptr) {
    const int64_t before = BytesWritten(drive);
    CommandOutcome outcome =
        zv::testing::RunCli("--data-dir " + data.path() + " --drive " + drive.path() + " " + arguments);
    // The journal and the stamp reach the device later than the data.
    zv::testing::RunCommand("sync");
    if (written != nullptr) *written = BytesWritten(drive) - before;
    return outcome;
  }
  std::string Bench(const std::string& name) const { return drive.path() + "/_KVT_BENCH/" + name; }

  zv::testing::TempDir data{"zv-keep-data"};
  ScratchMount drive = ScratchMount::LoopExt4(2600 * kMiB, 4096);
};

TEST_F(KeepFiles, SecondWorkbenchReusesTheKeptFileWithoutWritingIt) {
  int64_t first = 0, second = 0;
  const CommandOutcome make = Run("workbench read --qd 1 --ms 1000 --keep-files", &first);
  ASSERT_EQ(make.exit_code, 0) << make.output;
  // The folder that holds the kept file stays, and that is no fault.
  EXPECT_EQ(make.output.find("error"), std::string::npos) << make.output;
  EXPECT_GE(first, 1024 * kMiB);
  EXPECT_TRUE(Exists(Bench("Bench_test.fileR.tst")));
  EXPECT_TRUE(Exists(Bench("Bench_test.fileR.tst.stamp")));

  const CommandOutcome reuse = Run("workbench read --qd 1 --ms 1000 --keep-files", &second);
  ASSERT_EQ(reuse.exit_code, 0) << reuse.output;
  EXPECT_NE(reuse.output.find("Reusing the kept test file " + Bench("Bench_test.fileR.tst")), std::string::npos)
      << reuse.output;
  // Blocks for the stamp, its folder and the journal, plus what ext4's own
  // background work (inode tables zeroed after mkfs) writes meanwhile: tens
  // of MiB at most, never the 1 GiB of a test file.
  EXPECT_LT(second, first / 10) << reuse.output;
}

TEST_F(KeepFiles, ChangedCompressionOrMissingOptionMakesTheFileAgain) {
  ASSERT_EQ(Run("workbench read --qd 1 --ms 1000 --keep-files").exit_code, 0);
  int64_t written = 0;
  const CommandOutcome again = Run("--compression 3 workbench read --qd 1 --ms 1000 --keep-files", &written);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(again.output.find("Not reusing the kept test file " + Bench("Bench_test.fileR.tst") +
                              ": it was made with compression 100% (Incompressible), the compression is now "
                              "46% (Applications)"),
            std::string::npos)
      << again.output;
  EXPECT_GE(written, 1024 * kMiB);

  // A file changed behind the stamp's back is made again too.
  { std::ofstream(Bench("Bench_test.fileR.tst"), std::ios::in | std::ios::out) << "changed"; }
  const CommandOutcome changed = Run("--compression 3 workbench read --qd 1 --ms 1000 --keep-files", &written);
  ASSERT_EQ(changed.exit_code, 0) << changed.output;
  EXPECT_NE(changed.output.find("it was changed or replaced since it was kept"), std::string::npos) << changed.output;
  EXPECT_GE(written, 1024 * kMiB);

  // Its middle punched out and its mtime put back: the ctime and the
  // allocation tell.
  const std::string file = Bench("Bench_test.fileR.tst");
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  const int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 256 * kMiB, 256 * kMiB), 0);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(futimens(fd, times), 0);
  close(fd);
  const CommandOutcome punched = Run("--compression 3 workbench read --qd 1 --ms 1000 --keep-files", &written);
  ASSERT_EQ(punched.exit_code, 0) << punched.output;
  EXPECT_NE(punched.output.find("it was changed or replaced since it was kept"), std::string::npos) << punched.output;
  EXPECT_GE(written, 1024 * kMiB);

  // Without the option the command works as before: its file is gone after it.
  ASSERT_EQ(Run("--compression 3 workbench read --qd 1 --ms 1000").exit_code, 0);
  EXPECT_FALSE(Exists(Bench("Bench_test.fileR.tst")));
  EXPECT_FALSE(Exists(Bench("Bench_test.fileR.tst.stamp")));
}

TEST_F(KeepFiles, CleanRemovesTheKeptFilesAndTheirStamps) {
  ASSERT_EQ(Run("workbench mixed --qd 2 --ms 1000 --keep-files").exit_code, 0);
  ASSERT_TRUE(Exists(Bench("Bench_test.fileW.tst.stamp")));
  { std::ofstream(Bench("mine.txt")) << "the user's"; }
  const CommandOutcome clean = Run("clean");
  ASSERT_EQ(clean.exit_code, 0) << clean.output;
  for (const char* name : {"Bench_test.fileR.tst", "Bench_test.fileR.tst.stamp", "Bench_test.fileW.tst",
                           "Bench_test.fileW.tst.stamp"}) {
    EXPECT_FALSE(Exists(Bench(name))) << name;
    EXPECT_NE(clean.output.find("Removed " + Bench(name)), std::string::npos) << clean.output;
  }
  EXPECT_TRUE(Exists(Bench("mine.txt")));
  EXPECT_NE(Run("clean").output.find("No kept test files in " + drive.path() + "/_KVT_BENCH"), std::string::npos);
}

// On a shared drive where another user has taken both names, the test file
// kept in a fallback folder of ours is reused by the next command and
// removed by clean.
TEST_F(KeepFiles, FilesKeptInAFallbackFolderAreReusedAndCleaned) {
  if (const std::string why = zv::testing::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(drive.path().c_str(), 01777), 0);
  ASSERT_TRUE(zv::testing::AsOtherUser([&] {
    return mkdir((drive.path() + "/_KVT_BENCH").c_str(), 0777) == 0 &&
           mkdir((drive.path() + "/_KVT_BENCH.root").c_str(), 0755) == 0;
  }));
  int64_t first = 0, second = 0;
  ASSERT_EQ(Run("workbench read --qd 1 --ms 1000 --keep-files", &first).exit_code, 0);
  const CommandOutcome reuse = Run("workbench read --qd 1 --ms 1000 --keep-files", &second);
  ASSERT_EQ(reuse.exit_code, 0) << reuse.output;
  const std::string fallback = drive.path() + "/_KVT_BENCH.root.";
  EXPECT_NE(reuse.output.find("Reusing the kept test file " + fallback), std::string::npos) << reuse.output;
  EXPECT_LT(second, first / 10) << reuse.output;

  const CommandOutcome clean = Run("clean");
  ASSERT_EQ(clean.exit_code, 0) << clean.output;
  EXPECT_NE(clean.output.find("Removed " + fallback), std::string::npos) << clean.output;
  EXPECT_EQ(zv::testing::FolderListing(drive.path()), "_KVT_BENCH\n_KVT_BENCH.root\nlost+found\n");
}

}  // namespace
