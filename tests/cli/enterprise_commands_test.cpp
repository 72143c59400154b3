// zavodaz-cli test 4k-qd1-phy|4k-qd4-phy, trim and smart, run as a user runs
// them, with their failures (every test by name on a fresh drive is in
// run_cli_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::CommandOutcome;
using zv::testing::RunCli;
using zv::testing::ScratchMount;
using zv::testing::TempDir;

CommandOutcome RunOn(const TempDir& data, const std::string& drive, const std::string& arguments) {
  return RunCli("--quiet --data-dir " + data.path() + " --drive " + drive + " " + arguments + " </dev/null");
}

TEST(EnterpriseCommands, FailuresEndWithStatusOneAndSayWhy) {
  TempDir data{"zv-cli-data"};
  TempDir drive{"zv-cli-drive"};  // tmpfs: no disk below it
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"test 4k-qd1-phy", "Error!"},             // no physical drive
      {"test 4k-qd4-phy", "Error!"},
      {"smart", "No SMART result"},
      {"trim", "pass --yes"},                    // nobody to answer the question
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandOutcome run = RunOn(data, drive.path(), c.arguments);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(drive.File("_KVT_BENCH/KVT_1.TRM")));
}

TEST(EnterpriseCommands, TrimReportsWhatTheKernelTrimmed) {
  TempDir data{"zv-cli-data"};
  ScratchMount small = ScratchMount::Tmpfs(1ull << 30);
  if (!small.ok()) GTEST_SKIP() << small.skip_reason();
  const CommandOutcome refused = RunOn(data, small.path(), "trim --yes");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.output.find("There is not enough free space on drive " + small.path()), std::string::npos)
      << refused.output;

  ScratchMount disk = ScratchMount::LoopExt4(3ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  const CommandOutcome trimmed = RunOn(data, disk.path(), "trim --yes");
  EXPECT_EQ(trimmed.exit_code, 0) << trimmed.output;
  EXPECT_NE(trimmed.output.find("Triggering TRIM completed on drive " + disk.path()), std::string::npos)
      << trimmed.output;
  EXPECT_NE(trimmed.output.find("FITRIM on " + disk.path() + " trimmed "), std::string::npos) << trimmed.output;
  EXPECT_FALSE(std::filesystem::exists(disk.path() + "/_KVT_BENCH/KVT_1.TRM"));
  // The TRIM files went to the drive under test, never beside the database.
  for (const auto& entry : std::filesystem::directory_iterator(data.path())) EXPECT_EQ(entry.path().filename(), "DATA");
}

}  // namespace
