// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/history_statements.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "store/database.h"
#include "support/history_store_seed.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

// Each test gets a fresh database in its own temporary folder, brought to the started shape by
// CreateDataFiles; the constructor throws if opening or creating fails, so no test body runs
// against a missing store.
class HistoryStatementsTest : public ::testing::Test {
 protected:
  HistoryStatementsTest() {
    database = Database::Open(host, dir.path());
    if (!database || !database->CreateDataFiles(host)) throw std::runtime_error("no database");
  }
  testing::TempDir dir{"zv-history"};
  testing::RecordingHost host;
  std::unique_ptr<Database> database;
};

TEST_F(HistoryStatementsTest, RunRoundTripsWithItsDetailsAndScores) {
  BenchmarkRow row;
  row.COMPRESSION = 5;
  row.TESTSIZE_GB = 1;
  row.DRIVE = "Drive";
  row.CAPACITY_GB = 244140;  // MiB of a 256,000,000,000-byte drive
  // Quotes, a double quote and a statement fragment in the notes must come back byte for byte, so
  // the text has to reach the table as a value, never as part of the SQL.
  row.NOTES = "Drives : \nNotes : O'Brien's \"fast\" drive'); DROP TABLE MyBenchmarks; --";
  const int64_t uid = InsertBenchmark(database->Sql(), row);

  // The last two values are the minimum and maximum response times; the second row leaves both
  // empty to show that absent latencies stay absent rather than turning into zero.
  BenchmarkDetailRow with_latency{"Full, 4KB random QD4", "Random", "Read", 4096, 4, 0.1, 100, 2500, 9.8, 0.01, 3.5};
  BenchmarkDetailRow without{"Full, 4MB Seq read", "Seq", "Read", 4194304, 1, 2.5, 2048, 400, 1600,
                             std::nullopt, std::nullopt};
  const int64_t closed_uid = uid;
  // The recorder is bound to the run's UID, and each Append stores one detail row under that run.
  HistoryRecorder open_row(&database->Sql(), closed_uid);
  open_row.Append(with_latency);
  open_row.Append(without);
  const int64_t none = -1;
  // A recorder bound to UID -1 has no open run, so this Append stores nothing; the two-detail
  // check below proves it.
  HistoryRecorder({&database->Sql(), none}).Append(without);  // no open row: nothing stored
  // The third score is the one the listing shows as TOTAL_PTS, and the flag becomes Completed.
  CloseBenchmark(database->Sql(), uid, 1.5, 2.5, 4.0, true);

  const std::vector<StoredBenchmark> runs = ListBenchmarks(database->Sql());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].row.NOTES, row.NOTES);
  EXPECT_EQ(runs[0].row.CAPACITY_GB, 244140);
  // BENCHTYPE was never set on the row, yet it is stored as "NORMAL".
  EXPECT_EQ(runs[0].row.BENCHTYPE, "NORMAL");
  EXPECT_EQ(runs[0].TOTAL_PTS, 4.0);
  EXPECT_TRUE(runs[0].Completed);
  ASSERT_EQ(runs[0].details.size(), 2u);
  EXPECT_EQ(runs[0].details[0].RespTime_Max_ms, 3.5);
  EXPECT_FALSE(runs[0].details[1].RespTime_Min_ms.has_value());
}

