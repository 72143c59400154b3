// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data of the charts window, from the chart statements of the store:
// the drive list, the two line charts of a drive over time (run times as
// category labels), the radar of the newest run and the texts of the two
// history grids. Runs not marked complete are never charted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::charts {

// The charts the window program exports on its command line.
enum class HistoryChart { Points, Mbs, Radar };

struct LineSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // one per category; nullopt: no point
};

struct LineChartData {
  std::vector<std::string> categories;  // the run times, "mm/dd/yy hh:nn"
  std::vector<LineSeries> series;
  // One per category: the distinct texts of the plausibility notes of its
  // runs, empty for runs without notes.
  std::vector<std::vector<std::string>> notes;
};

struct RadarSeries {
  std::string name;
  std::vector<std::string> labels;  // LEGEND
  std::vector<double> radius;       // MBs
};

// The names the drive selector lists, in order (see DriveListText).
std::vector<std::string> DriveList(SQLite::Database& db);
// What the drive selector shows for a name: the name, or for runs that were
// stored with neither a model nor a mount point a text saying so.
std::string DriveListText(const std::string& name);
// "READ", "WRITE", "TOTAL" from the newest ten runs of `drive`, oldest first.
LineChartData PointsOverTime(SQLite::Database& db, const std::string& drive);
// "READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1" from the newest
// thirty runs of `drive`, one point per day (and compressibility, test size
// and type), averaged, oldest first.
LineChartData PerformanceOverTime(SQLite::Database& db, const std::string& drive);
// The newest run's reads ("Read") or writes ("Write"), whichever drive.
RadarSeries LatestRuns(SQLite::Database& db, const std::string& read_write_mix);
// Nothing to draw: no category, or no value in any series.
bool IsEmpty(const LineChartData& chart);

// A stored time "YYYY-MM-DD HH:MM..." as "mm/dd/yy hh:nn"; with a later
// `last` of the same day, "mm/dd/yy hh:nn-hh:nn" (runs averaged into one
// point). Texts of another form are shown as they are.
std::string RunTimeLabel(const std::string& first, const std::string& last = "");

// The history grids' texts: a REAL value with the decimals its column is
// shown with on the Benchmarks page (response times 4, MB 1, IOPS, MB/s and
// scores 2, space in MiB 0), anything else as stored.
struct HistoryGridTexts {
  std::vector<int64_t> uids;                   // of the rows
  std::vector<std::vector<std::string>> rows;  // in the store's column order
};
// The runs after UID `after_uid` in UID order, at most `limit` (negative:
// all; the upper grid reads a page at a time), and the tests of the run
// `uid` (the lower grid).
HistoryGridTexts HistoryRuns(SQLite::Database& db, int64_t after_uid = 0, int64_t limit = -1);
std::vector<std::vector<std::string>> HistoryTests(SQLite::Database& db, int64_t uid);

}  // namespace zv::charts
