// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using Outcome = testing::CommandOutcome;
using testing::RunCli;

// Each case gives the tool a --data-dir or --drive it cannot use, and each must end as a usage
// error with exit code 2 and the given message in its output. None of the cases depends on the
// command that follows the options.
TEST(Session, UnusableCommonOptionsAreUsageErrors) {
  testing::TempDir dir;
  // A regular file serves two purposes: a folder cannot be made below it, and it can be passed as
  // a --drive that is not a folder.
  std::ofstream(dir.File("a-file")) << "x";
  struct Case {
    const char* name;
    std::string arguments;
    std::string message;
  } cases[] = {
      {"data folder below a file", "--data-dir " + dir.File("a-file/home") + " settings set def_bench_RR_ms=1000",
       "Cannot create folder"},
      {"drive that does not exist", "--data-dir " + dir.File("home") + " --drive " + dir.File("nowhere") + " run",
       "no such folder"},
      {"drive that is a file", "--data-dir " + dir.File("home") + " --drive " + dir.File("a-file") + " run",
       "--drive " + dir.File("a-file") + ": not a folder"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE attaches the case name to any failure inside the loop, so you can tell which of
    // the three cases broke.
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunCli(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  }
  // The two --drive cases name dir/home as their data folder. That it still does not exist shows
  // that a refused run leaves no data folder behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("home")));  // nothing made before the refusal
}

// Only root can mount, so without it the test is skipped. The read-only tmpfs is mounted over home
// and hides the DATA folder made below it, so the tool finds an empty folder it cannot write to.
TEST(Session, ReadOnlyDataFolderIsAUsageError) {
  testing::TempDir dir;
  const std::string home = dir.File("home");
  std::filesystem::create_directories(home + "/DATA");
  if (mount("zv-test", home.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root)";
  }
  const Outcome outcome = RunCli("--data-dir " + home + " sysinfo");
  // Unmounting comes before the checks, so the mount does not outlive the test whatever they find.
  umount(home.c_str());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_NE(outcome.output.find("cannot be written"), std::string::npos) << outcome.output;
}

// The first run stores a setting in a data folder that does not exist yet, which must create the
// SQLite store under DATA. A sysinfo run follows on the same folders. Neither run may leave
// anything in the drive folder.
TEST(Session, StartsOnAFreshDataFolderAndLeavesTheDriveFolderClean) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("drive"));
  const std::string common = "--data-dir " + dir.File("home") + " --drive " + dir.File("drive");
  const Outcome stored = RunCli(common + " settings set def_bench_RR_ms=1000");
  EXPECT_EQ(stored.exit_code, 0) << stored.output;
  EXPECT_TRUE(std::filesystem::exists(dir.File("home/DATA/database.sqlite3")));
  const Outcome outcome = RunCli(common + " sysinfo");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("drive")));
}

// A mistyped data folder would show an empty store and succeed: commands
// that only read refuse it, by option or environment, and make nothing.
TEST(Session, ReadOnlyCommandsRefuseADataFolderThatDoesNotExist) {
  testing::TempDir dir;
  const std::string missing = dir.File("mistyped");
  // The environment form puts ZAVODAZ_HOME=... before the program, which is shell syntax. So both
  // forms are built as whole command lines from the binary's path and given to RunCommand, not to
  // RunCli.
  const std::string cli = ZV_CLI_PATH;
  // These five commands only read. The WMI query is quoted so that it reaches the tool as one
  // argument.
  for (const std::string& command : {std::string("history"), std::string("settings show"), std::string("drives"),
                                     std::string("sysinfo"), std::string("wmi \"SELECT * FROM Win32_DiskDrive\"")}) {
    SCOPED_TRACE(command);
    for (const std::string& line : {cli + " --data-dir " + missing + " " + command,
                                    "ZAVODAZ_HOME=" + missing + " " + cli + " " + command}) {
      const Outcome outcome = testing::RunCommand(line);
      EXPECT_EQ(outcome.exit_code, 2) << outcome.output;
      EXPECT_NE(outcome.output.find("no such data folder " + missing), std::string::npos) << outcome.output;
    }
    // This is checked after both forms have run, so neither the option nor the environment
    // variable may create the folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
  // A command that stores something makes it; then the same reading works.
  ASSERT_EQ(RunCli("--data-dir " + missing + " settings set def_bench_RR_ms=1000").exit_code, 0);
  // The same data folder and command that were refused above now succeed, because settings set
  // created the folder.
  const Outcome history = RunCli("--data-dir " + missing + " history");
  EXPECT_EQ(history.exit_code, 0) << history.output;
}

}  // namespace
}  // namespace zv