// Limits count characters, not bytes: FW keeps "Firmware-" (9) plus "Ünïcødé" (7) plus "-123" (4)
// for 20 characters. Each of Ü, ï, ø and é takes two bytes, so a cut at 20 bytes would end sooner
// and could split one of them.
TEST_F(HistoryStatementsTest, TextsAreCutToTheirColumnsWithoutSplittingACharacter) {
  BenchmarkRow row;
  row.CPU = "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz";       // 40 characters into 30
  row.FW = "Firmware-Ünïcødé-1234567890";                      // 27 characters into 20
  row.VOLUME = "/media/someone/A volume with a long label";   // 41 characters into 30
  InsertBenchmark(database->Sql(), row);
  const StoredBenchmark stored = ListBenchmarks(database->Sql()).at(0);
  EXPECT_EQ(stored.row.CPU, "Intel(R) Core(TM) i7-8700K CPU");
  EXPECT_EQ(stored.row.FW, "Firmware-Ünïcødé-123");
  SQLite::Statement volume(database->Sql(), "SELECT VOLUME FROM MyBenchmarks");
  ASSERT_TRUE(volume.executeStep());
  EXPECT_EQ(volume.getColumn(0).getString(), "/media/someone/A volume with a");
  // Without CloseBenchmark the run has no total and is not complete.
  EXPECT_FALSE(stored.TOTAL_PTS.has_value());  // still open
  EXPECT_FALSE(stored.Completed) << "a run counts as incomplete until it closes as complete";
}

// A database from before the completeness mark: its closed runs with a
// positive total count as complete, a run never closed (no total) or one
// that measured nothing (0) does not.
TEST(HistoryMigration, EarlierRunsAreCompleteWhenTheyHoldAPositiveTotal) {
  // Builds a MyBenchmarks table without the completeness column, holding three runs: one with a
  // positive total, one with NULL and one with 0.
  testing::TempDir dir{"zv-history-old"};
  testing::RecordingHost host;
  {
    SQLite::Database old(dir.File(kDatabaseFileName), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec("CREATE TABLE MyBenchmarks (UID INTEGER PRIMARY KEY AUTOINCREMENT, TS TEXT, COMPRESSION INTEGER, "
             "TESTSIZE_GB INTEGER, DRIVE TEXT, FW TEXT, MB TEXT, CPU TEXT, OC TEXT, DRIVER TEXT, CONTROLLER TEXT, "
             "BENCHTYPE TEXT, READ_PTS REAL, WRITE_PTS REAL, TOTAL_PTS REAL, GB_FREE_GB REAL, CAPACITY_GB REAL, "
             "VOLUME TEXT, NOTES TEXT);"
             "INSERT INTO MyBenchmarks (DRIVE, TOTAL_PTS) VALUES ('closed', 1234.5), ('killed', NULL), ('empty', 0)");
  }
  std::unique_ptr<Database> database = Database::Open(host, dir.path());
  ASSERT_TRUE(database && database->CreateDataFiles(host));
  std::vector<std::pair<std::string, bool>> marks;
  // Runs arrive in UID order, so the expected pairs follow the order of the INSERT.
  for (const StoredBenchmark& run : ListBenchmarks(database->Sql())) marks.emplace_back(run.row.DRIVE, run.Completed);
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"closed", true}, {"killed", false}, {"empty", false}}));
  // Calling CreateDataFiles again on the same open store must not recompute or reset the mark set
  // by the first call.
  ASSERT_TRUE(database->CreateDataFiles(host)) << "a second start leaves the mark alone";
  EXPECT_TRUE(ListBenchmarks(database->Sql()).at(0).Completed);
}

// A store of a few thousand runs on six drives, every fifth one stored
// before runs kept their identity (model and VOLUME only), so every drive
// has both. Run i is on drive i % 6 and stored i hours after 2024 began.
class HistoryListing : public HistoryStatementsTest {
 protected:
  // Read against the filter cases below, the fields hold a model, a mount point, a block device
  // and a drive name; the tmpfs drives have no model and no device.
  static constexpr testing::SeedDrive kDrives[] = {
      {"Samsung SSD 870 EVO 1TB", "/", "/dev/sda", "Samsung SSD 870 EVO 1TB"},
      {"", "/mnt/a", "", "tmpfs at /mnt/a"},
      {"", "/mnt/b", "", "tmpfs at /mnt/b"},
      {"", "/mnt/img", "/dev/loop0", "loop0 over /img/x.img"},
      {"", "/mnt/img2", "/dev/loop1", "loop1 over /img/y.img"},
      {"WDC WD40EFRX-68N32N0", "/srv", "/dev/sdb", "WDC WD40EFRX-68N32N0"},
  };
  static constexpr int kRuns = 3000;
  // Runs 0, 5, 10 and so on lack identity. Because 5 and 6 share no factor, each drive gets both
  // kinds: run 25, for example, is on drive 1 and has no identity.
  static bool HasIdentity(int i) { return i % 5 != 0; }

