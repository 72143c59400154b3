// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli test 4k-qd1-phy|4k-qd4-phy, trim and smart, run as a user runs
// them, with their failures (every test by name on a fresh drive is in
// run_cli_test.cpp).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/signalled_child.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::CommandOutcome;
using zv::testing::RunCli;
using zv::testing::RunCommand;
using zv::testing::CliArguments;
using zv::testing::FileText;
using zv::testing::ScratchMount;
using zv::testing::SignalledChild;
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
  EXPECT_NE(refused.output.find("Drive " + small.path() + " is a tmpfs file system, kept in memory"), std::string::npos)
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists(small.path() + "/_KVT_BENCH"));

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

std::vector<std::string> TrimFilesIn(const std::string& folder);

// Without root nothing is trimmed: that is said before the fill, which goes
// on only when the user says so, and the command fails, saying why.
TEST(EnterpriseCommands, TrimWithoutRootSaysSoBeforeFillingAndFails) {
  if (RunCommand("setpriv --version").exit_code != 0) GTEST_SKIP() << "setpriv is not there to drop root";
  TempDir data{"zv-cli-data"};
  ScratchMount disk = ScratchMount::LoopExt4(3ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  ASSERT_EQ(chown(disk.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(data.path().c_str(), 65534, 65534), 0);
  const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(ZV_CLI_PATH) +
                                " --data-dir " + data.path() + " --drive " + disk.path() + " trim";
  const CommandOutcome trimmed = RunCommand(as_nobody + " --yes --json </dev/null");
  EXPECT_EQ(trimmed.exit_code, 1) << trimmed.output;
  EXPECT_EQ(trimmed.output.find("\"complete\": true"), std::string::npos) << trimmed.output;
  EXPECT_NE(trimmed.output.find("was filled and freed, but not trimmed"), std::string::npos) << trimmed.output;
  const size_t warned = trimmed.output.find("FITRIM needs root, and this program does not run as root");
  const size_t filled = trimmed.output.find("TRIM files in ");
  ASSERT_NE(warned, std::string::npos) << trimmed.output;
  EXPECT_LT(warned, filled) << trimmed.output;
  EXPECT_NE(trimmed.output.find("FITRIM on " + disk.path() + " was not issued: it needs root."), std::string::npos)
      << trimmed.output;
  EXPECT_TRUE(TrimFilesIn(disk.path() + "/_KVT_BENCH").empty());
}

std::vector<std::string> TrimFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".TRM") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every process counts its TRIM files from 1: the trigger of a later one
// leaves alone what the developer item of an earlier one made.
TEST(EnterpriseCommands, TrimKeepsTheFilesAnEarlierCommandCreated) {
  TempDir data{"zv-cli-data"};
  ScratchMount disk = ScratchMount::LoopExt4(6ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  const std::string folder = disk.path() + "/_KVT_BENCH";
  const CommandOutcome created = RunOn(data, disk.path(), "trim --create-files");
  ASSERT_NE(created.output.find("Out of disk space!"), std::string::npos) << created.output;
  // The folder stays for the files left in it on purpose, and that is no fault.
  EXPECT_EQ(created.output.find("Cannot remove folder"), std::string::npos) << created.output;
  std::vector<std::string> kept = TrimFilesIn(folder);
  ASSERT_GT(kept.size(), 3u);
  // Room again for the trigger, with the first two kept.
  for (size_t i = 2; i < kept.size(); ++i) std::filesystem::remove(folder + "/" + kept[i]);
  kept.resize(2);
  const CommandOutcome trimmed = RunOn(data, disk.path(), "trim --yes");
  EXPECT_EQ(trimmed.exit_code, 0) << trimmed.output;
  EXPECT_EQ(trimmed.output.find("Cannot remove folder"), std::string::npos) << trimmed.output;
  EXPECT_EQ(TrimFilesIn(folder), kept);
}

// A stop arrives while the free space fills: the files made so far are
// deleted, nothing is trimmed, and the command fails.
TEST(EnterpriseCommands, TrimStoppedDuringTheFillLeavesNoFiles) {
  TempDir data{"zv-cli-data"};
  // Sparse and never written: forty files take long enough to be caught.
  ScratchMount disk = ScratchMount::LoopExt4(48ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  const std::string folder = disk.path() + "/_KVT_BENCH";
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const std::string output_path = data.File("output.txt");
    SignalledChild trim(CliArguments({"--quiet", "--data-dir", data.path(), "--drive", disk.path(), "trim", "--yes"}),
                        output_path, output_path);
    ASSERT_TRUE(trim.started());
    // Signalled once the first file is there, so that the signal lands mid-fill.
    const bool caught = trim.SignalWhen([&] { return std::filesystem::exists(folder + "/KVT_1.TRM"); }, signal_number);
    const int exit_code = trim.Wait();
    const std::string output = FileText(output_path);
    ASSERT_TRUE(caught) << "the fill ended before its first file was seen";
    EXPECT_EQ(exit_code, 1) << output;
    EXPECT_NE(output.find("TRIM stopped on drive " + disk.path()), std::string::npos) << output;
    EXPECT_EQ(output.find("Triggering TRIM completed"), std::string::npos) << output;
    EXPECT_EQ(TrimFilesIn(folder), std::vector<std::string>{});
  }
}

}  // namespace
