// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/chart_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "store/column_values.h"

namespace zv::store {
namespace {

// The name a drive goes by in the charts: the name its run's identity gave
// it (which tells tmpfs mounts and loop devices apart), else its model, else
// for a run stored before identities the mount point it measured.
#define ZV_CHART_DRIVE "COALESCE(NULLIF(RI.DRIVE_NAME, ''), NULLIF(MB.DRIVE, ''), MB.VOLUME, '')"
#define ZV_CHART_RUNS "FROM MyBenchmarks MB LEFT JOIN RunIdentity RI ON RI.FK_UID = MB.UID\n"

// The newest ten runs, drawn oldest first, so a drive's latest runs always
// appear; runs stored at one time keep the order they were made in.
constexpr const char* kPointsStatement =
    "SELECT TS, RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE, READ_PTS, WRITE_PTS, TOTAL_PTS, UID AS UIDS "
    "FROM (\n"
    "SELECT MB.UID, MB.TS, date(MB.TS) AS RDATE, MB.COMPRESSION, MB.TESTSIZE_GB, MB.DRIVE, MB.BENCHTYPE, "
    "MB.READ_PTS, MB.WRITE_PTS, MB.TOTAL_PTS\n" ZV_CHART_RUNS
    "WHERE " ZV_CHART_DRIVE " = :DRIVE AND MB.Completed = 1\n"
    "ORDER BY MB.TS DESC, MB.UID DESC\n"
    "LIMIT 10\n"
    ") AS R\n"
    "ORDER BY TS, UID";

// The newest thirty runs, averaged per day, compressibility, test size and
// type, oldest day first. The thirty are chosen first; their result rows
// are then read once, through the index on FK_UID, into one row per run. A
// full run stores two sequential writes: the creation of the read file
// comes first and the write test last, so the write test's figure is the
// run's last sequential write.
constexpr const char* kPerformanceStatement =
    "WITH R AS (\n"
    "SELECT MB.UID, MB.TS, date(MB.TS) AS RDATE, MB.COMPRESSION, MB.TESTSIZE_GB, MB.DRIVE, MB.BENCHTYPE, "
    "MB.READ_PTS, MB.WRITE_PTS, MB.TOTAL_PTS\n" ZV_CHART_RUNS
    "WHERE " ZV_CHART_DRIVE " = :DRIVE AND MB.Completed = 1\n"
    "ORDER BY MB.TS DESC, MB.UID DESC\n"
    "LIMIT 30\n"
    "), PER_RUN AS (\n"
    "SELECT R.*,\n"
    "SUM(CASE WHEN D.Seq_Random = 'Seq' AND D.ReadWriteMix = 'Read' THEN D.MBs END) AS SEQREADMBS,\n"
    "MAX(CASE WHEN D.Seq_Random = 'Seq' AND D.ReadWriteMix = 'Write' THEN D.UID END) AS LAST_SEQ_WRITE,\n"
    "AVG(CASE WHEN D.Seq_Random = 'Random' AND D.ReadWriteMix = 'Read' AND D.BlockSize = 4096 AND D.QD = 1 "
    "THEN D.MBs END) AS RR4KQD1,\n"
    "AVG(CASE WHEN D.Seq_Random = 'Random' AND D.ReadWriteMix = 'Read' AND D.BlockSize = 4096 AND D.QD = 4 "
    "THEN D.MBs END) AS RR4KQD4,\n"
    "AVG(CASE WHEN D.Seq_Random = 'Random' AND D.ReadWriteMix = 'Read' AND D.BlockSize = 4096 AND D.QD = 16 "
    "THEN D.MBs END) AS RR4KQD16\n"
    "FROM R LEFT JOIN MyBenchmarksData D ON D.FK_UID = R.UID\n"
    "GROUP BY R.UID\n"
    ")\n"
    "SELECT MIN(P.TS) AS TS, RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE, SUM(READ_PTS)/COUNT(*) AS READ_PTS, "
    "SUM(WRITE_PTS)/COUNT(*) AS WRITE_PTS, SUM(TOTAL_PTS)/COUNT(*) AS TOTAL_PTS,\n"
    "  SUM(SEQREADMBS)/COUNT(*) AS SEQREADMBS, SUM(W.MBs)/COUNT(*) AS SEQWRITEMBS, "
    "SUM(RR4KQD1)/COUNT(*) AS RR4KQD1, SUM(RR4KQD4)/COUNT(*) AS RR4KQD4, SUM(RR4KQD16)/COUNT(*) AS RR4KQD16, "
    "COUNT(*), MAX(P.TS) AS LAST_TS, group_concat(P.UID) AS UIDS\n"
    "FROM PER_RUN P LEFT JOIN MyBenchmarksData W ON W.UID = P.LAST_SEQ_WRITE\n"
    "GROUP BY RDATE, COMPRESSION, TESTSIZE_GB, DRIVE, BENCHTYPE\n"
    "ORDER BY MIN(P.TS), MIN(P.UID)";

// substr() stands for a cast to a three-character text, which SQLite would
// not shorten.
constexpr const char* kRadarStatement =
    "SELECT substr(Seq_Random, 1, 3) || ' ' || ReadWriteMix || ' ' || CAST((BlockSize / 1024) AS TEXT) || 'KB' "
    "|| ' QD' || CAST(QD AS TEXT) AS LEGEND, MBs\n"
    "FROM MyBenchmarksData\n"
    "WHERE FK_UID = (SELECT UID FROM MyBenchmarks WHERE Completed = 1 ORDER BY UID DESC LIMIT 1) "
    "AND ReadWriteMix = :MIX\n"
    "ORDER BY UID";

}  // namespace

std::vector<std::string> ChartDrives(SQLite::Database& db) {
  std::vector<std::string> drives;
  SQLite::Statement select(
      db, "SELECT DISTINCT " ZV_CHART_DRIVE " AS NAME " ZV_CHART_RUNS "WHERE MB.Completed = 1 ORDER BY NAME");
  while (select.executeStep()) drives.push_back(select.getColumn(0).getString());
  return drives;
}

namespace {

// The time, the day, the run's keys and its scores: the first nine columns
// of both line-chart statements.
void ReadRunColumns(SQLite::Statement& select, ChartPointsRow& row) {
  row.TS = select.getColumn(0).getString();
  row.RDATE = select.getColumn(1).getString();
  row.COMPRESSION = select.getColumn(2).getInt64();
  row.TESTSIZE_GB = select.getColumn(3).getInt64();
  row.DRIVE = select.getColumn(4).getString();
  row.BENCHTYPE = select.getColumn(5).getString();
  row.READ_PTS = OptionalReal(select.getColumn(6));
  row.WRITE_PTS = OptionalReal(select.getColumn(7));
  row.TOTAL_PTS = OptionalReal(select.getColumn(8));
}

// The UIDS column: a run's UID, or the UIDs of the runs of one point as
// SQLite's group_concat() joins them ("13,12"), in stored order.
std::vector<int64_t> ReadUids(const SQLite::Column& column) {
  std::vector<int64_t> uids;
  const std::string text = column.getString();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    uids.push_back(std::stoll(text.substr(start, end - start)));
    start = end + 1;
  }
  std::sort(uids.begin(), uids.end());
  return uids;
}

}  // namespace

