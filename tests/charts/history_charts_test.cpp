#include "charts/history_charts.h"

#include <gtest/gtest.h>

#include "charts/history_seed.h"

namespace zv::charts {
namespace {

class HistoryChartsTest : public ::testing::Test {
 protected:
  testing::HistorySeed seed;
  SQLite::Database& sql() { return seed.sql(); }
};

std::vector<double> Values(const LineSeries& series) {
  std::vector<double> values;
  for (const std::optional<double>& v : series.values) values.push_back(v.value_or(-1));
  return values;
}

TEST_F(HistoryChartsTest, EmptyHistoryGivesEmptyChartsWithTheirSeries) {
  EXPECT_TRUE(DriveList(sql()).empty());
  const LineChartData points = PointsOverTime(sql(), "");
  EXPECT_TRUE(points.categories.empty());
  ASSERT_EQ(points.series.size(), 3u);
  EXPECT_EQ(points.series[2].name, "TOTAL");
  const LineChartData mbs = PerformanceOverTime(sql(), "");
  EXPECT_TRUE(mbs.categories.empty());
  ASSERT_EQ(mbs.series.size(), 5u);
  EXPECT_TRUE(LatestRuns(sql(), "Read").labels.empty());
}

TEST_F(HistoryChartsTest, DrivesOfCompleteRunsInNameOrder) {
  seed.AddRun("Samsung SSD", testing::Day(1), 500);
  seed.AddRun("Crucial MX", testing::Day(2), 400);
  seed.AddRun("Samsung SSD", testing::Day(3), 510);
  seed.AddRun("Stopped Drive", testing::Day(4), 1, /*complete=*/false);
  EXPECT_EQ(DriveList(sql()), (std::vector<std::string>{"Crucial MX", "Samsung SSD"}));
}

TEST_F(HistoryChartsTest, PointsShowTheFirstTenRunsAndMbsTheFirstThirtyInDateOrder) {
  // Stored newest first, so the order of the days, not of storing, decides.
  for (int day = 32; day >= 1; --day) seed.AddRun("A", testing::Day(day), 100 * day);
  seed.AddRun("B", testing::Day(1), 7);

  const LineChartData points = PointsOverTime(sql(), "A");
  ASSERT_EQ(points.categories.size(), 10u);
  EXPECT_EQ(points.categories.front(), "01/01/26");
  EXPECT_EQ(points.categories.back(), "01/10/26");
  EXPECT_EQ(points.series[0].name, "READ");
  EXPECT_EQ(Values(points.series[0]).front(), 100);
  EXPECT_EQ(Values(points.series[1]).back(), 500);   // WRITE of day 10
  EXPECT_EQ(Values(points.series[2]).back(), 1500);  // TOTAL

  const LineChartData mbs = PerformanceOverTime(sql(), "A");
  ASSERT_EQ(mbs.categories.size(), 30u);
  EXPECT_EQ(mbs.categories.back(), "02/02/26");  // day 30
  const std::vector<std::string> names = {"READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(mbs.series[i].name, names[i]);
  EXPECT_EQ(Values(mbs.series[0])[1], 200);  // sequential read of day 2
  EXPECT_EQ(Values(mbs.series[1])[1], 100);  // sequential write
  EXPECT_EQ(Values(mbs.series[2])[1], 8);    // 4K QD16
  EXPECT_EQ(Values(mbs.series[3])[1], 4);    // 4K QD4
  EXPECT_EQ(Values(mbs.series[4])[1], 2);    // 4K QD1
}

TEST_F(HistoryChartsTest, RunsOfOneDayAreOneAveragedMbsPointButTwoScorePoints) {
  seed.AddRun("A", testing::Day(1, "09:00:00.000"), 100);
  seed.AddRun("A", testing::Day(1, "18:30:00.000"), 300);
  seed.AddRun("A", testing::Day(2), 1000);

  const LineChartData points = PointsOverTime(sql(), "A");
  EXPECT_EQ(points.categories, (std::vector<std::string>{"01/01/26", "01/01/26", "01/02/26"}));
  EXPECT_EQ(Values(points.series[0]), (std::vector<double>{100, 300, 1000}));

  const LineChartData mbs = PerformanceOverTime(sql(), "A");
  EXPECT_EQ(mbs.categories, (std::vector<std::string>{"01/01/26", "01/02/26"}));
  EXPECT_EQ(Values(mbs.series[0]), (std::vector<double>{200, 1000}));
  EXPECT_EQ(Values(mbs.series[1]), (std::vector<double>{100, 500}));
  EXPECT_EQ(Values(mbs.series[4]), (std::vector<double>{2, 10}));
}

TEST_F(HistoryChartsTest, IncompleteRunsAreLeftOutOfEveryChart) {
  seed.AddRun("A", testing::Day(1), 100);
  seed.AddRun("A", testing::Day(1, "11:00:00.000"), 5, /*complete=*/false);  // same day: would halve the average
  seed.AddRun("A", testing::Day(2), 3, /*complete=*/false);
  EXPECT_EQ(Values(PointsOverTime(sql(), "A").series[0]), (std::vector<double>{100}));
  EXPECT_EQ(Values(PerformanceOverTime(sql(), "A").series[0]), (std::vector<double>{100}));
  EXPECT_EQ(LatestRuns(sql(), "Read").radius.front(), 100);
}

TEST_F(HistoryChartsTest, RadarShowsTheNewestRunOfAnyDrive) {
  seed.AddRun("A", testing::Day(5), 100);
  seed.AddRun("B", testing::Day(1), 800);  // stored last: the newest run
  seed.AddRun("A", testing::Day(9), 50, /*complete=*/false);
  const RadarSeries reads = LatestRuns(sql(), "Read");
  EXPECT_EQ(reads.name, "Read");
  const std::vector<std::string> labels = {"Seq Read 4096KB QD1", "Ran Read 4KB QD1", "Ran Read 4KB QD4",
                                           "Ran Read 4KB QD16",   "Ran Read 32KB QD1", "Ran Read 128KB QD1"};
  EXPECT_EQ(reads.labels, labels);
  EXPECT_EQ(reads.radius, (std::vector<double>{800, 8, 16, 32, 80, 160}));
  const RadarSeries writes = LatestRuns(sql(), "Write");
  EXPECT_EQ(writes.labels, (std::vector<std::string>{"Seq Write 4096KB QD1", "Ran Write 4KB QD1"}));
}

TEST(DateLabel, IsoDatesBecomeShortDates) {
  EXPECT_EQ(DateLabel("2026-03-05"), "03/05/26");
  EXPECT_EQ(DateLabel("1999-12-31"), "12/31/99");
  EXPECT_EQ(DateLabel(""), "");
  EXPECT_EQ(DateLabel("garbage"), "garbage");
  EXPECT_EQ(DateLabel("2026-03-05x"), "2026-03-05x");
}

}  // namespace
}  // namespace zv::charts
