// SPDX-License-Identifier: GPL-3.0-or-later
// Every JSON document the command line prints for a run starts with its
// format version and says what was measured: the run's identity, its stored
// id, and each result's catalog id, beside the keys it always had. Run as a
// user would, on file systems the test mounts.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "store/run_identity_statements.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::RunCli;
using testing::ScratchMount;

// Each test gets its own data folder, and SetUp saves 1000 ms run lengths there with `settings
// set` before any run. This keeps full runs short, and ExpectHeadOf checks that the same value
// comes back in the identity's SETTINGS.
class RunIdentityCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto set = RunCli("--data-dir " + data.path() + " settings set def_bench_RR_ms=1000 def_bench_RW_ms=1000");
    // A failed settings command ends the test here, before any run uses the default lengths.
    ASSERT_EQ(set.exit_code, 0) << set.output;
  }
  // Prepends the data folder, the drive's mount path and --json to the command, and discards
  // stderr so only the printed document is parsed. Parsing with exceptions off turns bad output
  // into a discarded value rather than a throw, so ExpectHeadOf's is_object check reports it.
  // ordered_json keeps keys in printed order, which the key-order check needs.
  nlohmann::ordered_json Json(const ScratchMount& drive, const std::string& command) {
    const auto outcome =
        RunCli("--data-dir " + data.path() + " --drive " + drive.path() + " --json " + command, testing::Stderr::Discarded);
    // Non-fatal, so the parsed output is still returned and checked when the exit code is wrong.
    EXPECT_EQ(outcome.exit_code, 0) << command << "\n" << outcome.output;
    return nlohmann::ordered_json::parse(outcome.output, nullptr, false);
  }
  static std::vector<std::string> Ids(const nlohmann::ordered_json& list) {
    std::vector<std::string> ids;
    for (const auto& item : list) ids.push_back(item.value("id", "<none>"));
    return ids;
  }
  testing::TempDir data{"zv-identity-data"};
};

// The first keys, in order, and the identity of the drive the run was on.
void ExpectHeadOf(const nlohmann::ordered_json& doc, const ScratchMount& drive, const char* kind) {
  // An ASSERT in a void helper returns only from the helper; the caller's later checks still run.
  ASSERT_TRUE(doc.is_object());
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  // Needed before slicing the first three keys, or the iterator range would run past the end.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
            (std::vector<std::string>{"format_version", "UID", "identity"}));
  EXPECT_EQ(doc["format_version"], 1);
  const auto& identity = doc["identity"];
  EXPECT_EQ(identity["KIND"], kind);
  EXPECT_EQ(identity["MOUNT_POINT"], drive.path());
  EXPECT_GE(identity["ENGINE_VERSION"].get<int>(), 2);
  EXPECT_FALSE(identity["HOST"].get<std::string>().empty());
  EXPECT_FALSE(identity["KERNEL"].get<std::string>().empty());
  // A string end time means the run was closed before its JSON was printed.
  EXPECT_TRUE(identity["ENDED_UTC"].is_string());
  EXPECT_GT(identity["CAPACITY_BYTES"].get<int64_t>(), 0);
  // 1000 is the value SetUp saved, so this proves the identity records the settings the run
  // loaded.
  EXPECT_EQ(identity["SETTINGS"]["def_bench_RR_ms"], 1000);
  // A tmpfs mount has no device: it is named by its mount point. A loop mount is named by its
  // device and backing image, with an ext4 file system.
  if (drive.device().empty()) {
    EXPECT_EQ(identity["DRIVE_NAME"], "tmpfs at " + drive.path());
    EXPECT_EQ(identity["FS_TYPE"], "tmpfs");
  } else {
    EXPECT_EQ(identity["DRIVE_NAME"], drive.device_name() + " over " + drive.image());
    EXPECT_EQ(identity["BLOCK_DEVICE"], drive.device());
    EXPECT_EQ(identity["FS_TYPE"], "ext4");
  }
}

TEST_F(RunIdentityCliTest, AFullRunCarriesItsIdentityStoredIdAndResultIds) {
  // 3 GiB of tmpfs, so the run's test files fit.
  ScratchMount drive = ScratchMount::Tmpfs(3ULL << 30);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  const nlohmann::ordered_json run = Json(drive, "run");
  ExpectHeadOf(run, drive, "benchmark");
  ASSERT_TRUE(run["UID"].is_number_integer());
  // The first result is the creation of the read file; the ten measured tests follow in the order
  // a full run makes them.
  EXPECT_EQ(Ids(run["results"]),
            (std::vector<std::string>{"seq-write-read-file", "seq-read", "4k", "4k-qd4", "4k-qd16", "32k", "128k",
                                      "seq-write", "4k-write", "4k-qd4-write", "4k-qd16-write"}));
  // Index 3 is 4k-qd4, a queue-depth test, which is expected to carry a 99th-percentile response
  // time.
  EXPECT_TRUE(run["results"][3].contains("RespTime_p99_ms"));
  for (const char* key : {"complete", "READ_PTS", "WRITE_PTS", "TOTAL_PTS", "Clipboard", "notes"})
    EXPECT_TRUE(run.contains(key)) << key;
  // tmpfs is memory: every result has its note, pointing to it by id.
  ASSERT_FALSE(run["notes"].empty());
  for (const auto& note : run["notes"]) EXPECT_NE(note.value("id", ""), "") << note.dump();

  // The stored identity row, found by the printed UID, must agree with the printed drive name and
  // start time.
  SQLite::Database db(data.path() + "/DATA/database.sqlite3", SQLite::OPEN_READONLY);
  const std::optional<store::RunIdentityRow> stored = store::FindRunIdentity(db, run["UID"].get<int64_t>());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->DRIVE_NAME, run["identity"]["DRIVE_NAME"]);
  EXPECT_EQ(stored->STARTED_UTC, run["identity"]["STARTED_UTC"]);
}