  // Seeding runs after the fixture constructor has created the tables, so every test in this
  // fixture starts with all kRuns runs stored.
  void SetUp() override { testing::SeedRuns(database->Sql(), kDrives, kRuns, HasIdentity); }

  // The runs a filter selects as (UID, rows read with it), in the order handed over.
  std::vector<int64_t> Uids(const HistoryFilter& filter) {
    std::vector<int64_t> uids;
    // Returning true asks for the next run. Every seeded run carries two detail rows, so a
    // different count means rows were mixed up between runs.
    ForEachBenchmark(database->Sql(), filter, [&](const StoredBenchmark& run) {
      EXPECT_EQ(run.details.size(), 2u) << "run " << run.UID;
      uids.push_back(run.UID);
      return true;
    });
    return uids;
  }
  // The UIDs (i + 1) of the runs on `drives` from run `first` on, the newest `limit`.
  static std::vector<int64_t> Expected(std::vector<int> drives, int first = 0, size_t limit = 0,
                                       bool identity_only = false) {
    std::vector<int64_t> uids;
    for (int i = first; i < kRuns; ++i)
      if (std::find(drives.begin(), drives.end(), i % 6) != drives.end() && (!identity_only || HasIdentity(i)))
        uids.push_back(i + 1);
    // Keeps the last `limit` UIDs, which are the newest, and leaves them in ascending stored
    // order.
    if (limit > 0 && uids.size() > limit) uids.erase(uids.begin(), uids.end() - limit);
    return uids;
  }
};

