// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/run_settings.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

// SetTestSize maps selections 1 to 10 to the listed sizes in GB. The test expects 0, 11 and -1,
// which lie outside that range, to fall back to 1 GB. The folder and both file names come only
// from the root, so they must not change with the size.
TEST(TestFileNaming, SizeBySelectionWithNamesIndependentOfSize) {
  struct Case {
    int selection;
    int64_t size_gb;
  } cases[] = {{1, 1},  {2, 2},   {3, 3},   {4, 4}, {5, 8},  {6, 12}, {7, 16},
               {8, 32}, {9, 60},  {10, 64}, {0, 1}, {11, 1}, {-1, 1}};
  // A trailing slash on "/mnt/data/" must not double up in the folder, and the root "/" must give
  // "/_KVT_BENCH" rather than a path that starts with two slashes.
  for (const char* root : {"/mnt/data", "/mnt/data/", "/"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(root) + " selection " + std::to_string(c.selection));
      RunSettings settings;
      settings.TestRoot = root;
      SetTestSize(settings, c.selection);
      EXPECT_EQ(settings.TestSizeGB, c.size_gb);
      // Both non-root roots name the same folder, which shows that the trailing slash is dropped
      // before "/_KVT_BENCH" is appended.
      const std::string folder = std::string(root) == "/" ? "/_KVT_BENCH" : "/mnt/data/_KVT_BENCH";
      EXPECT_EQ(BenchFolder(settings), folder);
      EXPECT_EQ(settings.ReadTestFileName, folder + "/Bench_test.fileR.tst");
      EXPECT_EQ(settings.WriteTestFileName, folder + "/Bench_test.fileW.tst");
    }
  }
}

// For each size in the table, TestSizeSelection gives back the selection that SetTestSize turns
// into that size. A size outside the table, such as 5, gives 0, and the previous test shows
// SetTestSize turning 0 into 1 GB.
TEST(TestFileNaming, SelectionForSizeRoundTrips) {
  for (int64_t gb : {1, 2, 3, 4, 8, 12, 16, 32, 60, 64}) {
    RunSettings settings;
    SetTestSize(settings, TestSizeSelection(gb));
    EXPECT_EQ(settings.TestSizeGB, gb);
  }
  EXPECT_EQ(TestSizeSelection(5), 0);
}

// The two flag values differ only in their top bit. Enabling write-through must set that bit, and
// disabling it must clear the bit again and leave every other bit as it was.
TEST(WriteThrough, RandomIoFlagsFollowTheSetting) {
  RunSettings settings;
  EXPECT_EQ(settings.RandomIOFlags, 0x30000080u);
  SetEnableWriteThrough(settings, true);
  EXPECT_TRUE(settings.Enable_Write_Through);
  EXPECT_EQ(settings.RandomIOFlags, 0xB0000080u);
  SetEnableWriteThrough(settings, false);
  EXPECT_FALSE(settings.Enable_Write_Through);
  EXPECT_EQ(settings.RandomIOFlags, 0x30000080u);
}

// SetTestFolder resolves the symlink, so TestRoot holds the real target and the file names are
// built from it. The size chosen before the folder (selection 5 is 8 GB) survives the change of
// folder. The test expects the drive behind the temporary directory to be /dev/shm.
TEST(TestRoot, FolderChosenByPathHoldsTheBenchmarkFolder) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("target"));
  std::filesystem::create_directory_symlink(dir.File("target"), dir.File("link"));
  RunSettings settings;
  SetTestSize(settings, 5);
  SetTestFolder(settings, dir.File("link"));
  EXPECT_EQ(settings.TestRoot, dir.File("target"));
  EXPECT_EQ(settings.TestDrive, "/dev/shm");
  EXPECT_EQ(settings.TestSizeGB, 8);
  EXPECT_EQ(settings.ReadTestFileName, dir.File("target") + "/_KVT_BENCH/Bench_test.fileR.tst");
}

// SelectTestRoot as an unprivileged user, in a child process: 1 when the
// result was not `expected`.
int SelectTestRootAsNobody(const std::string& mount_point, const std::string& home, const std::string& expected) {
  // Only the forked child drops its privileges, so the parent keeps root and can still unmount the
  // tmpfs afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // The group is changed first because setgid is refused once setuid has given up root. Exit
    // code 2 sets a failed privilege drop apart from a wrong result, which exits with 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // HOME is overwritten only in the child, so the test run's own environment is left as it was.
    setenv("HOME", home.c_str(), 1);
    _exit(SelectTestRoot(mount_point) == expected ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit status and is reported as 3.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST(TestRoot, UnwritableMountPointFallsBackToHomeOnThatVolume) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs and switch users";
  testing::TempDir dir;
  // Mode 0755 on the temporary directory lets the unprivileged user reach the mount point inside
  // it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  const std::string volume = dir.File("vol");
  std::filesystem::create_directory(volume);
  // With mode=0755 the root of the tmpfs is writable only by root, so the unprivileged user cannot
  // use the mount point itself and needs the fallback.
  if (mount("zv-test", volume.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  }
  const std::string home = volume + "/home";
  std::filesystem::create_directory(home);
  // Handing the home folder to the unprivileged user makes it the one writable place on the tmpfs
  // volume.
  ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  // This folder lies on the volume of the temporary directory, not on the tmpfs, so as a home it
  // is on the wrong volume.
  const std::string elsewhere = dir.File("elsewhere");
  std::filesystem::create_directory(elsewhere);
  ASSERT_EQ(chown(elsewhere.c_str(), 65534, 65534), 0);

  EXPECT_EQ(SelectTestRoot(volume), volume);  // root may write there
  EXPECT_EQ(SelectTestRootAsNobody(volume, home, home), 0);
  // A home on another volume does not count: the mount point stays.
  EXPECT_EQ(SelectTestRootAsNobody(volume, elsewhere, volume), 0);
  // The tmpfs is unmounted before TempDir goes out of scope, so that the directory tree can be
  // removed.
  umount(volume.c_str());
}

}  // namespace
}  // namespace zv
