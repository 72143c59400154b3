// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/run_identity_statements.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

#include "store/database.h"
#include "store/history_statements.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

// Each test gets its own temporary folder and store. Start may be called again during a test to
// close and reopen the same folder, which is how a test makes the schema step run against an
// existing file.
class RunIdentityTest : public ::testing::Test {
 protected:
  RunIdentityTest() { Start(); }
  void Start() {
    // The old connection is released before the reopen, so two handles never hold the same file at
    // once.
    database.reset();
    database = Database::Open(host, dir.path());
    // A throw from the constructor makes gtest fail the test instead of running it with a null
    // database.
    if (!database || !database->CreateDataFiles(host)) throw std::runtime_error("no database");
  }
  SQLite::Database& sql() { return database->Sql(); }
  testing::TempDir dir{"zv-identity"};
  testing::RecordingHost host;
  std::unique_ptr<Database> database;
};

// Sets every identity field except ENDED_UTC and KIND. The mount point carries a quote, so a round
// trip also shows that text is bound.
RunIdentityRow SampleIdentity() {
  RunIdentityRow identity;
  identity.PROGRAM_VERSION = "1.1.0";
  identity.ENGINE = "threads";
  identity.ENGINE_VERSION = 2;
  identity.HOST = "bench-host";
  identity.KERNEL = "6.1.0-18-amd64";
  identity.STARTED_UTC = "2026-12-17T17:35:41Z";
  identity.DRIVE_NAME = "Samsung SSD 860 EVO 500GB";
  identity.MODEL = "Samsung SSD 860 EVO 500GB";
  identity.FIRMWARE = "RVT04B6Q";
  identity.SERIAL = "S3Z1NB0K123456X";
  identity.BLOCK_DEVICE = "/dev/sda1";
  identity.MOUNT_POINT = "/mnt/o'brien";
  identity.FS_TYPE = "ext4";
  identity.CAPACITY_BYTES = 500107862016;
  identity.TEST_SIZE_GB = 1;
  identity.COMPRESSION = 5;
  identity.SETTINGS = R"({"def_bench_RR_ms":12500,"Enable_Write_Through":false})";
  return identity;
}

TEST_F(RunIdentityTest, IdentityIsStoredBesideItsRunAndClosedWithItsEnd) {
  const int64_t uid = InsertBenchmark(sql(), BenchmarkRow{});
  RunIdentityRow identity = SampleIdentity();
  InsertRunIdentity(sql(), uid, identity);
  // The comparison holds because ENDED_UTC stays unset until CloseRunIdentity. Once the run is
  // closed, the expected row gains that same end time.
  EXPECT_EQ(FindRunIdentity(sql(), uid), identity) << "a run that never closed has no end";

  CloseRunIdentity(sql(), uid, "2026-12-17T17:36:02Z");
  identity.ENDED_UTC = "2026-12-17T17:36:02Z";
  EXPECT_EQ(FindRunIdentity(sql(), uid), identity);
  // uid + 1 has no run at all. It stands for a run that has no identity row.
  EXPECT_FALSE(FindRunIdentity(sql(), uid + 1).has_value()) << "a run stored before identities has none";
  // The sample never sets KIND, yet the stored row reads "benchmark", so the insert or the
  // column's default supplies it.
  EXPECT_EQ(sql().execAndGet("SELECT KIND FROM RunIdentity").getString(), "benchmark");
}

TEST_F(RunIdentityTest, ExtrasKeepTheTestIdAndLeaveMissingPercentilesNull) {
  const int64_t uid = InsertBenchmark(sql(), BenchmarkRow{});
  HistoryRecorder recording(&sql(), uid);
  // Each Append returns the new result's id. The two ids must differ so the extras land on
  // separate rows.
  const int64_t threaded = recording.Append({"Full, 4KB random QD4", "Random", "Read", 4096, 4, 0, 0, 0, 0, 0.01, 3.5});
  const int64_t sequential = recording.Append({"Full, 4MB Seq read", "Seq", "Read", 4194304, 1, 0, 0, 0, 0, std::nullopt, std::nullopt});
  ASSERT_NE(threaded, sequential);
  // The threaded result gets a test id and five percentiles. The sequential one gets only its test
  // id, so each of its percentiles must read back as an empty optional; the check below covers
  // p50.
  const ResultExtraRow percentiles{"4k-qd4", 0.05, 0.08, 0.2, 1.5, 4.25};
  InsertResultExtra(sql(), threaded, uid, percentiles);
  InsertResultExtra(sql(), sequential, uid, {"seq-read"});

  EXPECT_EQ(FindResultExtra(sql(), threaded), percentiles);
  const std::optional<ResultExtraRow> plain = FindResultExtra(sql(), sequential);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->TEST_ID, "seq-read");
  EXPECT_FALSE(plain->RespTime_p50_ms.has_value());
  // Each extra also carries the run's uid, so extras can be counted per run without joining
  // through the results. The next check shows that this per-run column has its own index.
  EXPECT_EQ(sql().execAndGet("SELECT COUNT(*) FROM MyBenchmarksDataExtra WHERE FK_UID = " + std::to_string(uid)).getInt64(), 2);
  // A listing of years of runs joins on it.
  EXPECT_EQ(sql().execAndGet("SELECT COUNT(*) FROM pragma_index_list('MyBenchmarksDataExtra') "
                             "WHERE name = 'MyBenchmarksDataExtra_FK_UID'").getInt64(), 1);
}

TEST_F(RunIdentityTest, AStoreMadeBeforeTheTablesGetsThemAndKeepsItsRuns) {
  const int64_t uid = InsertBenchmark(sql(), BenchmarkRow{});
  // Dropping both tables and reopening stands for a store from before they existed. The reopen
  // must recreate them empty and keep the MyBenchmarks row, and an identity can then be added for
  // the old run.
  sql().exec("DROP TABLE RunIdentity; DROP TABLE MyBenchmarksDataExtra");
  Start();
  EXPECT_FALSE(FindRunIdentity(sql(), uid).has_value());
  InsertRunIdentity(sql(), uid, SampleIdentity());
  EXPECT_TRUE(FindRunIdentity(sql(), uid).has_value());
  EXPECT_EQ(sql().execAndGet("SELECT COUNT(*) FROM MyBenchmarks").getInt64(), 1);
}

TEST_F(RunIdentityTest, AScoreWhosePartsDidNotAllRunIsStoredAsNull) {
  const int64_t uid = InsertBenchmark(sql(), BenchmarkRow{});
  // Only the read score is given. With the write score absent, the total is stored as NULL as
  // well, not computed from a missing part.
  CloseBenchmark(sql(), uid, 5779.03, std::nullopt, std::nullopt, false);
  SQLite::Statement scores(sql(), "SELECT READ_PTS, WRITE_PTS, TOTAL_PTS FROM MyBenchmarks");
  ASSERT_TRUE(scores.executeStep());
  EXPECT_DOUBLE_EQ(scores.getColumn(0).getDouble(), 5779.03);
  EXPECT_TRUE(scores.getColumn(1).isNull());
  EXPECT_TRUE(scores.getColumn(2).isNull());
}

}  // namespace
}  // namespace zv::store