TEST_F(HistoryListing, FiltersSelectTheRightRunsInStoredOrder) {
  const auto filter = [](std::string drive, std::string since = "", int64_t limit = 0) {
    HistoryFilter f;
    f.drive = std::move(drive);
    f.since = std::move(since);
    f.limit = limit;
    return f;
  };
  struct Case {
    const char* name;
    HistoryFilter filter;
    std::vector<int64_t> expected;
  };
  const Case cases[] = {
      {"every run", filter(""), Expected({0, 1, 2, 3, 4, 5})},
      {"a model", filter("Samsung SSD 870 EVO 1TB"), Expected({0})},
      {"a mount point, also of runs without identity", filter("/mnt/a"), Expected({1})},
      {"a block device: runs that kept it", filter("/dev/loop0"), Expected({3}, 0, 0, true)},
      {"a drive name: runs that kept it", filter("loop1 over /img/y.img"), Expected({4}, 0, 0, true)},
      {"the block device of a drive with a model", filter("/dev/sdb"), Expected({5}, 0, 0, true)},
      {"no such drive", filter("/mnt"), {}},
      {"since a day", filter("", "2024-03-01"), Expected({0, 1, 2, 3, 4, 5}, 60 * 24)},
      {"the newest 30 of one drive", filter("/mnt/b", "", 30), Expected({2}, 0, 30)},
      {"a drive since a day, newest 5", filter("/", "2024-02-01", 5), Expected({0}, 31 * 24, 5)},
      {"a limit past the runs there are", filter("/mnt/a", "", 100000), Expected({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Uids(c.filter), c.expected);
  }
}

TEST_F(HistoryListing, EachRunComesWithItsOwnIdentityAndRowsAndTheListingStopsWhenAsked) {
  std::vector<StoredBenchmark> seen;
  ForEachBenchmark(database->Sql(), {}, [&](const StoredBenchmark& run) {
    seen.push_back(run);
    // The callback returns false once it holds six runs, and the listing stops there.
    return seen.size() < 6;
  });
  ASSERT_EQ(seen.size(), 6u);
  // Run 0 has no identity, so DriveName falls back to the model; run 1 has one and uses its drive
  // name.
  EXPECT_TRUE(seen[0].identity.empty());
  EXPECT_EQ(seen[0].DriveName(), "Samsung SSD 870 EVO 1TB");
  EXPECT_EQ(seen[1].DriveName(), "tmpfs at /mnt/a");
  EXPECT_EQ(ListBenchmarks(database->Sql())[25].DriveName(), "/mnt/a") << "a run without identity: its mount point";
  EXPECT_EQ(std::get<std::string>(seen[1].Identity("MOUNT_POINT")), "/mnt/a");
  EXPECT_EQ(std::get<int64_t>(seen[1].Identity("ENGINE_VERSION")), 2);
  // A key the identity lacks comes back as std::monostate rather than as an empty string or zero.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(seen[1].Identity("SERIAL")));
  ASSERT_EQ(seen[1].details.size(), 2u);
  EXPECT_EQ(seen[1].details[0].TEST_ID, "");
  EXPECT_EQ(seen[1].details[1].TEST_ID, "4k-qd4");
  EXPECT_EQ(seen[1].details[1].MBs, 41);
  EXPECT_EQ(seen[1].details[1].percentiles_ms[0], 0.25);
  // Percentiles are optional one by one, so a run may have some and not others.
  EXPECT_FALSE(seen[1].details[1].percentiles_ms[1].has_value());
  EXPECT_EQ(seen[1].details[1].percentiles_ms[4], 9.5);
  EXPECT_EQ(seen[4].details[1].TEST_ID, "4k-qd4");
  // Run 5 has no identity even though run 4 did, so nothing is carried over from one callback to
  // the next.
  EXPECT_TRUE(seen[5].identity.empty()) << "nothing left over from the run before";
  EXPECT_EQ(seen[5].details[1].TEST_ID, "");
  EXPECT_FALSE(seen[5].details[1].percentiles_ms[0].has_value());
}

// Stores made before the index on the results' run get it at their next
// start: every reader of a run's results depends on it.
TEST(HistoryMigration, AnEarlierStoreGetsTheIndexOnTheResultsRun) {
  testing::TempDir dir{"zv-history-index"};
  testing::RecordingHost host;
  {
    SQLite::Database old(dir.File(kDatabaseFileName), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // An older results table with no index on FK_UID and one row that must survive the start.
    old.exec("CREATE TABLE MyBenchmarksData (UID INTEGER PRIMARY KEY AUTOINCREMENT, FK_UID INTEGER, "
             "\"Description\" TEXT, Seq_Random TEXT, ReadWriteMix TEXT, \"BlockSize\" INTEGER, QD INTEGER, "
             "RespTime REAL, MB_read REAL, IOPS REAL, MBs REAL);"
             "INSERT INTO MyBenchmarksData (FK_UID, Description) VALUES (1, 'kept')");
  }
  std::unique_ptr<Database> database = Database::Open(host, dir.path());
  ASSERT_TRUE(database && database->CreateDataFiles(host));
  // Column 3 of EXPLAIN QUERY PLAN is SQLite's text describing the step, and it names the index
  // when the lookup uses one.
  SQLite::Statement plan(database->Sql(), "EXPLAIN QUERY PLAN SELECT Description FROM MyBenchmarksData WHERE FK_UID = 1");
  ASSERT_TRUE(plan.executeStep());
  EXPECT_NE(plan.getColumn(3).getString().find("USING INDEX MyBenchmarksData_FK_UID"), std::string::npos)
      << plan.getColumn(3).getString();
  EXPECT_EQ(database->Sql().execAndGet("SELECT Description FROM MyBenchmarksData").getString(), "kept");
}

}  // namespace
}  // namespace zv::store
