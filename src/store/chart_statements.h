// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statements of the history charts. Runs not marked complete
// (MyBenchmarks.Completed <> 1) are left out of every chart, so a stopped or
// failed run never shows as a drop in a drive's performance; the history
// grid still lists them. Read-only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::store {

// One run in the points chart: its time ("YYYY-MM-DD HH:MM:SS.SSS"), its
// day ("YYYY-MM-DD") and its scores.
struct ChartPointsRow {
  std::string TS;
  std::string RDATE;
  int64_t COMPRESSION = 0;
  int64_t TESTSIZE_GB = 0;
  std::string DRIVE;
  std::string BENCHTYPE;
  std::optional<double> READ_PTS;
  std::optional<double> WRITE_PTS;
  std::optional<double> TOTAL_PTS;
  // The MyBenchmarks UIDs of the runs the row charts (several for a day
  // averaged into one point).
  std::vector<int64_t> UIDS;
};

// One day (with compressibility, test size, drive and type) of the MB/s
// chart: the averages over its runs; X is the number of runs, TS the time
// of the first and LAST_TS that of the last.
struct ChartPerformanceRow : ChartPointsRow {
  std::optional<double> SEQREADMBS;
  std::optional<double> SEQWRITEMBS;
  std::optional<double> RR4KQD1;
  std::optional<double> RR4KQD4;
  std::optional<double> RR4KQD16;
  int64_t X = 0;
  std::string LAST_TS;
};

// A test row of the newest run with its radar label ("Ran Read 4KB QD16").
struct ChartRadarRow {
  std::string LEGEND;
  double MBs = 0;
};

// A value of a history grid: its text as stored (NULL as empty) and, for a
// REAL value, the number, so the grid can show it with fixed decimals.
struct GridCell {
  std::string text;
  std::optional<double> real;
};

// A MyBenchmarks row of the history grid.
struct HistoryGridRow {
  int64_t UID = 0;
  std::vector<GridCell> values;  // in HistoryGridColumns() order
};

// The names of the drives of the complete runs, in order: the drive name a
// run's identity holds ("tmpfs at /mnt/a"), else the model, else the mount
// point its runs measured ("" for such runs stored before the mount point
// was kept).
std::vector<std::string> ChartDrives(SQLite::Database& db);
// The newest ten complete runs of the drive so named, oldest first.
std::vector<ChartPointsRow> ChartPoints(SQLite::Database& db, const std::string& drive);
// The newest thirty complete runs of the drive so named, averaged per day,
// compressibility, test size and type, oldest first. Sequential write is
// the write test's own row, not the creation of the read file.
std::vector<ChartPerformanceRow> ChartPerformance(SQLite::Database& db, const std::string& drive);
// The distinct texts of the notes stored with the runs `uids`, in the order
// they were first stored.
std::vector<std::string> ChartNoteTexts(SQLite::Database& db, const std::vector<int64_t>& uids);
// The rows of direction `read_write_mix` ("Read" or "Write") of the newest
// complete run of any drive.
std::vector<ChartRadarRow> ChartLatestRadar(SQLite::Database& db, const std::string& read_write_mix);

// The columns of the two history grids, by their stored names; the tests'
// grid ends with "Notes", the texts of the test's plausibility notes.
const std::vector<std::string>& HistoryGridColumns();
const std::vector<std::string>& HistoryDetailGridColumns();
// MyBenchmarks rows in UID order: those after UID `after_uid`, at most
// `limit` of them (negative: all), so a grid can read a store of years a page
// at a time. And the MyBenchmarksData rows of one run.
std::vector<HistoryGridRow> HistoryGridRows(SQLite::Database& db, int64_t after_uid = 0, int64_t limit = -1);
std::vector<std::vector<GridCell>> HistoryDetailGridRows(SQLite::Database& db, int64_t uid);

}  // namespace zv::store