std::vector<ChartPointsRow> ChartPoints(SQLite::Database& db, const std::string& drive) {
  std::vector<ChartPointsRow> rows;
  SQLite::Statement select(db, kPointsStatement);
  select.bind(":DRIVE", drive);
  while (select.executeStep()) {
    ChartPointsRow& row = rows.emplace_back();
    ReadRunColumns(select, row);
    row.UIDS = ReadUids(select.getColumn(9));
  }
  return rows;
}

std::vector<ChartPerformanceRow> ChartPerformance(SQLite::Database& db, const std::string& drive) {
  std::vector<ChartPerformanceRow> rows;
  SQLite::Statement select(db, kPerformanceStatement);
  select.bind(":DRIVE", drive);
  while (select.executeStep()) {
    ChartPerformanceRow& row = rows.emplace_back();
    ReadRunColumns(select, row);
    row.SEQREADMBS = OptionalReal(select.getColumn(9));
    row.SEQWRITEMBS = OptionalReal(select.getColumn(10));
    row.RR4KQD1 = OptionalReal(select.getColumn(11));
    row.RR4KQD4 = OptionalReal(select.getColumn(12));
    row.RR4KQD16 = OptionalReal(select.getColumn(13));
    row.X = select.getColumn(14).getInt64();
    row.LAST_TS = select.getColumn(15).getString();
    row.UIDS = ReadUids(select.getColumn(16));
  }
  return rows;
}

