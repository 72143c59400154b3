// SPDX-License-Identifier: GPL-3.0-or-later
// What scripts rely on, for every drive action: exit 0 only when the action
// did all it defines, 1 when it failed or was stopped (Ctrl-C, SIGTERM, a
// hang-up), 2 for a usage error; with --json, "complete" beside the figures,
// or only {"complete": false, "reason": ...}. Each case is the built program
// as a child process, signalled for real where a case stops it.

#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/signalled_child.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchMount;

// The drives the cases name with --drive, each mounted when a case first
// needs it.
enum class Drive { Small, Large, Loop, Memory, Tree };

// True once process `pid` holds a descriptor of `folder` or below: its walk
// has begun.
bool Walking(pid_t pid, const std::string& folder) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(fd.path(), error).string();
    if (target == folder || target.rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

class ActionContract : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto set = Cli({"settings", "set", "endurance_pause_ms=500", "endurance_RW_duration_ms=500",
                          "endurance_delete_delay_ms=100"});
    ASSERT_EQ(set.exit_code, 0) << set.output;
  }

  testing::CommandOutcome Cli(const std::vector<std::string>& arguments) {
    std::string line = "--data-dir " + data.path();
    for (const std::string& argument : arguments) line += " '" + argument + "'";
    return testing::RunCli(line);
  }

  // The drive's mount point, or empty with `why` set when it can't be had.
  std::string PathOf(Drive drive, std::string& why) {
    if (drive == Drive::Tree) return tree.path();
    auto it = mounts.find(drive);
    if (it == mounts.end()) {
      ScratchMount mount = drive == Drive::Small    ? ScratchMount::Tmpfs(24 << 20)
                           : drive == Drive::Large  ? ScratchMount::Tmpfs(1536ull << 20)
                           : drive == Drive::Memory ? ScratchMount::Ramfs()
                                                    : ScratchMount::LoopExt4(16ull << 30);
      it = mounts.emplace(drive, std::move(mount)).first;
    }
    if (!it->second.ok()) why = it->second.skip_reason();
    return it->second.ok() ? it->second.path() : "";
  }

  testing::TempDir data{"zv-contract-data"};
  testing::TempDir tree{"zv-contract-tree"};
  testing::TempDir output{"zv-contract-output"};
  std::map<Drive, ScratchMount> mounts;
};

