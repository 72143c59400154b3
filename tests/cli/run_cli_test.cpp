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
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = ZV_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen(out_path.c_str(), "w", stdout);
    freopen(err_path.c_str(), "w", stderr);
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
  const nlohmann::json stored = nlohmann::json::parse(history.out);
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

TEST_F(RunCliTest, InterruptStopsTheRunClosesTheRowAndRemovesTheFiles) {
  ShortenRunLengths();
  std::vector<std::string> args = Common(drive.path());
  args.push_back("run");
  const pid_t pid = Spawn(args, output.File("out"), output.File("err"));
  const std::string read_file = drive.File("_KVT_BENCH/Bench_test.fileR.tst");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!FileExists(read_file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(FileExists(read_file));
  kill(pid, SIGINT);
  const CliResult run = Finish(pid, output.File("out"), output.File("err"));

  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Stopped."), std::string::npos) << run.err;
  const std::vector<store::StoredBenchmark> runs = Stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].TOTAL_PTS.has_value());
  EXPECT_FALSE(FileExists(read_file));
  EXPECT_FALSE(FileExists(drive.File("_KVT_BENCH/Bench_test.fileW.tst")));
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

}  // namespace
}  // namespace zv
