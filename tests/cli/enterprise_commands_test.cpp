// zavodaz-cli test 4k-qd1-phy|4k-qd4-phy, trim and smart, run as a user runs
// them, with their failures (every test by name on a fresh drive is in
// run_cli_test.cpp).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::CommandOutcome;
using zv::testing::RunCli;
using zv::testing::RunCommand;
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
// on only when the user says so.
TEST(EnterpriseCommands, TrimWithoutRootSaysSoBeforeFilling) {
  if (RunCommand("setpriv --version").exit_code != 0) GTEST_SKIP() << "setpriv is not there to drop root";
  TempDir data{"zv-cli-data"};
  ScratchMount disk = ScratchMount::LoopExt4(3ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  ASSERT_EQ(chown(disk.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(data.path().c_str(), 65534, 65534), 0);
  const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(ZV_CLI_PATH) +
                                " --data-dir " + data.path() + " --drive " + disk.path() + " trim";
  const CommandOutcome trimmed = RunCommand(as_nobody + " --yes </dev/null");
  EXPECT_EQ(trimmed.exit_code, 0) << trimmed.output;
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
  std::vector<std::string> kept = TrimFilesIn(folder);
  ASSERT_GT(kept.size(), 3u);
  // Room again for the trigger, with the first two kept.
  for (size_t i = 2; i < kept.size(); ++i) std::filesystem::remove(folder + "/" + kept[i]);
  kept.resize(2);
  const CommandOutcome trimmed = RunOn(data, disk.path(), "trim --yes");
  EXPECT_EQ(trimmed.exit_code, 0) << trimmed.output;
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
    std::string program = ZV_CLI_PATH;
    std::vector<std::string> args = {program, "--quiet", "--data-dir", data.path(), "--drive", disk.path(), "trim", "--yes"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string output_path = data.File("output.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Held still once the first file is there, so that the signal lands mid-fill.
    int status = 0;
    bool caught = false;
    while (!caught && waitpid(pid, &status, WNOHANG) == 0)
      caught = std::filesystem::exists(folder + "/KVT_1.TRM") && kill(pid, SIGSTOP) == 0;
    ASSERT_TRUE(caught) << "the fill ended before its first file was seen";
    kill(pid, signal_number);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream in(output_path);
    const std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("TRIM stopped on drive " + disk.path()), std::string::npos) << output;
    EXPECT_EQ(output.find("Triggering TRIM completed"), std::string::npos) << output;
    EXPECT_EQ(TrimFilesIn(folder), std::vector<std::string>{});
  }
}

}  // namespace
