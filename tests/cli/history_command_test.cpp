// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli history on a store of a few thousand runs, as a script reads
// it: the filters, one JSON document, CSV that spreadsheets read, a reader
// that stops early, and runs that did not finish.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/history_store_seed.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::CommandOutcome;
using testing::RunCli;

// Run i (UID i + 1) is on drive i % 4, stored i hours after 2024 began;
// every fifth run was stored before runs kept their identity.
constexpr int kRuns = 2400;
// Each entry describes one drive, and run i uses entry i % 4. The cases below show how --drive
// matches. The first field and the volume match every run on the drive. The block device and the
// last field match only runs that kept their identity.
constexpr testing::SeedDrive kDrives[] = {
    {"Samsung SSD 870 EVO 1TB", "/", "/dev/sda", "Samsung SSD 870 EVO 1TB"},
    {"", "/mnt/a", "", "tmpfs at /mnt/a"},
    {"", "/mnt/b", "", "tmpfs at /mnt/b"},
    {"", "/mnt/img", "/dev/loop0", "loop0 over /img/x.img"},
};
// Runs 0, 5, 10, … (UIDs 1, 6, 11, …) were stored without identity, so four runs in every five
// keep it.
bool HasIdentity(int i) { return i % 5 != 0; }

// Each test gets its own data folder, so seeding and the rows a test adds never reach another
// test.
class HistoryListingCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A first history call on the empty folder has to succeed, and it leaves DATA/database.sqlite3
    // and its tables in place for the seed to open read-write.
    ASSERT_EQ(RunCli("--quiet --data-dir " + data.path() + " history").exit_code, 0);
    SQLite::Database db(DatabasePath(), SQLite::OPEN_READWRITE);
    testing::SeedRuns(db, kDrives, kRuns, HasIdentity);
  }
  // Stderr is discarded so that output holds only what the listing writes to stdout, which the
  // JSON and CSV parsers below need.
  CommandOutcome History(const std::string& arguments) const {
    return RunCli("--quiet --data-dir " + data.path() + " history " + arguments, testing::Stderr::Discarded);
  }
  std::string DatabasePath() const { return data.File("DATA/database.sqlite3"); }

  testing::TempDir data{"zv-cli-history"};
};

// The UIDs of runs on `drive` from run `first` on, the newest `limit`.
std::vector<int64_t> Expected(int drive, int first = 0, size_t limit = 0, bool identity_only = false) {
  // A drive of -1 takes runs on all drives. UIDs are pushed oldest first, which is the order the
  // listing must match.
  std::vector<int64_t> uids;
  for (int i = first; i < kRuns; ++i)
    if ((drive < 0 || i % 4 == drive) && (!identity_only || HasIdentity(i))) uids.push_back(i + 1);
  // The limit keeps the newest runs by dropping from the front. For Expected(3, 0, 30), runs 3, 7,
  // …, 2399 are 600 runs, and the last 30 are UIDs 2284 to 2400 in steps of 4.
  if (limit > 0 && uids.size() > limit) uids.erase(uids.begin(), uids.end() - limit);
  return uids;
}

TEST_F(HistoryListingCommand, DriveSinceAndLimitSelectTheRightRunsInOrderInOneJsonDocument) {
  struct Case {
    const char* arguments;
    std::vector<int64_t> expected;
  };
  // Run i is stored i hours into 2024. 2024-03-01 is 31 + 29 = 60 days in, so the first run is
  // 1440. 2024-02-01 is 744 hours in, and with --limit 7 the result is UIDs 2394 to 2400.
  const Case cases[] = {
      {"", Expected(-1)},
      {"--drive 'Samsung SSD 870 EVO 1TB'", Expected(0)},
      {"--drive /mnt/a", Expected(1)},
      {"--drive 'tmpfs at /mnt/b'", Expected(2, 0, 0, true)},
      {"--drive /dev/loop0", Expected(3, 0, 0, true)},
      {"--drive /mnt/b --since 2024-03-01", Expected(2, 60 * 24)},
      {"--drive /mnt/img --limit 30", Expected(3, 0, 30)},
      {"--since 2024-02-01 --limit 7", Expected(-1, 31 * 24, 7)},
      {"--drive /nowhere", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandOutcome out = History(std::string(c.arguments) + " --json");
    ASSERT_EQ(out.exit_code, 0) << out.output.substr(0, 500);
    // ordered_json keeps the keys in document order, so begin() really is the first key the CLI
    // wrote.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(out.output);
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.begin().key(), "format_version");
    std::vector<int64_t> uids;
    for (const auto& run : document["runs"]) uids.push_back(run["UID"].get<int64_t>());
    EXPECT_EQ(uids, c.expected);
  }

  // The two newest runs come oldest first, so runs[1] is the last run seeded.
  const nlohmann::json runs = nlohmann::json::parse(History("--limit 2 --json").output)["runs"];
  ASSERT_EQ(runs.size(), 2u);
  const nlohmann::json& with_identity = runs[1];  // run 2399: drive 3, identity kept
  EXPECT_EQ(with_identity["VOLUME"], "/mnt/img");
  EXPECT_EQ(with_identity["identity"]["BLOCK_DEVICE"], "/dev/loop0");
  EXPECT_EQ(with_identity["identity"]["ENGINE_VERSION"], 2);
  EXPECT_TRUE(with_identity["identity"]["SERIAL"].is_null());
  ASSERT_EQ(with_identity["MyBenchmarksData"].size(), 2u);
  EXPECT_TRUE(with_identity["MyBenchmarksData"][0]["id"].is_null());
  EXPECT_EQ(with_identity["MyBenchmarksData"][1]["id"], "4k-qd4");
  EXPECT_EQ(with_identity["MyBenchmarksData"][1]["RespTime_p50_ms"], 0.25);
  // The seed's second result of run i reports 40 + i MB/s, here 2439.
  EXPECT_EQ(with_identity["MyBenchmarksData"][1]["MBs"], 40.0 + 2399);
  // A filter that matches nothing still gives a runs array, empty, rather than a null or a missing
  // key.
  EXPECT_EQ(nlohmann::json::parse(History("--drive /nowhere --json").output)["runs"], nlohmann::json::array());
}