TEST_F(ActionContract, EveryActionSaysWhetherItDidAllItDefines) {
  // Something to verify, on another file system than the drives.
  {
    std::ofstream source(data.File("source.bin"), std::ios::binary);
    for (int i = 0; i < 1 << 20; ++i) source.put(static_cast<char>(i * 7));
  }
  const auto digest = testing::RunCommand("md5sum " + data.File("source.bin") + " | cut -c1-32");
  ASSERT_EQ(digest.exit_code, 0);
  ASSERT_EQ(Cli({"settings", "set", "MD5_file_source=" + data.File("source.bin"),
                 "MD5_file_CheckSum=" + digest.output.substr(0, 32)})
                .exit_code,
            0);
  // Enough files that a scan is caught walking.
  for (int folder = 0; folder < 20; ++folder) {
    fs::create_directory(tree.File("d" + std::to_string(folder)));
    for (int file = 0; file < 1000; ++file)
      std::ofstream(tree.File("d" + std::to_string(folder) + "/" + std::to_string(file)));
  }

  // What a stopped case waits for before its signal: the action is under way.
  using Ready = std::function<bool(const std::string& drive, pid_t pid)>;
  // The small drive is below any Min GiB Free: its loops make their folder
  // and stop before the first file.
  const Ready endurance_files = [](const std::string& drive, pid_t) { return fs::exists(drive + "/TEST"); };
  const Ready filling = [](const std::string& drive, pid_t) { return SizeOf(drive + "/TEST/bigfile.txt") >= (64u << 20); };
  const Ready trim_files = [](const std::string& drive, pid_t) { return fs::exists(drive + "/_KVT_BENCH/KVT_1.TRM"); };
  const Ready walking = [](const std::string& drive, pid_t pid) { return Walking(pid, drive); };

  struct Case {
    const char* name;
    Drive drive;
    std::vector<std::string> command;
    int exit_code;
    // The JSON's "complete"; none where a usage error prints no JSON.
    std::optional<bool> complete;
    // In the reason of an incomplete action, or on stderr without JSON.
    std::string says = {};
    int signal_number = 0;
    Ready ready = {};
    bool missing_data_dir = false;
  };
  const Case cases[] = {
      // Stopped: the order matters where a case leaves a file (bigfile.txt
      // stays, as the fill's product) that a later case on the drive uses.
      {"endurance run, Ctrl-C", Drive::Small, {"endurance", "run", "--min-free", "1", "--json"}, 1, false, "Stopped.",
       SIGINT, endurance_files},
      {"endurance run, hang-up", Drive::Small, {"endurance", "run", "--min-free", "1", "--json"}, 1, false, "Stopped.",
       SIGHUP, endurance_files},
      {"endurance run to its end", Drive::Large, {"endurance", "run", "--loops", "1", "--max-files", "20", "--min-free", "1", "--json"},
       0, true},
      {"fill, SIGTERM", Drive::Large, {"fill", "--json"}, 1, false, "Stopped.", SIGTERM, filling},
      {"md5", Drive::Small, {"endurance", "md5", "--json"}, 0, true},
      {"fill to its end", Drive::Small, {"fill", "--json"}, 0, true},
      {"enterprise write", Drive::Small, {"enterprise", "write", "--ms", "500", "--json"}, 0, true},
      {"fill --delete", Drive::Small, {"fill", "--delete", "--json"}, 0, true},
      {"enterprise write without its file", Drive::Small, {"enterprise", "write", "--ms", "500", "--json"}, 1, false,
       "no such file"},
      {"enterprise read", Drive::Loop, {"enterprise", "read", "--ms", "500", "--json"}, 0, true},
      {"trim, hang-up", Drive::Loop, {"trim", "--yes", "--json"}, 1, false, "TRIM stopped on drive ", SIGHUP, trim_files},
      {"trim, SIGTERM", Drive::Loop, {"trim", "--yes", "--json"}, 1, false, "TRIM stopped on drive ", SIGTERM, trim_files},
      {"trim to its end", Drive::Loop, {"trim", "--yes", "--json"}, 0, true},
      {"scan, Ctrl-C", Drive::Tree, {"scan", "--recursive", "--json"}, 1, false, "Scan stopped: nothing stored.", SIGINT,
       walking},
      {"scan to its end", Drive::Tree, {"scan", "--recursive", "--json"}, 0, true},
      {"endurance run without O_DIRECT", Drive::Memory, {"endurance", "run", "--json"}, 1, false,
       "does not support unbuffered (O_DIRECT) access"},
      {"fill without O_DIRECT", Drive::Memory, {"fill", "--json"}, 1, false, "does not support unbuffered (O_DIRECT) access"},
      // The listings only read: a named data folder that is not there is a
      // mistake, not an empty store.
      {"endurance log", Drive::Tree, {"endurance", "log", "--json"}, 2, std::nullopt, "no such data folder", 0, {}, true},
      {"endurance export", Drive::Tree, {"endurance", "export", "out.xlsx"}, 2, std::nullopt, "no such data folder", 0, {}, true},
      {"iometer list", Drive::Tree, {"iometer", "list", "--json"}, 2, std::nullopt, "no such data folder", 0, {}, true},
      {"iometer entries", Drive::Tree, {"iometer", "entries", "--json"}, 2, std::nullopt, "no such data folder", 0, {}, true},
      {"--max-files below its field's range", Drive::Small, {"endurance", "run", "--max-files", "19"}, 2, std::nullopt,
       "--max-files: 19 is not a whole number from 20 to 999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const std::string drive = PathOf(c.drive, why);
    if (drive.empty()) {
      ADD_FAILURE() << "no drive for this case: " << why;
      continue;
    }
    const std::string data_dir = c.missing_data_dir ? data.File("missing") : data.path();
    std::vector<std::string> arguments = {"--quiet", "--data-dir", data_dir, "--drive", drive};
    if (c.drive == Drive::Tree && c.command[0] == "scan") {
      arguments.insert(arguments.end(), c.command.begin(), c.command.begin() + 1);
      arguments.push_back(drive);
      arguments.insert(arguments.end(), c.command.begin() + 1, c.command.end());
    } else {
      arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    }
    testing::SignalledChild child(testing::CliArguments(arguments), output.File("out"), output.File("err"));
    ASSERT_TRUE(child.started());
    const bool signalled =
        c.signal_number == 0 || child.SignalWhen([&] { return c.ready(drive, child.pid()); }, c.signal_number);
    const int exit_code = child.Wait();
    const std::string out = testing::FileText(output.File("out"));
    const std::string err = testing::FileText(output.File("err"));
    ASSERT_TRUE(signalled) << "it ended before the moment to signal it\n" << err;

    EXPECT_EQ(exit_code, c.exit_code) << out << err;
    EXPECT_FALSE(c.missing_data_dir && fs::exists(data_dir)) << "a listing made the data folder it was to read";
    if (!c.complete) {
      EXPECT_EQ(out, "");
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      continue;
    }
    const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << out << err;
    EXPECT_EQ(json.value("complete", !*c.complete), *c.complete) << out;
    if (*c.complete) continue;
    // Nothing that looks measured beside a reason and the format version.
    EXPECT_EQ(json.size(), 3u) << out;
    EXPECT_EQ(json.value("format_version", 0), 1) << out;
    EXPECT_NE(json.value("reason", "").find(c.says), std::string::npos) << out;
  }
}

TEST_F(ActionContract, AnEnduranceRunWhoseVerificationFailsExitsOneWithItsFigures) {
  {
    std::ofstream source(data.File("source.bin"), std::ios::binary);
    source << "the copy the drive must give back";
  }
  ASSERT_EQ(Cli({"settings", "set", "MD5_file_source=" + data.File("source.bin"),
                 "MD5_file_CheckSum=00000000000000000000000000000000"})
                .exit_code,
            0);
  std::string why;
  const std::string drive = PathOf(Drive::Large, why);
  if (drive.empty()) GTEST_SKIP() << why;
  const testing::CommandOutcome run =
      testing::RunCli("--quiet --data-dir " + data.path() + " --drive " + drive +
                          " endurance run --loops 1 --max-files 20 --min-free 1 --md5-every 1 --json",
                      testing::Stderr::Captured);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("MD5 verification found 1 mismatch in this run"), std::string::npos) << run.output;
  const nlohmann::json json = nlohmann::json::parse(run.output.substr(run.output.find('{')), nullptr, false);
  ASSERT_TRUE(json.is_object()) << run.output;
  EXPECT_EQ(json.value("complete", false), true);
  EXPECT_EQ(json.value("MD5_runs", 0), 1);
  EXPECT_EQ(json.value("MD5_mismatches", 0), 1);
}

}  // namespace
}  // namespace zv
