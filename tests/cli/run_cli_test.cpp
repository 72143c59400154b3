// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli run, history and their failures, run as a user runs them: the
// built program on a tmpfs drive with its own data folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/file_io.h"
#include "store/history_statements.h"
#include "store/run_identity_statements.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

struct CliResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out_path, const std::string& err_path) {
  std::fflush(nullptr);  // the child must not print this process's buffered output again
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = ZV_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

CliResult Finish(pid_t pid, const std::string& out_path, const std::string& err_path) {
  CliResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadAll(out_path);
  result.err = ReadAll(err_path);
  return result;
}

class RunCliTest : public ::testing::Test {
 protected:
  std::vector<std::string> Common(const std::string& drive) { return {"--data-dir", data.path(), "--drive", drive}; }

  CliResult Cli(std::vector<std::string> args) {
    const pid_t pid = Spawn(args, output.File("out"), output.File("err"));
    return Finish(pid, output.File("out"), output.File("err"));
  }

  // The shortest run lengths the Settings page allows, saved as it saves
  // them and loaded again by the run.
  void ShortenRunLengths() {
    const CliResult set =
        Cli({"--data-dir", data.path(), "settings", "set", "def_bench_RR_ms=1000", "def_bench_RW_ms=1000"});
    ASSERT_EQ(set.exit_code, 0) << set.err;
  }

  // Waits until the process runs more than one thread, which only the
  // workers of a queue-depth run add: it is measuring on its test files.
  // False when it never did (it ended, or a minute passed).
  static bool WaitForWorkers(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      siginfo_t ended{};
      if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
        return false;
      std::error_code ec;
      const auto count = std::distance(std::filesystem::directory_iterator(tasks, ec), {});
      if (ec) return false;
      if (count > 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string Database() const { return data.path() + "/DATA/database.sqlite3"; }
  std::vector<store::StoredBenchmark> Stored() {
    if (!FileExists(Database())) return {};
    SQLite::Database db(Database(), SQLite::OPEN_READONLY);
    return store::ListBenchmarks(db);
  }

  // A tmpfs of its own below the drive folder; skips the test where
  // mounting is not allowed.
  std::string MountTmpfs(const std::string& name, const char* options) {
    const std::string point = drive.File(name);
    std::filesystem::create_directories(point);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, options) != 0) return {};
    mounts.push_back(point);
    return point;
  }
  ~RunCliTest() override {
    for (const std::string& point : mounts) ::umount(point.c_str());
  }

  testing::TempDir data{"zv-cli-data"};
  testing::TempDir drive{"zv-cli-drive"};
  testing::TempDir output{"zv-cli-out"};
  std::vector<std::string> mounts;
};

TEST_F(RunCliTest, FullRunPrintsThePageAndStoresTheRunInOrder) {
  ShortenRunLengths();
  std::vector<std::string> args = Common(drive.path());
  args.push_back("run");
  const CliResult run = Cli(args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* text : {"Read    Resp. time       MB read", "Write    Resp. time    MB written", " 4K QD16 ",
                           "Read score  ", "Write score ", "Total score ", ": Read "})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  EXPECT_EQ(run.out.find("-.-- ms"), std::string::npos) << "every row has run:\n" << run.out;

  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string> expected{
      "Full, 4MB Seq write",        "Full, 4MB Seq read",         "Full, 4KB random",
      "Full, 4KB random QD4",       "Full, 4KB random QD16",      "Full, 32KB random read",
      "Full, 128KB random read",    "Full, 4MB Seq write",        "Full, 4KB random write",
      "Full, 4KB random write QD4", "Full, 4KB random write QD16"};
  std::vector<std::string> descriptions;
  for (const auto& d : runs[0].details) descriptions.push_back(d.Description);
  EXPECT_EQ(descriptions, expected);

  const std::vector<double> weights{0, 1, 4.5, 2.75, 1.75, 1, 1.5, 1, 4, 3, 3};
  double total = 0;
  for (size_t i = 0; i < weights.size(); ++i) total += weights[i] * runs[0].details[i].MBs;
  ASSERT_TRUE(runs[0].TOTAL_PTS.has_value());
  EXPECT_NEAR(*runs[0].TOTAL_PTS, total, 1e-6 * total);

  // The session's end removes the test files and the benchmark folder.
  EXPECT_FALSE(std::filesystem::exists(drive.File("_KVT_BENCH")));

  const CliResult history = Cli({"--data-dir", data.path(), "history", "--json"});
  ASSERT_EQ(history.exit_code, 0) << history.err;
  const nlohmann::json stored = nlohmann::json::parse(history.out)["runs"];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["MyBenchmarksData"].size(), 11u);
  EXPECT_NEAR(stored[0]["TOTAL_PTS"].get<double>(), total, 1e-6 * total);
}