// Records of an RFC 4180 text; false when it breaks the format (a bare
// quote inside a field, a record not ended by CRLF).
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& records) {
  // A record starts as one empty field. A quote opens a quoted field only at the start of a field.
  // Inside it, a doubled quote stands for one quote. For example, a,"b""c" then CRLF gives the
  // fields a and b"c.
  std::vector<std::string> record(1);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"' && record.back().empty()) {
      for (++i;; ++i) {
        if (i >= text.size()) return false;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            record.back() += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          record.back() += text[i];
        }
      }
      // After the closing quote, only a comma or the CR of the record end may follow.
      if (i < text.size() && text[i] != ',' && text[i] != '\r') return false;
    } else if (text[i] == ',') {
      record.emplace_back();
      ++i;
    } else if (text[i] == '\r') {
      // A CR must be followed by LF. A lone LF is rejected at 303.
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      records.push_back(record);
      record.assign(1, std::string());
      i += 2;
    } else if (text[i] == '"' || text[i] == '\n') {
      return false;
    } else {
      record.back() += text[i++];
    }
  }
  // The text must end right after a CRLF, so the pending record is still the single empty field it
  // was reset to.
  return record.size() == 1 && record[0].empty();
}

TEST_F(HistoryListingCommand, CsvHasOneRecordPerResultAndQuotesWhatNeedsIt) {
  // The quote and the comma in the drive, and the CRLF in the firmware, all have to be quoted.
  // Unquoted, ParseCsv would either reject them or split the record.
  const std::string drive = "Odd \"quoted\", drive";
  const std::string firmware = "line\r\nbreak";
  {
    SQLite::Database db(DatabasePath(), SQLite::OPEN_READWRITE);
    // The TS in 2030 is after every seeded run (the last is 2399 hours into 2024), so --since
    // 2030-01-01 picks this run alone.
    SQLite::Statement run(db, "INSERT INTO MyBenchmarks (TS, DRIVE, FW, VOLUME, Completed) "
                              "VALUES ('2030-01-01 00:00:00.000', ?, ?, '/mnt/odd', 1)");
    run.bind(1, drive);
    run.bind(2, firmware);
    run.exec();
    // last_insert_rowid() ties the result to the run inserted just before it. The description's
    // comma needs quoting too.
    db.exec("INSERT INTO MyBenchmarksData (FK_UID, Description, Seq_Random, ReadWriteMix, BlockSize, QD, MBs) "
            "VALUES (last_insert_rowid(), 'Full, 4MB Seq read', 'Seq', 'Read', 4194304, 1, 1234.5)");
  }
  const CommandOutcome out = History("--since 2030-01-01 --csv");
  ASSERT_EQ(out.exit_code, 0) << out.output;
  std::vector<std::vector<std::string>> records;
  ASSERT_TRUE(ParseCsv(out.output, records)) << out.output;
  ASSERT_EQ(records.size(), 2u) << out.output;
  const std::vector<std::string>& header = records[0];
  // Columns are looked up by header name, so the test does not depend on column order.
  const auto field = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return records[1].at(at - header.begin());
  };
  ASSERT_EQ(records[1].size(), header.size());
  EXPECT_EQ(field("DRIVE"), drive);
  EXPECT_EQ(field("FW"), firmware);
  EXPECT_EQ(field("VOLUME"), "/mnt/odd");
  EXPECT_EQ(field("Description"), "Full, 4MB Seq read");
  EXPECT_EQ(field("MBs"), "1234.5");
  // No RunIdentity row was inserted for this run, and drive_name still carries the DRIVE text.
  EXPECT_EQ(field("drive_name"), drive);

  const CommandOutcome loop = History("--drive /dev/loop0 --csv");
  ASSERT_EQ(loop.exit_code, 0);
  records.clear();
  ASSERT_TRUE(ParseCsv(loop.output, records));
  // Drive 3 has 600 runs. The 120 with i ≡ 15 (mod 20) have no identity, which leaves 480 runs. At
  // two results each, plus the header, that is 961 records.
  EXPECT_EQ(records.size(), 1 + 2 * Expected(3, 0, 0, true).size()) << "a header and a record per result";
  for (const auto& record : records) ASSERT_EQ(record.size(), records[0].size());
}

