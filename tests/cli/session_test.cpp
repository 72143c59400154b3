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

TEST(Session, UnusableCommonOptionsAreUsageErrors) {
  testing::TempDir dir;
  std::ofstream(dir.File("a-file")) << "x";
  struct Case {
    const char* name;
    std::string arguments;
    const char* message;
  } cases[] = {
      {"data folder below a file", "--data-dir " + dir.File("a-file/home") + " sysinfo", "Cannot create folder"},
      {"drive that does not exist", "--data-dir " + dir.File("home") + " --drive " + dir.File("nowhere") + " sysinfo",
       "no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunCli(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("home")));  // nothing made before the refusal
}

TEST(Session, ReadOnlyDataFolderIsAUsageError) {
  testing::TempDir dir;
  const std::string home = dir.File("home");
  std::filesystem::create_directories(home + "/DATA");
  if (mount("zv-test", home.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root)";
  }
  const Outcome outcome = RunCli("--data-dir " + home + " sysinfo");
  umount(home.c_str());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_NE(outcome.output.find("cannot be written"), std::string::npos) << outcome.output;
}

TEST(Session, StartsOnAFreshDataFolderAndLeavesTheDriveFolderClean) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("drive"));
  const Outcome outcome = RunCli("--data-dir " + dir.File("home") + " --drive " + dir.File("drive") + " sysinfo");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(std::filesystem::exists(dir.File("home/DATA/database.sqlite3")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("drive")));
}

}  // namespace
}  // namespace zv