TEST_F(RunIdentityCliTest, OneTestAndAWorkbenchNameTheirResultsAndTheirDrive) {
  // Both mounts are made before either is checked, so a skip of either ends the whole test.
  ScratchMount tmpfs = ScratchMount::Tmpfs(3ULL << 30);
  ScratchMount loop = ScratchMount::LoopExt4(3ULL << 30);
  if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.skip_reason();
  if (!loop.ok()) GTEST_SKIP() << loop.skip_reason();
  for (const ScratchMount* drive : {&tmpfs, &loop}) {
    // Each drive gets its own fresh read file, so both results lists start with its creation.
    const nlohmann::ordered_json test = Json(*drive, "test 4k-qd4");
    ExpectHeadOf(test, *drive, "benchmark");
    EXPECT_TRUE(test["UID"].is_null()) << "a single test stores nothing";
    EXPECT_EQ(Ids(test["results"]), (std::vector<std::string>{"seq-write-read-file", "4k-qd4"}));
    EXPECT_EQ(test["results"][1]["Description"], "Full, 4KB random QD4");
  }

  // The expected id names the mode, block size and queue depth given on the command line.
  const nlohmann::ordered_json workbench = Json(loop, "workbench read --qd 32 --block 4K --ms 1000");
  ExpectHeadOf(workbench, loop, "workbench");
  EXPECT_EQ(workbench["identity"]["ENGINE"], "threads");
  EXPECT_EQ(workbench["id"], "workbench-read-4k-qd32");
  for (const char* key : {"Description", "QD", "MBs", "IOPS", "Log", "notes", "complete"})
    EXPECT_TRUE(workbench.contains(key)) << key;
}

// Drives without a model text, told apart in the history: two tmpfs mounts
// and a loop device, each run once, listed by mount point and by device.
TEST_F(RunIdentityCliTest, HistoryTellsApartDrivesWithoutAModel) {
  // Three separate mounts; a skip from any one of them ends the test before a run starts.
  ScratchMount first = ScratchMount::Tmpfs(3ULL << 30);
  ScratchMount second = ScratchMount::Tmpfs(3ULL << 30);
  ScratchMount loop = ScratchMount::LoopExt4(3ULL << 30);
  for (const ScratchMount* drive : {&first, &second, &loop})
    if (!drive->ok()) GTEST_SKIP() << drive->skip_reason();
  std::vector<int64_t> uids;
  // Runs in the order first, second, loop, so uids[i] belongs to the i-th drive.
  for (const ScratchMount* drive : {&first, &second, &loop}) uids.push_back(Json(*drive, "run")["UID"].get<int64_t>());

  // Runs `history` with stderr discarded and returns stdout; a non-zero exit is reported but does
  // not stop the test.
  const auto history = [this](const std::string& arguments) {
    const auto outcome = RunCli("--data-dir " + data.path() + " history " + arguments, testing::Stderr::Discarded);
    EXPECT_EQ(outcome.exit_code, 0) << arguments << "\n" << outcome.output;
    return outcome.output;
  };
  // Collects UIDs in the order history lists them, so the comparisons below check order as well as
  // membership.
  const auto listed = [&](const std::string& arguments) {
    std::vector<int64_t> found;
    const nlohmann::json document = nlohmann::json::parse(history(arguments + " --json"));
    for (const auto& run : document["runs"]) found.push_back(run["UID"].get<int64_t>());
    return found;
  };
  // Unfiltered, all three runs come back oldest first.
  EXPECT_EQ(listed(""), uids);
  // Both tmpfs mounts have no model text, so the filter must tell them apart by mount point. The
  // loop drive is selected by its device path.
  EXPECT_EQ(listed("--drive " + first.path()), std::vector<int64_t>{uids[0]});
  EXPECT_EQ(listed("--drive " + second.path()), std::vector<int64_t>{uids[1]});
  EXPECT_EQ(listed("--drive " + loop.device()), std::vector<int64_t>{uids[2]});

  const nlohmann::json runs = nlohmann::json::parse(history("--json"))["runs"];
  // VOLUME holds the mount path for a tmpfs run.
  EXPECT_EQ(runs[0]["VOLUME"], first.path());
  EXPECT_EQ(runs[1]["identity"]["DRIVE_NAME"], "tmpfs at " + second.path());
  EXPECT_EQ(runs[2]["identity"]["BLOCK_DEVICE"], loop.device());
  // The text names each drive as the JSON does.
  const std::string text = history("");
  // The loop drive's text name is its device name and backing image, as in its JSON DRIVE_NAME.
  for (const std::string& name : {"tmpfs at " + first.path(), "tmpfs at " + second.path(),
                                 loop.device_name() + " over " + loop.image()})
    EXPECT_NE(text.find(name), std::string::npos) << name << " not in\n" << text;
}

}  // namespace
}  // namespace zv
