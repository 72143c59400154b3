// SPDX-License-Identifier: GPL-3.0-or-later
// A run killed outright (SIGKILL: no handler, no clean-up) in the middle of
// a test loses nothing: the database stays sound, the next start and the
// next full run work on a drive with room for one set of test files, and the
// killed run shows as incomplete in the history.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

// zavodaz-cli started in the background with its output discarded.
pid_t StartCli(std::vector<std::string> args) {
  std::string program = ZV_CLI_PATH;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

int64_t DetailRows(const std::string& database) {
  if (!FileExists(database)) return 0;
  try {
    SQLite::Database db(database, SQLite::OPEN_READONLY);
    db.setBusyTimeout(1000);
    return db.execAndGet("SELECT COUNT(*) FROM MyBenchmarksData").getInt64();
  } catch (const SQLite::Exception&) {
    return 0;  // the tables are still being made
  }
}

TEST(KilledRun, LosesNothingAndShowsAsIncomplete) {
  // Room for the read and the write test file of 1 GiB, and a little more.
  testing::ScratchMount drive = testing::ScratchMount::Tmpfs((2ULL << 30) + (256ULL << 20));
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  testing::TempDir data{"zv-cli-killed"};
  const std::string common = "--quiet --data-dir " + data.path() + " --drive " + drive.path();
  const std::string database = data.path() + "/DATA/database.sqlite3";
  ASSERT_EQ(testing::RunCli(common + " settings set def_bench_RR_ms=1000 def_bench_RW_ms=1000").exit_code, 0);

  const pid_t run = StartCli({"--quiet", "--data-dir", data.path(), "--drive", drive.path(), "run"});
  ASSERT_GT(run, 0);
  // Into the read tests: the read file is made and measured, a test is going.
  for (int i = 0; i < 1200 && DetailRows(database) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(DetailRows(database), 2) << "the run never reached its read tests";
  ASSERT_EQ(::kill(run, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(FileExists(drive.path() + "/_KVT_BENCH/Bench_test.fileR.tst")) << "its files are left behind";

  {
    SQLite::Database db(database, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
  }
  const testing::CommandOutcome killed = testing::RunCli(common + " history");
  ASSERT_EQ(killed.exit_code, 0) << killed.output;
  EXPECT_NE(killed.output.find("(incomplete)"), std::string::npos) << killed.output;

  // The next run finds the killed run's files and does not count them as
  // space in use.
  const testing::CommandOutcome next = testing::RunCli(common + " run", testing::Stderr::Captured);
  ASSERT_EQ(next.exit_code, 0) << next.output;

  const testing::CommandOutcome history = testing::RunCli(common + " history --json", testing::Stderr::Discarded);
  ASSERT_EQ(history.exit_code, 0);
  const nlohmann::json runs = nlohmann::json::parse(history.output)["runs"];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["Completed"], false);
  EXPECT_TRUE(runs[0]["TOTAL_PTS"].is_null()) << "never closed";
  EXPECT_EQ(runs[1]["Completed"], true);
  EXPECT_EQ(runs[1]["MyBenchmarksData"].size(), 11u);
  SQLite::Database db(database, SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

}  // namespace
}  // namespace zv
