#include "store/history_statements.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <utility>
#include <vector>

#include "store/database.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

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
  row.NOTES = "Drives : \nNotes : O'Brien's \"fast\" drive'); DROP TABLE MyBenchmarks; --";
  const int64_t uid = InsertBenchmark(database->Sql(), row);

  BenchmarkDetailRow with_latency{"Full, 4KB random QD4", "Random", "Read", 4096, 4, 0.1, 100, 2500, 9.8, 0.01, 3.5};
  BenchmarkDetailRow without{"Full, 4MB Seq read", "Seq", "Read", 4194304, 1, 2.5, 2048, 400, 1600,
                             std::nullopt, std::nullopt};
  const int64_t closed_uid = uid;
  HistoryRecorder open_row(&database->Sql(), closed_uid);
  open_row.Append(with_latency);
  open_row.Append(without);
  const int64_t none = -1;
  HistoryRecorder({&database->Sql(), none}).Append(without);  // no open row: nothing stored
  CloseBenchmark(database->Sql(), uid, 1.5, 2.5, 4.0, true);

  const std::vector<StoredBenchmark> runs = ListBenchmarks(database->Sql());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].row.NOTES, row.NOTES);
  EXPECT_EQ(runs[0].row.CAPACITY_GB, 244140);
  EXPECT_EQ(runs[0].row.BENCHTYPE, "NORMAL");
  EXPECT_EQ(runs[0].TOTAL_PTS, 4.0);
  EXPECT_TRUE(runs[0].Completed);
  ASSERT_EQ(runs[0].details.size(), 2u);
  EXPECT_EQ(runs[0].details[0].RespTime_Max_ms, 3.5);
  EXPECT_FALSE(runs[0].details[1].RespTime_Min_ms.has_value());
}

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
  EXPECT_FALSE(stored.TOTAL_PTS.has_value());  // still open
  EXPECT_FALSE(stored.Completed) << "a run counts as incomplete until it closes as complete";
}

// A database from before the completeness mark: its closed runs with a
// positive total count as complete, a run never closed (no total) or one
// that measured nothing (0) does not.
TEST(HistoryMigration, EarlierRunsAreCompleteWhenTheyHoldAPositiveTotal) {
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
  for (const StoredBenchmark& run : ListBenchmarks(database->Sql())) marks.emplace_back(run.row.DRIVE, run.Completed);
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"closed", true}, {"killed", false}, {"empty", false}}));
  ASSERT_TRUE(database->CreateDataFiles(host)) << "a second start leaves the mark alone";
  EXPECT_TRUE(ListBenchmarks(database->Sql()).at(0).Completed);
}

}  // namespace
}  // namespace zv::store