TEST_F(RunCliTest, DrivesThatCannotHoldTheRunEndWithTheirMessage) {
  struct Case {
    const char* name;
    const char* mount_options;  // null: a folder that does not exist
    int exit_code;
    const char* message;
    size_t stored_rows;
  };
  const Case cases[] = {
      {"missing drive", nullptr, 2, "no such folder", 0},
      {"too little space", "size=64m", 1, "You need to free some space on the drive!", 0},
      {"read-only drive", "size=2g,ro", 1, "Can't create the folder ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = drive.File("missing");
    if (c.mount_options) {
      folder = MountTmpfs(std::string("mnt-") + std::to_string(mounts.size()), c.mount_options);
      if (folder.empty()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    const size_t rows_before = Stored().size();
    std::vector<std::string> args = Common(folder);
    args.push_back("run");
    const CliResult run = Cli(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    const std::vector<store::StoredBenchmark> runs = Stored();
    ASSERT_EQ(runs.size(), rows_before + c.stored_rows);
    for (const store::StoredBenchmark& stored : runs) EXPECT_TRUE(stored.TOTAL_PTS.has_value()) << "row left open";
  }
}

// Each way a session ends (Ctrl-C, a dropped terminal, a quit key) lands
// while the workers of a queue-depth test run: the action stops, says so,
// prints no figures, deletes its files and closes its history row.
TEST_F(RunCliTest, EveryWayASessionEndsIsAStop) {
  testing::ScratchMount volume = testing::ScratchMount::Tmpfs(3ULL << 30);
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  ShortenRunLengths();
  struct Case {
    const char* name;
    std::vector<std::string> command;
    int signal_number;
    size_t stored_rows;
  };
  const std::vector<std::string> workbench{"workbench", "read", "--ms", "60000"};
  const Case cases[] = {
      {"run, Ctrl-C", {"run"}, SIGINT, 1},
      {"run, hang-up", {"run"}, SIGHUP, 1},
      {"workbench, Ctrl-C", workbench, SIGINT, 0},
      {"workbench, hang-up", workbench, SIGHUP, 0},
      {"workbench, quit", workbench, SIGQUIT, 0},
  };
  const std::string bench_folder = volume.path() + "/_KVT_BENCH";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t rows_before = Stored().size();
    std::vector<std::string> args = Common(volume.path());
    args.insert(args.end(), c.command.begin(), c.command.end());
    const pid_t pid = Spawn(args, output.File("out"), output.File("err"));
    const bool measuring = WaitForWorkers(pid);
    kill(pid, c.signal_number);
    const CliResult run = Finish(pid, output.File("out"), output.File("err"));
    ASSERT_TRUE(measuring) << "no worker started:\n" << run.err;

    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("Stopped."), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "a stopped action prints no figures";
    EXPECT_FALSE(std::filesystem::exists(bench_folder)) << "test files left behind";
    const std::vector<store::StoredBenchmark> runs = Stored();
    ASSERT_EQ(runs.size(), rows_before + c.stored_rows);
    // A closed run has its end; a stopped one no total, as none of its sides ran all its tests.
    SQLite::Database db(Database(), SQLite::OPEN_READONLY);
    for (const store::StoredBenchmark& stored : runs) {
      const std::optional<store::RunIdentityRow> identity = store::FindRunIdentity(db, stored.UID);
      EXPECT_TRUE(identity && identity->ENDED_UTC) << "row left open";
      EXPECT_FALSE(stored.TOTAL_PTS.has_value());
    }
  }
}

// A volume that holds 64 of the 1024 MB a test file needs: the command says
// why, exits 1, and prints nothing that looks measured, as text or JSON.
TEST_F(RunCliTest, ADriveTooSmallForTheTestFileFailsWithoutFigures) {
  testing::ScratchMount small = testing::ScratchMount::Tmpfs(64ULL << 20);
  if (!small.ok()) GTEST_SKIP() << small.skip_reason();
  ShortenRunLengths();
  const std::vector<std::vector<std::string>> commands{
      {"test", "4k"}, {"workbench", "read", "--ms", "1000"}, {"run"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    for (const bool json : {false, true}) {
      std::vector<std::string> args = Common(small.path());
      if (json) args.push_back("--json");
      args.insert(args.end(), command.begin(), command.end());
      const CliResult run = Cli(args);
      EXPECT_EQ(run.exit_code, 1) << run.err;
      EXPECT_FALSE(run.err.empty());
      if (!json) {
        EXPECT_EQ(run.out, "") << "figures printed as if measured";
        continue;
      }
      const nlohmann::json out = nlohmann::json::parse(run.out);
      EXPECT_EQ(out["complete"], false) << run.out;
      const std::string reason = out.value("reason", "");
      EXPECT_FALSE(reason.empty()) << run.out;
      EXPECT_NE(run.err.find(reason), std::string::npos) << "the reason is the message shown:\n" << run.err;
      EXPECT_EQ(out.size(), 3u) << "no figures beside the reason and the format version:\n" << run.out;
    }
  }
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(std::filesystem::exists(small.path() + "/_KVT_BENCH"));
}

// The read file cut to nothing while the workers read it: what they measured
// afterwards was reads of nothing, so the run is not reported as measured.
TEST_F(RunCliTest, AWorkbenchWhoseFileIsCutShortUnderItFails) {
  testing::ScratchMount volume = testing::ScratchMount::Tmpfs(2ULL << 30);
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  std::vector<std::string> args = Common(volume.path());
  for (const char* a : {"--json", "workbench", "read", "--ms", "3000"}) args.push_back(a);
  const pid_t pid = Spawn(args, output.File("out"), output.File("err"));
  const bool measuring = WaitForWorkers(pid);
  if (measuring) std::filesystem::resize_file(volume.path() + "/_KVT_BENCH/Bench_test.fileR.tst", 0);
  const CliResult run = Finish(pid, output.File("out"), output.File("err"));
  ASSERT_TRUE(measuring) << run.err;

  EXPECT_EQ(run.exit_code, 1) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  EXPECT_EQ(out["complete"], false);
  EXPECT_NE(out.value("reason", "").find("holds 0 of 1024 MB"), std::string::npos) << run.out;
  EXPECT_FALSE(out.contains("MBs")) << run.out;
}

// ramfs refuses O_DIRECT, and reports no free space at all: the cause named
// is the unbuffered access, for every command that needs the test files.
TEST_F(RunCliTest, AFileSystemWithoutUnbufferedAccessIsNamedAsTheCause) {
  testing::ScratchMount ramfs = testing::ScratchMount::Ramfs();
  if (!ramfs.ok()) GTEST_SKIP() << ramfs.skip_reason();
  const std::vector<std::vector<std::string>> commands{{"run"}, {"test", "seq-read"}, {"workbench", "mixed"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = Common(ramfs.path());
    args.insert(args.end(), command.begin(), command.end());
    const CliResult run = Cli(args);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("does not support unbuffered (O_DIRECT) access"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("free some space"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(ramfs.path()));
  }
  EXPECT_TRUE(Stored().empty());
}

// While one process measures on a drive, a second one is refused at once and
// the first finishes undisturbed.
TEST_F(RunCliTest, OneActionPerDriveAcrossProcesses) {
  testing::ScratchMount volume = testing::ScratchMount::Tmpfs(3ULL << 30);
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  ShortenRunLengths();
  struct Case {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
    size_t stored_rows;
  };
  const Case cases[] = {
      {"two workbenches", {"workbench", "read", "--ms", "5000"}, {"workbench", "mixed", "--ms", "1000"}, 0},
      {"a run beside a workbench", {"workbench", "read", "--ms", "5000"}, {"run"}, 0},
      {"two runs", {"run"}, {"run"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t rows_before = Stored().size();
    std::vector<std::string> first = Common(volume.path());
    first.insert(first.end(), c.first.begin(), c.first.end());
    const pid_t pid = Spawn(first, output.File("first-out"), output.File("first-err"));
    const bool measuring = WaitForWorkers(pid);

    std::vector<std::string> second = Common(volume.path());
    second.insert(second.end(), c.second.begin(), c.second.end());
    const CliResult refused = Cli(second);
    const CliResult finished = Finish(pid, output.File("first-out"), output.File("first-err"));
    ASSERT_TRUE(measuring) << finished.err;

    EXPECT_EQ(refused.exit_code, 1) << refused.err;
    EXPECT_NE(refused.err.find("Another run is using " + volume.path() + "/_KVT_BENCH"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    EXPECT_EQ(Stored().size(), rows_before + c.stored_rows);
  }
}

TEST_F(RunCliTest, OneTestByName) {
  std::vector<std::string> args = Common(drive.path());
  for (const char* a : {"--json", "test", "seq-read"}) args.push_back(a);
  const CliResult run = Cli(args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  ASSERT_EQ(out["results"].size(), 2u);  // the read file's creation, then the test
  EXPECT_EQ(out["results"][1]["Description"], "Full, 4MB Seq read");
  EXPECT_EQ(out["results"][1]["MB_read"], 2048);
  EXPECT_TRUE(Stored().empty());  // single tests store no history

  args = Common(drive.path());
  for (const char* a : {"test", "no-such-test"}) args.push_back(a);
  EXPECT_EQ(Cli(args).exit_code, 2);
}

// Every test by name on a drive where no test file is left: it makes the
// file it needs, measures, and prints only its own row (no "--" rows of
// tests that did not run, no scores, no clipboard line), or with --json its
// result last in "results".
TEST_F(RunCliTest, EveryTestByNameRunsOnAFreshDrive) {
  ShortenRunLengths();
  struct Case {
    const char* name;
    const char* row;          // its row on the page, as printed
    const char* description;  // of its result
  };
  const Case cases[] = {
      {"seq-read", " Seq 4MB", "Full, 4MB Seq read"},
      {"4k", "      4K", "Full, 4KB random"},
      {"4k-qd4", "  4K QD4", "Full, 4KB random QD4"},
      {"4k-qd16", " 4K QD16", "Full, 4KB random QD16"},
      {"32k", "     32K", "Full, 32KB random read"},
      {"128k", "    128K", "Full, 128KB random read"},
      {"seq-write", " Seq 4MB", "Full, 4MB Seq write"},
      {"4k-write", "      4K", "Full, 4KB random write"},
      {"4k-qd4-write", "  4K QD4", "Full, 4KB random write QD4"},
      {"4k-qd16-write", " 4K QD16", "Full, 4KB random write QD16"},
      {"8k", "      8K", "8KB random read"},
      {"seq64k", " Seq 64K", "64KB Seq write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool json : {false, true}) {
      SCOPED_TRACE(json ? "--json" : "text");
      const std::string folder = MountTmpfs(std::string("fresh-") + std::to_string(mounts.size()), "size=2g");
      if (folder.empty()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
      std::vector<std::string> args = Common(folder);
      if (json) args.push_back("--json");
      args.push_back("test");
      args.push_back(c.name);
      const CliResult run = Cli(args);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      if (json) {
        const nlohmann::json out = nlohmann::json::parse(run.out);
        EXPECT_EQ(out["complete"], true);
        EXPECT_FALSE(out.contains("TOTAL_PTS"));
        ASSERT_FALSE(out["results"].empty());
        const nlohmann::json& result = out["results"].back();
        EXPECT_EQ(result["Description"], c.description);
        EXPECT_GT(result["MBs"].get<double>(), 0);
        EXPECT_GT(result["MB_read"].get<double>(), 0);
        continue;
      }
      std::vector<std::string> lines;
      std::istringstream text(run.out);
      for (std::string line; std::getline(text, line);) lines.push_back(line);
      // The identity opens the output: three lines and a blank one.
      ASSERT_GE(lines.size(), 4u) << run.out;
      EXPECT_EQ(lines[0].rfind("Drive    tmpfs at ", 0), 0u) << run.out;
      EXPECT_EQ(lines[3], "") << run.out;
      lines.erase(lines.begin(), lines.begin() + 4);
      // The notes close the output, the tmpfs one first, and the row's mark
      // points to every one of them: a loaded machine may add a falling
      // rate, and a note of the test file's creation (no row) is not listed.
      size_t notes = 0;
      while (!lines.empty() && lines.back().rfind("[", 0) == 0) {
        lines.pop_back();
        ++notes;
      }
      ASSERT_GE(notes, 1u) << run.out;
      EXPECT_NE(run.out.find("\n[1] figures are memory speed, not a drive's\n"), std::string::npos) << run.out;
      std::string mark = "  [1";
      for (size_t n = 2; n <= notes; ++n) mark += "," + std::to_string(n);
      mark += "]";
      ASSERT_GE(lines.size(), 2u) << run.out;
      EXPECT_TRUE(lines[1].size() >= mark.size() && lines[1].compare(lines[1].size() - mark.size(), mark.size(), mark) == 0)
          << mark << "\n" << run.out;
      // The heading, the row, and the latency percentiles of a queue-depth test.
      ASSERT_GE(lines.size(), 2u) << run.out;
      EXPECT_LE(lines.size(), 3u) << run.out;
      EXPECT_NE(lines[0].find("Resp. time"), std::string::npos) << run.out;
      EXPECT_EQ(lines[1].rfind(c.row, 0), 0u) << run.out;
      for (const char* absent : {"--", "score", "enter nickname"})
        EXPECT_EQ(run.out.find(absent), std::string::npos) << absent << "\n" << run.out;
      if (lines.size() == 3) {
        EXPECT_EQ(lines[2].rfind(std::string(c.description) + ": latency ", 0), 0u) << run.out;
      }
    }
  }
}

}  // namespace
}  // namespace zv
