#include "charts/history_charts.h"

#include <cstdio>
#include <ctime>

#include "core/text_format.h"
#include "store/chart_statements.h"

namespace zv::charts {

std::string DateLabel(const std::string& iso_date) {
  std::tm date{};
  int consumed = 0;
  if (std::sscanf(iso_date.c_str(), "%4d-%2d-%2d%n", &date.tm_year, &date.tm_mon, &date.tm_mday, &consumed) != 3 ||
      consumed != static_cast<int>(iso_date.size()))
    return iso_date;
  date.tm_year -= 1900;
  date.tm_mon -= 1;
  return FormatShortDate(date);
}

std::vector<std::string> DriveList(SQLite::Database& db) { return store::ChartDrives(db); }

LineChartData PointsOverTime(SQLite::Database& db, const std::string& drive) {
  LineChartData chart;
  chart.series = {{"READ", {}}, {"WRITE", {}}, {"TOTAL", {}}};
  for (const store::ChartPointsRow& row : store::ChartPoints(db, drive)) {
    chart.categories.push_back(DateLabel(row.RDATE));
    chart.series[0].values.push_back(row.READ_PTS);
    chart.series[1].values.push_back(row.WRITE_PTS);
    chart.series[2].values.push_back(row.TOTAL_PTS);
  }
  return chart;
}

LineChartData PerformanceOverTime(SQLite::Database& db, const std::string& drive) {
  LineChartData chart;
  chart.series = {{"READ", {}}, {"WRITE", {}}, {"RR 4K QD16", {}}, {"RR 4K QD4", {}}, {"RR 4K QD1", {}}};
  for (const store::ChartPerformanceRow& row : store::ChartPerformance(db, drive)) {
    chart.categories.push_back(DateLabel(row.RDATE));
    chart.series[0].values.push_back(row.SEQREADMBS);
    chart.series[1].values.push_back(row.SEQWRITEMBS);
    chart.series[2].values.push_back(row.RR4KQD16);
    chart.series[3].values.push_back(row.RR4KQD4);
    chart.series[4].values.push_back(row.RR4KQD1);
  }
  return chart;
}

RadarSeries LatestRuns(SQLite::Database& db, const std::string& read_write_mix) {
  RadarSeries series{read_write_mix, {}, {}};
  for (const store::ChartRadarRow& row : store::ChartLatestRadar(db, read_write_mix)) {
    series.labels.push_back(row.LEGEND);
    series.radius.push_back(row.MBs);
  }
  return series;
}

}  // namespace zv::charts
