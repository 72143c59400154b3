// SPDX-License-Identifier: GPL-3.0-or-later
// The drive under test's folders on a drive that another user shares: what
// that user plants there can neither redirect a root run's files nor block
// it, and a session deletes only what it made.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/command_runner.h"
#include "support/adverse.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using zv::testing::AsOtherUser;
using zv::testing::OtherUserUnavailable;
using zv::testing::CommandOutcome;
using zv::testing::RunCli;
using zv::testing::TempDir;

// A folder every user may write to, as /dev/shm is, holding another user's
// `_KVT_BENCH` with a file in it.
struct SharedDrive {
  TempDir dir{"zv-shared"};
  std::string path = dir.path() + "/shared";
  std::string theirs = path + "/_KVT_BENCH";
  bool planted = false;
  std::string skip_reason;

  SharedDrive() {
    chmod(dir.path().c_str(), 0755);
    fs::create_directory(path);
    chmod(path.c_str(), 01777);
    skip_reason = OtherUserUnavailable();
    if (!skip_reason.empty()) return;
    planted = AsOtherUser([this] {
      if (mkdir(theirs.c_str(), 0755) != 0) return false;
      std::ofstream(theirs + "/Bench_test.fileR.tst") << "their file";
      return true;
    });
    if (!planted) skip_reason = "the other user could not plant its folder";
  }
  bool TheirsIntact() const {
    std::ifstream in(theirs + "/Bench_test.fileR.tst");
    std::string text;
    std::getline(in, text);
    struct stat info {};
    return text == "their file" && stat(theirs.c_str(), &info) == 0 && info.st_uid == zv::testing::kOtherUid;
  }
};

TEST(DriveFolders, ASessionThatWroteNothingDeletesNothing) {
  SharedDrive drive;
  if (!drive.planted) GTEST_SKIP() << drive.skip_reason;
  TempDir data{"zv-cli-data"};
  const CommandOutcome history = RunCli("--quiet --data-dir " + data.path() + " --drive " + drive.path + " history");
  EXPECT_EQ(history.exit_code, 0) << history.output;
  EXPECT_TRUE(drive.TheirsIntact());
}

TEST(DriveFolders, AnotherUsersBenchmarkFolderNeitherRedirectsNorBlocksARootRun) {
  SharedDrive drive;
  if (!drive.planted) GTEST_SKIP() << drive.skip_reason;
  TempDir data{"zv-cli-data"};
  const CommandOutcome run = RunCli("--data-dir " + data.path() + " --drive " + drive.path +
                                    " workbench read --qd 1 --block 4K --ms 1000 </dev/null");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("The folder " + drive.theirs + " belongs to nobody; using " + drive.theirs + ".root"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(drive.TheirsIntact());
  // Our own folder beside theirs went with the session.
  EXPECT_FALSE(fs::exists(drive.theirs + ".root"));
}

}  // namespace
