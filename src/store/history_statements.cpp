// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/history_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "core/column_text.h"
#include "store/column_values.h"

namespace zv::store {
// Reads the UID through the pointer at each call, so a run opened after the recorder was built is
// picked up. While no run is open, nothing is written and -1 comes back.
int64_t HistoryRecorder::Append(const BenchmarkDetailRow& row) const {
  return Recording() ? InsertBenchmarkDetail(*db_, *uid_, row) : -1;
}

// Completed is bound as the literal 0, so a run stays incomplete until CloseBenchmark marks it.
// The UID comes from the last insert on this connection, which is the row just added.
int64_t InsertBenchmark(SQLite::Database& db, const BenchmarkRow& row) {
  SQLite::Statement insert(db,
                           "INSERT INTO MyBenchmarks (COMPRESSION, TESTSIZE_GB, DRIVE, FW, MB, CPU, BENCHTYPE, "
                           "CAPACITY_GB, GB_FREE_GB, DRIVER, VOLUME, NOTES, Completed) VALUES (:COMPRESSION, :TESTSIZE_GB, "
                           ":DRIVE, :FW, :MB, :CPU, :BENCHTYPE, :CAPACITY_GB, :GB_FREE_GB, :DRIVER, :VOLUME, :NOTES, 0)");
  insert.bind(":COMPRESSION", row.COMPRESSION);
  insert.bind(":TESTSIZE_GB", row.TESTSIZE_GB);
  // Each text is cut by FitColumn to its column's width (DRIVE 50, FW 20, CPU 30 and so on). NOTES
  // is bound whole.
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

// The foreign key is not checked here. The two optional times go through the Bind helper rather
// than the wrapper's bind, since they are std::optional.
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

// Completed is stored as 1 or 0, and ReadRun treats only 1 as complete. A UID that matches no row
// updates nothing and raises no error.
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

// The order matters. ListingStatement selects RI.<column> in this order, and ReadRun reads the
// values by position after RI.FK_UID, so identity[i] belongs to columns[i]. There are 19 columns,
// built once on first use.
const std::vector<std::string>& RunIdentityColumns() {
  static const std::vector<std::string> columns = {
      "KIND",        "PROGRAM_VERSION", "ENGINE",     "ENGINE_VERSION", "HOST",           "KERNEL",       "STARTED_UTC",
      "ENDED_UTC",   "DRIVE_NAME",      "MODEL",      "FIRMWARE",       "SERIAL",         "BLOCK_DEVICE", "MOUNT_POINT",
      "FS_TYPE",     "CAPACITY_BYTES",  "TEST_SIZE_GB", "COMPRESSION",  "SETTINGS"};
  return columns;
}

// Uses a linear search over 19 names. An unknown column, or a run with an empty identity, gets the
// shared static monostate, so the reference returned is always valid.
const StoredValue& StoredBenchmark::Identity(const std::string& column) const {
  static const StoredValue none;
  const std::vector<std::string>& columns = RunIdentityColumns();
  const auto it = std::find(columns.begin(), columns.end(), column);
  if (identity.empty() || it == columns.end()) return none;
  return identity[it - columns.begin()];
}

// Uses DRIVE_NAME only if it is stored as non-empty text. For example, a run with no identity, an
// empty DRIVE and VOLUME "/mnt/a" yields "/mnt/a".
std::string StoredBenchmark::DriveName() const {
  if (const auto* name = std::get_if<std::string>(&Identity("DRIVE_NAME")); name && !name->empty()) return *name;
  return row.DRIVE.empty() ? row.VOLUME : row.DRIVE;
}

namespace {

// The runs a HistoryFilter selects. A drive is matched by each name it may
// go by; the newest `limit` runs start at the UID of the limit-th newest.
#define ZV_HISTORY_FILTER                                                                               \
  "(:DRIVE = '' OR :DRIVE IN (MB.DRIVE, MB.VOLUME, RI.DRIVE_NAME, RI.MODEL, RI.MOUNT_POINT, "          \
  "RI.BLOCK_DEVICE)) AND (:SINCE = '' OR MB.TS >= :SINCE)"

// The LEFT JOINs give one row per run and result, and a run with no results still gives one row
// with NULL D columns. Column layout: 0-17 hold the run, 18 holds RI.FK_UID, 19-37 hold the
// identity, and 38 onward hold the result. The limit subquery repeats the filter and takes the UID
// of the limit-th newest selected run. For example, selected UIDs 3, 5 and 9 with limit 2 give
// offset 1, so UID 5, and runs 5 and 9 are kept. With fewer runs than the limit, COALESCE gives 0
// and keeps them all. ORDER BY MB.UID keeps each run's rows adjacent.
std::string ListingStatement() {
  std::string identity;
  for (const std::string& column : RunIdentityColumns()) identity += ", RI." + column;
  std::string percentiles;
  for (const char* column : kPercentileColumns) percentiles += std::string(", X.") + column;
  return "SELECT MB.UID, MB.TS, MB.COMPRESSION, MB.TESTSIZE_GB, MB.DRIVE, MB.FW, MB.MB, MB.CPU, MB.BENCHTYPE, "
         "MB.CAPACITY_GB, MB.GB_FREE_GB, MB.DRIVER, MB.VOLUME, MB.NOTES, MB.READ_PTS, MB.WRITE_PTS, MB.TOTAL_PTS, "
         "MB.Completed, RI.FK_UID" + identity +
         ", D.UID, D.Description, D.Seq_Random, D.ReadWriteMix, D.BlockSize, D.QD, D.RespTime, D.MB_read, D.IOPS, "
         "D.MBs, D.RespTime_Min_ms, D.RespTime_Max_ms, X.TEST_ID" + percentiles +
         " FROM MyBenchmarks MB LEFT JOIN RunIdentity RI ON RI.FK_UID = MB.UID "
         "LEFT JOIN MyBenchmarksData D ON D.FK_UID = MB.UID "
         "LEFT JOIN MyBenchmarksDataExtra X ON X.FK_DATA_UID = D.UID "
         "WHERE " ZV_HISTORY_FILTER " AND (:LIMIT <= 0 OR MB.UID >= COALESCE((SELECT MB.UID FROM MyBenchmarks MB "
         "LEFT JOIN RunIdentity RI ON RI.FK_UID = MB.UID WHERE " ZV_HISTORY_FILTER
         " ORDER BY MB.UID DESC LIMIT 1 OFFSET :LIMIT - 1), 0)) "
         "ORDER BY MB.UID, D.UID";
}

#undef ZV_HISTORY_FILTER

// Checks the storage class in turn, so an integer column stays int64_t and a real stays double.
// Anything else is read as text.
StoredValue ReadValue(const SQLite::Column& column) {
  if (column.isInteger()) return column.getInt64();
  if (column.isFloat()) return column.getDouble();
  if (column.isNull()) return std::monostate{};
  return column.getString();
}

// The count of run columns (0-17). Column 18 is RI.FK_UID, which is NULL when the run has no
// RunIdentity row.
constexpr int kRunColumns = 18;

// Clears identity and details because ForEachBenchmark reuses one object for every run. A NULL
// FK_UID leaves identity empty, which Identity() treats as having no values.
void ReadRun(SQLite::Statement& select, StoredBenchmark& run) {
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
  row.VOLUME = select.getColumn(12).getString();
  row.NOTES = select.getColumn(13).getString();
  run.READ_PTS = OptionalReal(select.getColumn(14));
  run.WRITE_PTS = OptionalReal(select.getColumn(15));
  run.TOTAL_PTS = OptionalReal(select.getColumn(16));
  run.Completed = select.getColumn(17).getInt64() == 1;
  run.identity.clear();
  run.details.clear();
  if (select.getColumn(kRunColumns).isNull()) return;
  for (size_t i = 0; i < RunIdentityColumns().size(); ++i)
    run.identity.push_back(ReadValue(select.getColumn(kRunColumns + 1 + static_cast<int>(i))));
}

// `first` is the column of D.UID (38). TEST_ID is at first + 12, and the five percentiles follow
// it in kPercentileColumns order.
void ReadDetail(SQLite::Statement& select, int first, StoredBenchmarkDetail& d) {
  d.UID = select.getColumn(first).getInt64();
  d.Description = select.getColumn(first + 1).getString();
  d.Seq_Random = select.getColumn(first + 2).getString();
  d.ReadWriteMix = select.getColumn(first + 3).getString();
  d.BlockSize = select.getColumn(first + 4).getInt64();
  d.QD = select.getColumn(first + 5).getInt64();
  d.RespTime = select.getColumn(first + 6).getDouble();
  d.MB_read = select.getColumn(first + 7).getDouble();
  d.IOPS = select.getColumn(first + 8).getDouble();
  d.MBs = select.getColumn(first + 9).getDouble();
  d.RespTime_Min_ms = OptionalReal(select.getColumn(first + 10));
  d.RespTime_Max_ms = OptionalReal(select.getColumn(first + 11));
  d.TEST_ID = select.getColumn(first + 12).getString();
  for (size_t i = 0; i < d.percentiles_ms.size(); ++i)
    d.percentiles_ms[i] = OptionalReal(select.getColumn(first + 13 + static_cast<int>(i)));
}

}  // namespace

// Rows arrive grouped by UID, so a change of UID ends a run, which is handed to `each` before the
// next run's columns overwrite the same object. When `each` returns false, the function returns at
// once. The last run is handed over after the loop, and its return value is ignored.
void ForEachBenchmark(SQLite::Database& db, const HistoryFilter& filter,
                      const std::function<bool(const StoredBenchmark&)>& each) {
  SQLite::Statement select(db, ListingStatement());
  select.bind(":DRIVE", filter.drive);
  select.bind(":SINCE", filter.since);
  // With the default filter (empty drive, empty since, limit 0), every clause of the WHERE is
  // true, so all runs are listed.
  select.bind(":LIMIT", filter.limit);
  const int first_detail = kRunColumns + 1 + static_cast<int>(RunIdentityColumns().size());
  StoredBenchmark run;
  bool reading = false;
  while (select.executeStep()) {
    const int64_t uid = select.getColumn(0).getInt64();
    if (!reading || uid != run.UID) {
      if (reading && !each(run)) return;
      ReadRun(select, run);
      reading = true;
    }
    // A run without results has only the one row with a NULL D.UID, so its details stay empty.
    if (!select.getColumn(first_detail).isNull()) ReadDetail(select, first_detail, run.details.emplace_back());
  }
  if (reading) each(run);
}

// Copies each run, because the object handed over is overwritten by the next one.
std::vector<StoredBenchmark> ListBenchmarks(SQLite::Database& db) {
  std::vector<StoredBenchmark> runs;
  ForEachBenchmark(db, {}, [&runs](const StoredBenchmark& run) {
    runs.push_back(run);
    return true;
  });
  return runs;
}

}  // namespace zv::store
