// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli endurance, fill and enterprise, run as a user runs them, with
// DATA on a tmpfs the test mounts and the drive under test (--drive: TEST and
// the benchmark folder) on a second, small one.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/adverse.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"

namespace {

using Outcome = zv::testing::CommandOutcome;
using zv::testing::ScratchMount;
namespace fs = std::filesystem;

class EnduranceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    data.emplace(ScratchMount::Tmpfs(256 << 20));
    if (!data->ok()) GTEST_SKIP() << data->skip_reason();
    drive.emplace(ScratchMount::Tmpfs(24 << 20));
    if (!drive->ok()) GTEST_SKIP() << drive->skip_reason();
    const Outcome set = Run(
        "settings set endurance_pause_ms=500 endurance_RW_duration_ms=500 endurance_delete_delay_ms=100");
    ASSERT_EQ(set.exit_code, 0) << set.output;
  }
  Outcome Run(const std::string& arguments, zv::testing::Stderr mode = zv::testing::Stderr::Discarded) {
    return zv::testing::RunCli(Options() + arguments, mode);
  }
  std::string Options() const { return "--quiet --data-dir " + data->path() + " --drive " + drive->path() + " "; }
  std::string TestFolder() const { return drive->path() + "/TEST"; }
  // Only the database lies in the data folder: every file an action writes
  // is on the drive under test.
  void ExpectOnlyTheDatabaseInData() const {
    for (const auto& entry : fs::directory_iterator(data->path())) EXPECT_EQ(entry.path().filename(), "DATA");
  }

  std::optional<ScratchMount> data;
  std::optional<ScratchMount> drive;
};

TEST_F(EnduranceCommand, RunLoopsInTheTestFolderOfTheDriveAndLogsThem) {
  // The drive can't hold the 1 GiB write file: every loop runs, but without
  // its random writes, so the run is not the one it claims and says why.
  const Outcome run = Run("endurance run --loops 2 --max-files 20 --min-free 1 --json");
  ASSERT_EQ(run.exit_code, 1) << run.output;
  const nlohmann::json outcome = nlohmann::json::parse(run.output);
  EXPECT_EQ(outcome["complete"], false);
  EXPECT_EQ(outcome["reason"], "The random writes did not run in 2 loops: " + drive->path() +
                                   "/_KVT_BENCH/Bench_test.fileW.tst: No such file or directory");
  ExpectOnlyTheDatabaseInData();
  // The run's files and folders are gone with the session.
  EXPECT_FALSE(fs::exists(TestFolder()));

  const Outcome log = Run("endurance log --json");
  ASSERT_EQ(log.exit_code, 0) << log.output;
  const nlohmann::json rows = nlohmann::json::parse(log.output);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    EXPECT_EQ(row["OP"], "Start loop");
    // 24 MiB free is below the smallest Min GiB Free (1): the free-space
    // check before the first file stops each loop's files there.
    EXPECT_EQ(row["NoOfFiles"], 0);
    // The drive can't hold the 1 GiB write file, so no random writes are
    // made on what would be a short file.
    EXPECT_TRUE(row["RandomWrite_MB"].is_null());
  }
}

TEST_F(EnduranceCommand, AnInterruptStopsTheRunWithItsRowsWritten) {
  const Outcome run = zv::testing::RunCommand(std::string(ZV_CLI_PATH) + " " + Options() +
                                              "endurance run --max-files 99999 2>/dev/null & sleep 1; kill -INT $!; wait $!");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  const Outcome log = Run("endurance log --json");
  const nlohmann::json rows = nlohmann::json::parse(log.output);
  ASSERT_GE(rows.size(), 1u);
  EXPECT_FALSE(rows.back()["Hours"].is_null());
  EXPECT_FALSE(fs::exists(TestFolder()) && !fs::is_empty(TestFolder()));
}

