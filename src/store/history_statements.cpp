#include "store/history_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "core/column_text.h"
#include "store/column_values.h"

namespace zv::store {
int64_t HistoryRecorder::Append(const BenchmarkDetailRow& row) const {
  return Recording() ? InsertBenchmarkDetail(*db_, *uid_, row) : -1;
}

int64_t InsertBenchmark(SQLite::Database& db, const BenchmarkRow& row) {
  SQLite::Statement insert(db,
                           "INSERT INTO MyBenchmarks (COMPRESSION, TESTSIZE_GB, DRIVE, FW, MB, CPU, BENCHTYPE, "
                           "CAPACITY_GB, GB_FREE_GB, DRIVER, VOLUME, NOTES, Completed) VALUES (:COMPRESSION, :TESTSIZE_GB, "
                           ":DRIVE, :FW, :MB, :CPU, :BENCHTYPE, :CAPACITY_GB, :GB_FREE_GB, :DRIVER, :VOLUME, :NOTES, 0)");
  insert.bind(":COMPRESSION", row.COMPRESSION);
  insert.bind(":TESTSIZE_GB", row.TESTSIZE_GB);
  insert.bind(":DRIVE", FitColumn(row.DRIVE, 50));
  insert.bind(":FW", FitColumn(row.FW, 20));
  insert.bind(":MB", FitColumn(row.MB, 50));
  insert.bind(":CPU", FitColumn(row.CPU, 30));
  insert.bind(":BENCHTYPE", FitColumn(row.BENCHTYPE, 10));
  insert.bind(":CAPACITY_GB", row.CAPACITY_GB);
  insert.bind(":GB_FREE_GB", row.GB_FREE_GB);
  insert.bind(":DRIVER", FitColumn(row.DRIVER, 50));
  insert.bind(":VOLUME", FitColumn(row.VOLUME, 30));
  insert.bind(":NOTES", row.NOTES);
  insert.exec();
  return db.getLastInsertRowid();
}

int64_t InsertBenchmarkDetail(SQLite::Database& db, int64_t fk_uid, const BenchmarkDetailRow& detail) {
  SQLite::Statement insert(db,
                           "INSERT INTO MyBenchmarksData (FK_UID, Description, Seq_Random, ReadWriteMix, BlockSize, QD, "
                           "RespTime, MB_read, IOPS, MBs, RespTime_Min_ms, RespTime_Max_ms) VALUES (:FK_UID, "
                           ":Description, :Seq_Random, :ReadWriteMix, :BlockSize, :QD, :RespTime, :MB_read, :IOPS, "
                           ":MBs, :RespTime_Min_ms, :RespTime_Max_ms)");
  insert.bind(":FK_UID", fk_uid);
  insert.bind(":Description", FitColumn(detail.Description, 30));
  insert.bind(":Seq_Random", FitColumn(detail.Seq_Random, 10));
  insert.bind(":ReadWriteMix", FitColumn(detail.ReadWriteMix, 10));
  insert.bind(":BlockSize", detail.BlockSize);
  insert.bind(":QD", detail.QD);
  insert.bind(":RespTime", detail.RespTime);
  insert.bind(":MB_read", detail.MB_read);
  insert.bind(":IOPS", detail.IOPS);
  insert.bind(":MBs", detail.MBs);
  Bind(insert, ":RespTime_Min_ms", detail.RespTime_Min_ms);
  Bind(insert, ":RespTime_Max_ms", detail.RespTime_Max_ms);
  insert.exec();
  return db.getLastInsertRowid();
}

void CloseBenchmark(SQLite::Database& db, int64_t uid, std::optional<double> read_pts,
                    std::optional<double> write_pts, std::optional<double> total_pts, bool completed) {
  SQLite::Statement update(db,
                           "UPDATE MyBenchmarks SET READ_PTS = :READ_PTS, WRITE_PTS = :WRITE_PTS, "
                           "TOTAL_PTS = :TOTAL_PTS, Completed = :Completed WHERE UID = :UID");
  Bind(update, ":READ_PTS", read_pts);
  Bind(update, ":WRITE_PTS", write_pts);
  Bind(update, ":TOTAL_PTS", total_pts);
  update.bind(":Completed", completed ? 1 : 0);
  update.bind(":UID", uid);
  update.exec();
}

std::vector<StoredBenchmark> ListBenchmarks(SQLite::Database& db) {
  std::vector<StoredBenchmark> runs;
  SQLite::Statement select(db,
                           "SELECT UID, TS, COMPRESSION, TESTSIZE_GB, DRIVE, FW, MB, CPU, BENCHTYPE, CAPACITY_GB, "
                           "GB_FREE_GB, DRIVER, NOTES, READ_PTS, WRITE_PTS, TOTAL_PTS, Completed FROM MyBenchmarks "
                           "ORDER BY UID");
  while (select.executeStep()) {
    StoredBenchmark run;
    run.UID = select.getColumn(0).getInt64();
    run.TS = select.getColumn(1).getString();
    BenchmarkRow& row = run.row;
    row.COMPRESSION = select.getColumn(2).getInt64();
    row.TESTSIZE_GB = select.getColumn(3).getInt64();
    row.DRIVE = select.getColumn(4).getString();
    row.FW = select.getColumn(5).getString();
    row.MB = select.getColumn(6).getString();
    row.CPU = select.getColumn(7).getString();
    row.BENCHTYPE = select.getColumn(8).getString();
    row.CAPACITY_GB = select.getColumn(9).getDouble();
    row.GB_FREE_GB = select.getColumn(10).getDouble();
    row.DRIVER = select.getColumn(11).getString();
    row.NOTES = select.getColumn(12).getString();
    run.READ_PTS = OptionalReal(select.getColumn(13));
    run.WRITE_PTS = OptionalReal(select.getColumn(14));
    run.TOTAL_PTS = OptionalReal(select.getColumn(15));
    run.Completed = select.getColumn(16).getInt64() == 1;
    runs.push_back(std::move(run));
  }

  SQLite::Statement details(db,
                            "SELECT FK_UID, Description, Seq_Random, ReadWriteMix, BlockSize, QD, RespTime, MB_read, "
                            "IOPS, MBs, RespTime_Min_ms, RespTime_Max_ms FROM MyBenchmarksData ORDER BY UID");
  while (details.executeStep()) {
    const int64_t fk = details.getColumn(0).getInt64();
    auto owner = std::find_if(runs.begin(), runs.end(), [fk](const StoredBenchmark& r) { return r.UID == fk; });
    if (owner == runs.end()) continue;
    BenchmarkDetailRow d;
    d.Description = details.getColumn(1).getString();
    d.Seq_Random = details.getColumn(2).getString();
    d.ReadWriteMix = details.getColumn(3).getString();
    d.BlockSize = details.getColumn(4).getInt64();
    d.QD = details.getColumn(5).getInt64();
    d.RespTime = details.getColumn(6).getDouble();
    d.MB_read = details.getColumn(7).getDouble();
    d.IOPS = details.getColumn(8).getDouble();
    d.MBs = details.getColumn(9).getDouble();
    d.RespTime_Min_ms = OptionalReal(details.getColumn(10));
    d.RespTime_Max_ms = OptionalReal(details.getColumn(11));
    owner->details.push_back(std::move(d));
  }
  return runs;
}

}  // namespace zv::store