std::vector<std::string> ChartNoteTexts(SQLite::Database& db, const std::vector<int64_t>& uids) {
  std::vector<std::string> texts;
  SQLite::Statement select(db, "SELECT \"text\" FROM MyBenchmarksNotes WHERE FK_UID = :UID ORDER BY UID");
  for (const int64_t uid : uids) {
    select.bind(":UID", uid);
    while (select.executeStep()) {
      std::string text = select.getColumn(0).getString();
      if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
    }
    select.reset();
  }
  return texts;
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
      "RespTime", "MB_read", "IOPS",   "MBs",        "RespTime_Min_ms", "RespTime_Max_ms", "Notes"};
  return columns;
}

namespace {

// The column names come from the two fixed lists above, never from input.
std::string SelectList(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "\"" : ", \"") + column + "\"";
  return list;
}

std::vector<GridCell> RowCells(SQLite::Statement& select) {
  std::vector<GridCell> cells;
  for (int i = 0; i < select.getColumnCount(); ++i) {
    const SQLite::Column column = select.getColumn(i);
    GridCell& cell = cells.emplace_back();
    if (column.isNull()) continue;
    cell.text = column.getString();
    if (column.isFloat()) cell.real = column.getDouble();
  }
  return cells;
}

// The detail grid's last column, "Notes": the distinct texts of the notes
// the run stored for the row's test, in the order first stored.
constexpr const char* kTestNotes =
    "(SELECT group_concat(T, '; ') FROM (SELECT N.\"text\" AS T FROM MyBenchmarksNotes N "
    "WHERE N.FK_UID = D.FK_UID AND N.test = D.Description GROUP BY N.\"text\" ORDER BY MIN(N.UID)))";

}  // namespace

std::vector<HistoryGridRow> HistoryGridRows(SQLite::Database& db, int64_t after_uid, int64_t limit) {
  std::vector<HistoryGridRow> rows;
  SQLite::Statement select(db, "SELECT " + SelectList(HistoryGridColumns()) +
                                   " FROM MyBenchmarks WHERE UID > :AFTER ORDER BY UID LIMIT :LIMIT");
  select.bind(":AFTER", after_uid);
  select.bind(":LIMIT", limit);
  while (select.executeStep()) rows.push_back({select.getColumn(0).getInt64(), RowCells(select)});
  return rows;
}

std::vector<std::vector<GridCell>> HistoryDetailGridRows(SQLite::Database& db, int64_t uid) {
  std::vector<std::vector<GridCell>> rows;
  const std::vector<std::string>& columns = HistoryDetailGridColumns();
  const std::vector<std::string> stored(columns.begin(), columns.end() - 1);
  SQLite::Statement select(db, "SELECT " + SelectList(stored) + ", " + kTestNotes +
                                   " FROM MyBenchmarksData D WHERE FK_UID = :UID ORDER BY UID");
  select.bind(":UID", uid);
  while (select.executeStep()) rows.push_back(RowCells(select));
  return rows;
}

}  // namespace zv::store