// The exit status of the listing when its reader takes one line and leaves.
int ExitAfterOneLineRead(const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child writes its stdout into the pipe. Closing both original ends leaves stdout as the
    // child's only write end.
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, so arguments[0] must be a path to the program.
    execv(argv[0], argv.data());
    // _exit leaves the child without running the test process's exit handlers if the exec fails.
    _exit(127);
  }
  // The parent drops its write end so that read sees end of file once the child is gone.
  close(fds[1]);
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
  }
  // Closing the read end makes the child's further writes hit a closed pipe. The exit status then
  // shows how the CLI handles that.
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal such as SIGPIPE gives -1, so only a normal exit with status 1
  // passes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HistoryListingCommand, AReaderThatLeavesEarlyEndsTheListingWithExit1) {
  for (const char* format : {"", "--json", "--csv"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> arguments = {ZV_CLI_PATH, "--quiet", "--data-dir", data.path(), "history"};
    // An empty format means the plain text listing, with no flag added.
    if (*format) arguments.emplace_back(format);
    EXPECT_EQ(ExitAfterOneLineRead(arguments), 1);
  }
}

TEST_F(HistoryListingCommand, ARunThatDidNotFinishShowsNoFigureItsPartsNeverMade) {
  {
    SQLite::Database db(DatabasePath(), SQLite::OPEN_READWRITE);
    // Stored before runs kept their identity: its stopped run still summed
    // what it had into all three scores.
    db.exec("INSERT INTO MyBenchmarks (TS, DRIVE, VOLUME, READ_PTS, WRITE_PTS, TOTAL_PTS, Completed) "
            "VALUES ('2031-01-01 00:00:00.000', 'Old drive', '/old', 5779.03, 0, 5779.03, 0)");
    // A stopped run with identity stores the read score it completed only.
    db.exec("INSERT INTO MyBenchmarks (TS, DRIVE, VOLUME, READ_PTS, Completed) "
            "VALUES ('2031-01-02 00:00:00.000', 'New drive', '/new', 4321.5, 0);"
            "INSERT INTO RunIdentity (FK_UID, DRIVE_NAME) VALUES (last_insert_rowid(), 'New drive')");
  }
  // Both runs are in 2031, after every other stored run, so the listing holds just these two.
  const CommandOutcome text = History("--since 2031-01-01");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  EXPECT_NE(text.output.find("Old drive  (/old)  0GB, compression 0  Read - Write - Total -  (incomplete)"),
            std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("Read 4,321.50 Write - Total -  (incomplete)"), std::string::npos) << text.output;
  // The old run's stored scores must not appear anywhere in the text.
  EXPECT_EQ(text.output.find("5,779.03"), std::string::npos) << text.output;

  // Oldest first: runs[0] is the run without identity, and runs[1] is the one with identity.
  const nlohmann::json runs = nlohmann::json::parse(History("--since 2031-01-01 --json").output)["runs"];
  ASSERT_EQ(runs.size(), 2u);
  for (const char* score : {"READ_PTS", "WRITE_PTS", "TOTAL_PTS"}) EXPECT_TRUE(runs[0][score].is_null()) << score;
  EXPECT_EQ(runs[1]["READ_PTS"], 4321.5);
  EXPECT_TRUE(runs[1]["TOTAL_PTS"].is_null());
}

TEST_F(HistoryListingCommand, OptionsThatCannotBeUsedAreUsageErrors) {
  // Month 13, a word instead of a date, a limit of zero or below, and both output formats at once
  // must each end with the usage status 2.
  for (const char* arguments : {"--since 2024-13-01", "--since yesterday", "--limit 0", "--limit -3", "--csv --json"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(History(arguments).exit_code, 2);
  }
}

}  // namespace
}  // namespace zv