TEST_F(EnduranceCommand, FillWritesTheDriveUnderTestAndNamesIt) {
  const Outcome fill = Run("fill", zv::testing::Stderr::Captured);
  ASSERT_EQ(fill.exit_code, 0) << fill.output;
  EXPECT_TRUE(fs::exists(TestFolder() + "/bigfile.txt"));
  EXPECT_GE(fs::file_size(TestFolder() + "/bigfile.txt"), 12u << 20);
  ExpectOnlyTheDatabaseInData();
  const Outcome named = zv::testing::RunCli("--data-dir " + data->path() + " --drive " + drive->path() + " fill --delete");
  ASSERT_EQ(named.exit_code, 0) << named.output;
  EXPECT_NE(named.output.find("Endurance files in " + TestFolder()), std::string::npos) << named.output;
  EXPECT_FALSE(fs::exists(TestFolder() + "/bigfile.txt"));
  ASSERT_EQ(Run("fill").exit_code, 0);
  const std::string xlsx = data->path() + "/rates.xlsx";
  ASSERT_EQ(Run("endurance export " + xlsx + " --enterprise").exit_code, 0);
  const Outcome sheet = zv::testing::RunCommand("unzip -p " + xlsx + " xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.output.find("SEQ 4MB Write"), std::string::npos) << sheet.output;
}

// With TEST and TEST.root planted by another user on a shared drive, the
// big file goes into a fallback folder of ours, and fill --delete finds it
// there: never "no test file" while it stays.
TEST_F(EnduranceCommand, FillDeleteFindsTheBigFileInAFallbackFolder) {
  if (const std::string why = zv::testing::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(drive->path().c_str(), 01777), 0);
  const std::string victim = data->path() + "/victim";
  fs::create_directory(victim);
  ASSERT_TRUE(zv::testing::AsOtherUser([&] {
    return symlink(victim.c_str(), TestFolder().c_str()) == 0 &&
           symlink(victim.c_str(), (TestFolder() + ".root").c_str()) == 0;
  }));
  ASSERT_EQ(Run("fill").exit_code, 0);
  EXPECT_TRUE(fs::is_empty(victim));
  const Outcome removed = Run("fill --delete", zv::testing::Stderr::Captured);
  ASSERT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_EQ(removed.output.find("no test file"), std::string::npos) << removed.output;
  for (const auto& entry : fs::directory_iterator(drive->path()))
    EXPECT_FALSE(fs::exists(entry.path() / "bigfile.txt")) << entry.path();
  EXPECT_NE(Run("fill --delete", zv::testing::Stderr::Captured).output.find("no test file"), std::string::npos);
}

// A device node or FIFO at the export's name is a usage error, and is left
// as it was; the device node lives in a tmpfs of a private mount namespace.
TEST_F(EnduranceCommand, ExportRefusesADeviceNodeOrFifoAtTheName) {
  if (const std::string why = zv::testing::PrivateTmpfsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string nodes = data->path() + "/nodes";
  fs::create_directory(nodes);
  const std::string script = "mount -t tmpfs zv-nodes " + nodes + " && mknod " + nodes + "/null c 1 3 && mkfifo " +
                             nodes + "/fifo && for name in null fifo; do " + ZV_CLI_PATH + " " + Options() +
                             "endurance export " + nodes + "/$name --enterprise; echo \"$name $? $(stat -c %F " +
                             nodes + "/$name)\"; done";
  const Outcome outcome = zv::testing::RunCommand("unshare -m --propagation private sh -c '" + script + "'");
  EXPECT_NE(outcome.output.find(nodes + "/null is a device, not a file; it is not replaced"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("null 2 character special file"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(nodes + "/fifo is a FIFO, not a file; it is not replaced"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("fifo 2 fifo"), std::string::npos) << outcome.output;
}

// Without --device the read takes the disk below the drive under test, as
// the window's button does.
TEST_F(EnduranceCommand, EnterpriseReadFindsTheDiskBelowTheDrive) {
  ScratchMount disk = ScratchMount::LoopExt4(64ull << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  const Outcome read = zv::testing::RunCli(
      "--quiet --data-dir " + data->path() + " --drive " + disk.path() + " enterprise read --ms 500",
      zv::testing::Stderr::Captured);
  ASSERT_EQ(read.exit_code, 0) << read.output;
  EXPECT_NE(read.output.find("MiB read"), std::string::npos) << read.output;
}

// Where stderr is no terminal (nohup, CI, a service), the live line would
// show nothing: a long action prints its progress as whole lines, one per
// interval (a minute, shortened here through the documented variable).
TEST_F(EnduranceCommand, ProgressLinesWithoutATerminal) {
  ASSERT_EQ(Run("fill").exit_code, 0);
  const std::string common = std::string(ZV_CLI_PATH) + " --data-dir " + data->path() + " --drive " + drive->path() + " ";
  struct Case {
    const char* name;
    const char* environment;
    std::string command;
    const char* line;  // the start of a progress line; null: none is printed
  };
  const Case cases[] = {
      {"enterprise write", "ZAVODAZ_PROGRESS_SECONDS=1", "enterprise write --ms 3500", "Random 4K writes: "},
      {"endurance run", "ZAVODAZ_PROGRESS_SECONDS=1", "endurance run --loops 3 --max-files 20 --min-free 1", "Loop "},
      // The first line comes a whole interval after the start.
      {"a short action", "", "enterprise write --ms 1500", nullptr},
      {"a value that is no number of seconds", "ZAVODAZ_PROGRESS_SECONDS=soon", "enterprise write --ms 1500", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The endurance run fails on this drive, too small for its write test
    // file; its progress is what counts here.
    const Outcome run = zv::testing::RunCommand(std::string(c.environment) + " " + common + c.command);
    const std::string line = c.line ? c.line : "Random 4K writes";
    const size_t at = run.output.find("\n" + line);
    if (c.line == nullptr) {
      EXPECT_EQ(at, std::string::npos) << run.output;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << run.output;
    // A whole line, not one rewritten in place.
    const std::string shown = run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    EXPECT_EQ(shown.find('\r'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\033["), std::string::npos) << shown;
  }
}

TEST_F(EnduranceCommand, FailuresExitWithOneAndSayWhy) {
  struct Case {
    const char* arguments;
    const char* why;
  };
  for (const Case& c : {Case{"enterprise read --device /dev/zv-no-such-disk --ms 500", "No such file or directory"},
                        Case{"enterprise write --ms 500", "no such file"},
                        Case{"endurance md5", "No file specified for testing"}}) {
    const Outcome outcome = Run(c.arguments, zv::testing::Stderr::Captured);
    EXPECT_EQ(outcome.exit_code, 1) << c.arguments;
    EXPECT_NE(outcome.output.find(c.why), std::string::npos) << c.arguments << ": " << outcome.output;
  }
}

}  // namespace

// The Settings page's two test-data check boxes, which no stored setting
// keeps, set for one run: the log's start rows carry them.
TEST_F(EnduranceCommand, RunTakesTheTestDataCheckBoxes) {
  struct Case {
    const char* options;
    int deduplication_column;  // 0: deduplication allowed
  };
  for (const Case& c : {Case{"", 0}, Case{"--no-allow-dedup --randomize-compressibility", 1}, Case{"--allow-dedup", 0}}) {
    SCOPED_TRACE(c.options);
    Run(std::string("endurance run --loops 1 --max-files 20 ") + c.options);
    const nlohmann::json rows = nlohmann::json::parse(Run("endurance log --json").output);
    ASSERT_FALSE(rows.empty());
    nlohmann::json start = rows.front();
    for (const auto& row : rows)
      if (row["UID"] > start["UID"]) start = row;
    EXPECT_EQ(start["OP"], "Start loop");
    EXPECT_EQ(start["Deduplication"], c.deduplication_column) << rows.dump();
  }
}
