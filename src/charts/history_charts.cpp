// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_charts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "core/text_format.h"
#include "store/chart_statements.h"

namespace zv::charts {
namespace {

// std::tm carries only the date. Hour and minute are kept apart for ClockText.
struct StoredTime {
  std::tm date{};
  int hour = 0;
  int minute = 0;
};

// All five fields must parse, and anything after the minutes is ignored. The year and month are
// then shifted to std::tm's base: year Y becomes Y − 1900, and months count from 0.
std::optional<StoredTime> ParseStoredTime(const std::string& text) {
  StoredTime time;
  std::tm& date = time.date;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d", &date.tm_year, &date.tm_mon, &date.tm_mday, &time.hour,
                  &time.minute) != 5)
    return std::nullopt;
  date.tm_year -= 1900;
  date.tm_mon -= 1;
  return time;
}

std::string ClockText(const StoredTime& time) {
  char text[8];
  // Taking % 100 keeps each part to at most two digits, so "hh:mm" plus its terminator fits the
  // 8-byte buffer.
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 100, time.minute % 100);
  return text;
}

// The decimals of a REAL column where the Benchmarks page shows the figure.
int DecimalsOf(const std::string& column) {
  // A column that is not listed gets −1, which leaves its cells as stored text.
  static const std::map<std::string, int> decimals = {
      {"RespTime", 4},  {"RespTime_Min_ms", 4}, {"RespTime_Max_ms", 4}, {"MB_read", 1},    {"IOPS", 2},
      {"MBs", 2},       {"READ_PTS", 2},        {"WRITE_PTS", 2},       {"TOTAL_PTS", 2},  {"GB_FREE_GB", 0},
      {"CAPACITY_GB", 0}};
  const auto found = decimals.find(column);
  return found == decimals.end() ? -1 : found->second;
}

std::vector<std::string> CellTexts(const std::vector<std::string>& columns, const std::vector<store::GridCell>& cells) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < cells.size(); ++i) {
    // A cell past the end of the column list also gets −1.
    const int decimals = i < columns.size() ? DecimalsOf(columns[i]) : -1;
    // Only a REAL cell in a listed column is reformatted. For example, IOPS 1234.567 becomes
    // "1234.57".
    texts.push_back(cells[i].real && decimals >= 0 ? FormatFixed(*cells[i].real, decimals) : cells[i].text);
  }
  return texts;
}

}  // namespace

std::string RunTimeLabel(const std::string& first, const std::string& last) {
  const std::optional<StoredTime> from = ParseStoredTime(first);
  // An unparseable first time is returned as it is, with no reformatting.
  if (!from) return first;
  std::string label = FormatShortDate(from->date) + " " + ClockText(*from);
  const std::optional<StoredTime> to = ParseStoredTime(last);
  // The first ten characters are the date part. A range is added only when both times fall on the
  // same day and their clocks differ; an empty or unparseable `last` adds nothing. For example,
  // 09:05 and 11:40 of one day give "… 09:05-11:40".
  if (to && last.compare(0, 10, first, 0, 10) == 0 && ClockText(*to) != ClockText(*from))
    label += "-" + ClockText(*to);
  return label;
}

std::vector<std::string> DriveList(SQLite::Database& db) { return store::ChartDrives(db); }

std::string DriveListText(const std::string& name) { return name.empty() ? "(drive without model or mount point)" : name; }

LineChartData PointsOverTime(SQLite::Database& db, const std::string& drive) {
  LineChartData chart;
  // The series order is fixed, and the indices 0–2 below depend on it.
  chart.series = {{"READ", {}}, {"WRITE", {}}, {"TOTAL", {}}};
  for (const store::ChartPointsRow& row : store::ChartPoints(db, drive)) {
    chart.categories.push_back(RunTimeLabel(row.TS));
    // One notes entry is pushed per category, keeping notes index-aligned with the categories and
    // values.
    chart.notes.push_back(store::ChartNoteTexts(db, row.UIDS));
    chart.series[0].values.push_back(row.READ_PTS);
    chart.series[1].values.push_back(row.WRITE_PTS);
    chart.series[2].values.push_back(row.TOTAL_PTS);
  }
  return chart;
}

LineChartData PerformanceOverTime(SQLite::Database& db, const std::string& drive) {
  LineChartData chart;
  // Indices 0–4 below follow this order.
  chart.series = {{"READ", {}}, {"WRITE", {}}, {"RR 4K QD16", {}}, {"RR 4K QD4", {}}, {"RR 4K QD1", {}}};
  for (const store::ChartPerformanceRow& row : store::ChartPerformance(db, drive)) {
    chart.categories.push_back(RunTimeLabel(row.TS, row.LAST_TS));
    chart.notes.push_back(store::ChartNoteTexts(db, row.UIDS));
    chart.series[0].values.push_back(row.SEQREADMBS);
    chart.series[1].values.push_back(row.SEQWRITEMBS);
    chart.series[2].values.push_back(row.RR4KQD16);
    chart.series[3].values.push_back(row.RR4KQD4);
    chart.series[4].values.push_back(row.RR4KQD1);
  }
  return chart;
}

RadarSeries LatestRuns(SQLite::Database& db, const std::string& read_write_mix) {
  // Labels and radius are pushed together, so they stay parallel.
  RadarSeries series{read_write_mix, {}, {}};
  for (const store::ChartRadarRow& row : store::ChartLatestRadar(db, read_write_mix)) {
    series.labels.push_back(row.LEGEND);
    series.radius.push_back(row.MBs);
  }
  return series;
}

// This is also true when there are no series, or when every value is nullopt.
bool IsEmpty(const LineChartData& chart) {
  return std::none_of(chart.series.begin(), chart.series.end(), [](const LineSeries& line) {
    return std::any_of(line.values.begin(), line.values.end(), [](const std::optional<double>& v) { return v.has_value(); });
  });
}

HistoryGridTexts HistoryRuns(SQLite::Database& db, int64_t after_uid, int64_t limit) {
  HistoryGridTexts grid;
  // after_uid and limit pass straight to the store, so paging is done there.
  for (const store::HistoryGridRow& row : store::HistoryGridRows(db, after_uid, limit)) {
    grid.uids.push_back(row.UID);
    // Each row's cells are formatted against the main grid's column list.
    grid.rows.push_back(CellTexts(store::HistoryGridColumns(), row.values));
  }
  return grid;
}

std::vector<std::vector<std::string>> HistoryTests(SQLite::Database& db, int64_t uid) {
  std::vector<std::vector<std::string>> rows;
  for (const std::vector<store::GridCell>& row : store::HistoryDetailGridRows(db, uid))
    rows.push_back(CellTexts(store::HistoryDetailGridColumns(), row));
  return rows;
}

}  // namespace zv::charts
