#include "store/chart_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/column_values.h"

namespace zv::store {
namespace {

// Ties on a day keep the order the runs were made in, so "the first ten"
// is the same set every time the window opens.
constexpr const char* kPointsStatement =
    "SELECT date(MB.TS) AS RDATE, MB.COMPRESSION, MB.TESTSIZE_GB, MB.DRIVE, MB.BENCHTYPE, "
    "MB.READ_PTS, MB.WRITE_PTS, MB.TOTAL_PTS\n"
    "FROM MyBenchmarks MB\n"
    "WHERE DRIVE = :DRIVE AND MB.Completed = 1\n"
    "ORDER BY RDATE, MB.UID\n"
    "LIMIT 10";

constexpr const char* kPerformanceStatement =
    "SELECT RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE, SUM(READ_PTS)/SUM(X) AS READ_PTS, "
    "SUM(WRITE_PTS)/SUM(X) AS WRITE_PTS, SUM(TOTAL_PTS)/SUM(X) AS TOTAL_PTS,\n"
    "  SUM(SEQREADMBS)/SUM(X) AS SEQREADMBS, SUM(SEQWRITEMBS)/SUM(X) AS SEQWRITEMBS, "
    "SUM(RR4KQD1)/SUM(X) AS RR4KQD1, SUM(RR4KQD4)/SUM(X) AS RR4KQD4, SUM(RR4KQD16)/SUM(X) AS RR4KQD16, SUM(X)\n"
    "FROM (\n"
    "SELECT date(MB.TS) AS RDATE,\n"
    "MB.COMPRESSION, MB.TESTSIZE_GB, MB.DRIVE, MB.BENCHTYPE, MB.READ_PTS, MB.WRITE_PTS, MB.TOTAL_PTS,\n"
    "(SELECT SUM(MBS) FROM MyBenchmarksData WHERE FK_UID = MB.UID AND Seq_Random = 'Seq' AND "
    "ReadWriteMix = 'Read') AS SeqReadMBS,\n"
    "(SELECT SUM(MBS)/COUNT(*) FROM MyBenchmarksData WHERE FK_UID = MB.UID AND Seq_Random = 'Seq' AND "
    "ReadWriteMix = 'Write' LIMIT 1) AS SeqWriteMBS,\n"
    "(SELECT SUM(MBS)/COUNT(*) FROM MyBenchmarksData WHERE FK_UID = MB.UID AND Seq_Random = 'Random' AND "
    "ReadWriteMix = 'Read' AND QD = 1 AND BlockSize = 4096 LIMIT 1) AS RR4KQD1,\n"
    "(SELECT SUM(MBS)/COUNT(*) FROM MyBenchmarksData WHERE FK_UID = MB.UID AND Seq_Random = 'Random' AND "
    "ReadWriteMix = 'Read' AND QD = 4 AND BlockSize = 4096 LIMIT 1) AS RR4KQD4,\n"
    "(SELECT SUM(MBS)/COUNT(*) FROM MyBenchmarksData WHERE FK_UID = MB.UID AND Seq_Random = 'Random' AND "
    "ReadWriteMix = 'Read' AND QD = 16 AND BlockSize = 4096 LIMIT 1) AS RR4KQD16\n"
    ",1 AS X\n"
    "FROM MyBenchmarks MB\n"
    "WHERE DRIVE = :DRIVE AND MB.Completed = 1\n"
    "ORDER BY RDATE, MB.UID\n"
    "LIMIT 30\n"
    ") AS R\n"
    "GROUP BY RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE\n"
    "ORDER BY RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE";

// substr() stands for a cast to a three-character text, which SQLite would
// not shorten.
constexpr const char* kRadarStatement =
    "SELECT substr(Seq_Random, 1, 3) || ' ' || ReadWriteMix || ' ' || CAST((BlockSize / 1024) AS TEXT) || 'KB' "
    "|| ' QD' || CAST(QD AS TEXT) AS LEGEND, MBs\n"
    "FROM MyBenchmarksData\n"
    "WHERE FK_UID = (SELECT MAX(UID) FROM MyBenchmarks WHERE Completed = 1) AND ReadWriteMix = :MIX\n"
    "ORDER BY UID";

}  // namespace

std::vector<std::string> ChartDrives(SQLite::Database& db) {
  std::vector<std::string> drives;
  SQLite::Statement select(db, "SELECT DISTINCT DRIVE FROM MyBenchmarks WHERE Completed = 1 ORDER BY DRIVE");
  while (select.executeStep()) drives.push_back(select.getColumn(0).getString());
  return drives;
}

namespace {

// The day, the run's keys and its scores: the first eight columns of both
// line-chart statements.
void ReadRunColumns(SQLite::Statement& select, ChartPointsRow& row) {
  row.RDATE = select.getColumn(0).getString();
  row.COMPRESSION = select.getColumn(1).getInt64();
  row.TESTSIZE_GB = select.getColumn(2).getInt64();
  row.DRIVE = select.getColumn(3).getString();
  row.BENCHTYPE = select.getColumn(4).getString();
  row.READ_PTS = OptionalReal(select.getColumn(5));
  row.WRITE_PTS = OptionalReal(select.getColumn(6));
  row.TOTAL_PTS = OptionalReal(select.getColumn(7));
}

}  // namespace

std::vector<ChartPointsRow> ChartPoints(SQLite::Database& db, const std::string& drive) {
  std::vector<ChartPointsRow> rows;
  SQLite::Statement select(db, kPointsStatement);
  select.bind(":DRIVE", drive);
  while (select.executeStep()) ReadRunColumns(select, rows.emplace_back());
  return rows;
}

std::vector<ChartPerformanceRow> ChartPerformance(SQLite::Database& db, const std::string& drive) {
  std::vector<ChartPerformanceRow> rows;
  SQLite::Statement select(db, kPerformanceStatement);
  select.bind(":DRIVE", drive);
  while (select.executeStep()) {
    ChartPerformanceRow& row = rows.emplace_back();
    ReadRunColumns(select, row);
    row.SEQREADMBS = OptionalReal(select.getColumn(8));
    row.SEQWRITEMBS = OptionalReal(select.getColumn(9));
    row.RR4KQD1 = OptionalReal(select.getColumn(10));
    row.RR4KQD4 = OptionalReal(select.getColumn(11));
    row.RR4KQD16 = OptionalReal(select.getColumn(12));
    row.X = select.getColumn(13).getInt64();
  }
  return rows;
}

std::vector<ChartRadarRow> ChartLatestRadar(SQLite::Database& db, const std::string& read_write_mix) {
  std::vector<ChartRadarRow> rows;
  SQLite::Statement select(db, kRadarStatement);
  select.bind(":MIX", read_write_mix);
  while (select.executeStep()) rows.push_back({select.getColumn(0).getString(), select.getColumn(1).getDouble()});
  return rows;
}

const std::vector<std::string>& HistoryGridColumns() {
  static const std::vector<std::string> columns = {
      "UID",       "TS",       "COMPRESSION", "TESTSIZE_GB", "DRIVE",      "FW",          "MB",
      "CPU",       "OC",       "DRIVER",      "CONTROLLER",  "BENCHTYPE",  "READ_PTS",    "WRITE_PTS",
      "TOTAL_PTS", "GB_FREE_GB", "CAPACITY_GB", "VOLUME",    "NOTES",      "Completed"};
  return columns;
}

const std::vector<std::string>& HistoryDetailGridColumns() {
  static const std::vector<std::string> columns = {
      "UID", "FK_UID",  "Description", "Seq_Random", "ReadWriteMix",    "BlockSize",      "QD",
      "RespTime", "MB_read", "IOPS",   "MBs",        "RespTime_Min_ms", "RespTime_Max_ms"};
  return columns;
}

namespace {

// The column names come from the two fixed lists above, never from input.
std::string SelectList(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "\"" : ", \"") + column + "\"";
  return list;
}

std::vector<std::string> RowTexts(SQLite::Statement& select) {
  std::vector<std::string> values;
  for (int i = 0; i < select.getColumnCount(); ++i) {
    const SQLite::Column column = select.getColumn(i);
    values.push_back(column.isNull() ? std::string() : column.getString());
  }
  return values;
}

}  // namespace

std::vector<HistoryGridRow> HistoryGridRows(SQLite::Database& db) {
  std::vector<HistoryGridRow> rows;
  SQLite::Statement select(db, "SELECT " + SelectList(HistoryGridColumns()) + " FROM MyBenchmarks ORDER BY UID");
  while (select.executeStep()) rows.push_back({select.getColumn(0).getInt64(), RowTexts(select)});
  return rows;
}

std::vector<std::vector<std::string>> HistoryDetailGridRows(SQLite::Database& db, int64_t uid) {
  std::vector<std::vector<std::string>> rows;
  SQLite::Statement select(
      db, "SELECT " + SelectList(HistoryDetailGridColumns()) + " FROM MyBenchmarksData WHERE FK_UID = :UID ORDER BY UID");
  select.bind(":UID", uid);
  while (select.executeStep()) rows.push_back(RowTexts(select));
  return rows;
}

}  // namespace zv::store
