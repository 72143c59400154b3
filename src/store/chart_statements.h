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

// One run in the points chart: its day ("YYYY-MM-DD") and its scores.
struct ChartPointsRow {
  std::string RDATE;
  int64_t COMPRESSION = 0;
  int64_t TESTSIZE_GB = 0;
  std::string DRIVE;
  std::string BENCHTYPE;
  std::optional<double> READ_PTS;
  std::optional<double> WRITE_PTS;
  std::optional<double> TOTAL_PTS;
};

// One day (with compressibility, test size, drive and type) of the MB/s
// chart: the averages over its runs; X is the number of runs.
struct ChartPerformanceRow : ChartPointsRow {
  std::optional<double> SEQREADMBS;
  std::optional<double> SEQWRITEMBS;
  std::optional<double> RR4KQD1;
  std::optional<double> RR4KQD4;
  std::optional<double> RR4KQD16;
  int64_t X = 0;
};

// A test row of the newest run with its radar label ("Ran Read 4KB QD16").
struct ChartRadarRow {
  std::string LEGEND;
  double MBs = 0;
};

// A MyBenchmarks row as the history grid shows it; texts as stored, NULL
// as empty.
struct HistoryGridRow {
  int64_t UID = 0;
  std::vector<std::string> values;  // in HistoryGridColumns() order
};

// The drives of the complete runs, in name order.
std::vector<std::string> ChartDrives(SQLite::Database& db);
// The first ten complete runs of `drive` in date order.
std::vector<ChartPointsRow> ChartPoints(SQLite::Database& db, const std::string& drive);
// The first thirty complete runs of `drive` in date order, averaged per day,
// compressibility, test size and type.
std::vector<ChartPerformanceRow> ChartPerformance(SQLite::Database& db, const std::string& drive);
// The rows of direction `read_write_mix` ("Read" or "Write") of the newest
// complete run of any drive.
std::vector<ChartRadarRow> ChartLatestRadar(SQLite::Database& db, const std::string& read_write_mix);

// The columns of the two history grids, by their stored names.
const std::vector<std::string>& HistoryGridColumns();
const std::vector<std::string>& HistoryDetailGridColumns();
// Every MyBenchmarks row in UID order, and the MyBenchmarksData rows of one.
std::vector<HistoryGridRow> HistoryGridRows(SQLite::Database& db);
std::vector<std::vector<std::string>> HistoryDetailGridRows(SQLite::Database& db, int64_t uid);

}  // namespace zv::store
