#pragma once
// The data of the charts window, from the chart statements of the store:
// the drive list, the two line charts of a drive over time (dates as
// category labels) and the radar of the newest run. Runs not marked complete
// are never charted.

#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::charts {

struct LineSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // one per category; nullopt: no point
};

struct LineChartData {
  std::vector<std::string> categories;  // the dates, in the short date format
  std::vector<LineSeries> series;
};

struct RadarSeries {
  std::string name;
  std::vector<std::string> labels;  // LEGEND
  std::vector<double> radius;       // MBs
};

std::vector<std::string> DriveList(SQLite::Database& db);
// "READ", "WRITE", "TOTAL" from the first ten runs of `drive`.
LineChartData PointsOverTime(SQLite::Database& db, const std::string& drive);
// "READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1" from the first
// thirty runs of `drive`, one point per day (and compressibility, test size
// and type), averaged.
LineChartData PerformanceOverTime(SQLite::Database& db, const std::string& drive);
// The newest run's reads ("Read") or writes ("Write"), whichever drive.
RadarSeries LatestRuns(SQLite::Database& db, const std::string& read_write_mix);

// "YYYY-MM-DD" as the short date "mm/dd/yy"; other texts as they are.
std::string DateLabel(const std::string& iso_date);

}  // namespace zv::charts
