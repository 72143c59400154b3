// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/history_charts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text_format.h"
#include "store/chart_statements.h"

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

// A tmpfs has no model: its runs were listed as a blank entry. They go by
// the mount point they measured; runs stored before it was kept by a text.
TEST_F(HistoryChartsTest, ADriveWithoutModelGoesByItsMountPoint) {
  seed.volume = "/mnt/ram";
  seed.AddRun("", testing::Day(1), 3000);
  seed.AddRun("", testing::Day(2), 3100);
  seed.volume = "/dev/shm";
  seed.AddRun("", testing::Day(3), 2000);
  seed.volume = "/mnt/ram";
  seed.AddRun("Samsung SSD", testing::Day(4), 500);  // a model wins over the mount point
  EXPECT_EQ(DriveList(sql()), (std::vector<std::string>{"/dev/shm", "/mnt/ram", "Samsung SSD"}));
  EXPECT_EQ(Values(PointsOverTime(sql(), "/mnt/ram").series[0]), (std::vector<double>{3000, 3100}));
  EXPECT_EQ(Values(PerformanceOverTime(sql(), "/dev/shm").series[0]), (std::vector<double>{2000}));
  EXPECT_EQ(DriveListText("/mnt/ram"), "/mnt/ram");

  SQLite::Statement legacy(sql(), "UPDATE MyBenchmarks SET VOLUME = NULL WHERE VOLUME = '/dev/shm'");
  legacy.exec();
  EXPECT_EQ(DriveList(sql()).front(), "");
  EXPECT_EQ(Values(PointsOverTime(sql(), "").series[0]), (std::vector<double>{2000}));
  EXPECT_FALSE(DriveListText("").empty());
}

// Two tmpfs mounts and a loop device: runs that kept their identity go by
// its drive name, so they are told apart; an older run keeps its mount point.
TEST_F(HistoryChartsTest, RunsWithAnIdentityGoByItsDriveName) {
  const auto run = [&](const char* volume, const char* name, int day, double mbs) {
    seed.volume = volume;
    const int64_t uid = seed.AddRun("", testing::Day(day), mbs);
    if (name == nullptr) return;
    SQLite::Statement identity(sql(), "INSERT INTO RunIdentity (FK_UID, DRIVE_NAME) VALUES (?, ?)");
    identity.bind(1, uid);
    identity.bind(2, name);
    identity.exec();
  };
  run("/mnt/a", "tmpfs at /mnt/a", 1, 3000);
  run("/mnt/b", "tmpfs at /mnt/b", 2, 3100);
  run("/mnt/img", "loop0 over /img/x.img", 3, 800);
  run("/mnt/a", "tmpfs at /mnt/a", 4, 3050);
  run("/mnt/a", nullptr, 5, 2900);
  EXPECT_EQ(DriveList(sql()),
            (std::vector<std::string>{"/mnt/a", "loop0 over /img/x.img", "tmpfs at /mnt/a", "tmpfs at /mnt/b"}));
  EXPECT_EQ(Values(PointsOverTime(sql(), "tmpfs at /mnt/a").series[0]), (std::vector<double>{3000, 3050}));
  EXPECT_EQ(Values(PerformanceOverTime(sql(), "loop0 over /img/x.img").series[0]), (std::vector<double>{800}));
  EXPECT_EQ(Values(PerformanceOverTime(sql(), "/mnt/a").series[1]), (std::vector<double>{1450}));
}

// Expected: the runs of days 23..32 and 3..32. Buggy: days 1..10 and 1..30,
// so no run after the tenth ever appeared in the points chart.
TEST_F(HistoryChartsTest, PointsShowTheNewestTenRunsAndMbsTheNewestThirtyOldestFirst) {
  // Stored newest first, so the times, not the order of storing, decide.
  for (int day = 32; day >= 1; --day) seed.AddRun("A", testing::Day(day), 100 * day);
  seed.AddRun("B", testing::Day(40), 7);

  const LineChartData points = PointsOverTime(sql(), "A");
  ASSERT_EQ(points.categories.size(), 10u);
  EXPECT_EQ(points.categories.front(), "01/23/26 10:00");  // day 23
  EXPECT_EQ(points.categories.back(), "02/04/26 10:00");   // day 32
  EXPECT_EQ(points.series[0].name, "READ");
  EXPECT_EQ(Values(points.series[0]).front(), 2300);
  EXPECT_EQ(Values(points.series[1]).back(), 1600);  // WRITE of day 32
  EXPECT_EQ(Values(points.series[2]).back(), 4800);  // TOTAL

  const LineChartData mbs = PerformanceOverTime(sql(), "A");
  ASSERT_EQ(mbs.categories.size(), 30u);
  EXPECT_EQ(mbs.categories.front(), "01/03/26 10:00");  // day 3
  EXPECT_EQ(mbs.categories.back(), "02/04/26 10:00");
  const std::vector<std::string> names = {"READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(mbs.series[i].name, names[i]);
  EXPECT_EQ(Values(mbs.series[0])[0], 300);  // sequential read of day 3
  EXPECT_EQ(Values(mbs.series[1])[0], 150);  // the write test's sequential write
  EXPECT_EQ(Values(mbs.series[2])[0], 12);   // 4K QD16
  EXPECT_EQ(Values(mbs.series[3])[0], 6);    // 4K QD4
  EXPECT_EQ(Values(mbs.series[4])[0], 3);    // 4K QD1
}

// Expected 729: the write test's row. Buggy 970.5: the mean with the
// creation of the read file (1212), which the Benchmarks page never shows.
TEST_F(HistoryChartsTest, MbsWriteIsTheWriteTestsOwnRow) {
  const int64_t uid = seed.AddRun("A", testing::Day(1), 1458);  // write test 729, creation pass 4374
  SQLite::Statement creation(sql(), "UPDATE MyBenchmarksData SET MBs = 1212 WHERE FK_UID = :UID AND UID = "
                                    "(SELECT MIN(UID) FROM MyBenchmarksData WHERE FK_UID = :UID)");
  creation.bind(":UID", uid);
  creation.exec();
  EXPECT_EQ(Values(PerformanceOverTime(sql(), "A").series[1]), (std::vector<double>{729}));
}

TEST_F(HistoryChartsTest, RunsOfOneDayAreOneAveragedMbsPointButTwoScorePointsWithTheirTimes) {
  seed.AddRun("A", testing::Day(1, "09:00:00.000"), 100);
  seed.AddRun("A", testing::Day(1, "18:30:00.000"), 300);
  seed.AddRun("A", testing::Day(2), 1000);

  const LineChartData points = PointsOverTime(sql(), "A");
  EXPECT_EQ(points.categories, (std::vector<std::string>{"01/01/26 09:00", "01/01/26 18:30", "01/02/26 10:00"}));
  EXPECT_EQ(Values(points.series[0]), (std::vector<double>{100, 300, 1000}));

  const LineChartData mbs = PerformanceOverTime(sql(), "A");
  EXPECT_EQ(mbs.categories, (std::vector<std::string>{"01/01/26 09:00-18:30", "01/02/26 10:00"}));
  EXPECT_EQ(Values(mbs.series[0]), (std::vector<double>{200, 1000}));
  EXPECT_EQ(Values(mbs.series[1]), (std::vector<double>{100, 500}));
  EXPECT_EQ(Values(mbs.series[4]), (std::vector<double>{2, 10}));
}

// Each point carries its runs' notes, each text once, in the order stored;
// a day averaged into one MB/s point carries those of all its runs, and a
// run left out of the charts brings none.
TEST_F(HistoryChartsTest, EveryPointCarriesTheNotesOfItsRuns) {
  const std::string ram = "figures are memory speed, not a drive's";
  const std::string link = "faster than the drive's link: cached or compressed";
  const std::string cache = "the host may cache";
  const int64_t morning = seed.AddRun("A", testing::Day(1, "09:00:00.000"), 100);
  seed.AddNote(morning, "Full, 4MB Seq read", "ram-backed", ram);
  seed.AddNote(morning, "Full, 4MB Seq read", "above-link", link);
  seed.AddNote(morning, "Full, 4KB random", "ram-backed", ram);
  const int64_t evening = seed.AddRun("A", testing::Day(1, "18:30:00.000"), 300);
  seed.AddNote(evening, "Full, 4KB random", "host-cache", cache);
  seed.AddRun("A", testing::Day(2), 1000);
  seed.AddRun("A", testing::Day(3), 1000);
  const int64_t stopped = seed.AddRun("A", testing::Day(3, "11:00:00.000"), 5, /*complete=*/false);
  seed.AddNote(stopped, "Full, 4KB random", "ram-backed", ram);
  seed.AddNote(seed.AddRun("B", testing::Day(2), 10), "Full, 4KB random", "host-cache", cache);

  using Texts = std::vector<std::vector<std::string>>;
  EXPECT_EQ(PointsOverTime(sql(), "A").notes, (Texts{{ram, link}, {cache}, {}, {}}));
  EXPECT_EQ(PerformanceOverTime(sql(), "A").notes, (Texts{{ram, link, cache}, {}, {}}));
  EXPECT_EQ(PointsOverTime(sql(), "B").notes, (Texts{{cache}}));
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
  EXPECT_EQ(writes.labels,
            (std::vector<std::string>{"Seq Write 4096KB QD1", "Seq Write 4096KB QD1", "Ran Write 4KB QD1"}));
}

TEST(RunTimeLabel, StoredTimesBecomeShortDatesWithTheirTime) {
  struct Case {
    const char* first;
    const char* last;
    const char* label;
  };
  const Case cases[] = {
      {"2026-03-05 14:07:09.123", "", "03/05/26 14:07"},
      {"1999-12-31 00:00:00.000", "", "12/31/99 00:00"},
      {"2026-03-05 09:00:00.000", "2026-03-05 18:30:59.999", "03/05/26 09:00-18:30"},
      {"2026-03-05 09:00:00.000", "2026-03-05 09:00:40.000", "03/05/26 09:00"},  // one minute
      {"2026-03-05 09:00:00.000", "2026-03-06 10:00:00.000", "03/05/26 09:00"},  // not one day
      {"2026-03-05 09:00:00.000", "garbage", "03/05/26 09:00"},
      {"", "", ""},
      {"garbage", "", "garbage"},
      {"2026-03-05", "", "2026-03-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTimeLabel(c.first, c.last), c.label) << c.first << " / " << c.last;
}

// The grid showed four "Full, 4KB ..." rows alike and RespTime "0....":
// every text stays whole, and figures have the Benchmarks page's decimals.
TEST_F(HistoryChartsTest, HistoryGridsShowFiguresWithFixedDecimals) {
  SetThousandSeparator(",");
  const int64_t uid = seed.AddRun("A", testing::Day(1), 1234.5678);
  const HistoryGridTexts runs = HistoryRuns(sql());
  ASSERT_EQ(runs.uids, (std::vector<int64_t>{uid}));
  const std::vector<std::string>& run = runs.rows[0];
  const std::vector<std::string>& columns = store::HistoryGridColumns();
  const auto column = [&columns](const std::vector<std::string>& names, const char* name) {
    return size_t(std::find(names.begin(), names.end(), name) - names.begin());
  };
  EXPECT_EQ(run[column(columns, "READ_PTS")], "1,234.57");
  EXPECT_EQ(run[column(columns, "TOTAL_PTS")], "1,851.85");
  EXPECT_EQ(run[column(columns, "TS")], "2026-01-01 10:00:00.000");
  EXPECT_EQ(run[column(columns, "VOLUME")], "/mnt/bench");
  EXPECT_EQ(run[column(columns, "TESTSIZE_GB")], "1");

  const std::vector<std::vector<std::string>> tests = HistoryTests(sql(), uid);
  ASSERT_EQ(tests.size(), 9u);
  const std::vector<std::string>& details = store::HistoryDetailGridColumns();
  const std::vector<std::string>& qd16 = tests[4];
  EXPECT_EQ(qd16[column(details, "Description")], "Full, 4KB random QD16");
  EXPECT_EQ(qd16[column(details, "MBs")], "49.38");             // 1234.5678 / 25
  EXPECT_EQ(qd16[column(details, "IOPS")], "12,641.97");        // MB/s x 256
  EXPECT_EQ(qd16[column(details, "RespTime")], "0.0791");       // 1000 / IOPS
  EXPECT_EQ(qd16[column(details, "MB_read")], "395.1");         // MB/s x 8
  EXPECT_EQ(qd16[column(details, "RespTime_Min_ms")], "");      // NULL stays empty
  EXPECT_EQ(qd16[column(details, "BlockSize")], "4096");
  EXPECT_EQ(qd16[column(details, "Notes")], "");
  EXPECT_TRUE(HistoryTests(sql(), uid + 1).empty());
}

// The tests' grid shows each test's notes once, in the order stored, also on
// both rows of a Description a run stores twice; another run's stay its own.
TEST_F(HistoryChartsTest, TheTestsGridShowsEachTestsNotes) {
  const int64_t uid = seed.AddRun("A", testing::Day(1), 100);
  const int64_t other = seed.AddRun("A", testing::Day(2), 100);
  seed.AddNote(uid, "Full, 4MB Seq write", "ram-backed", "figures are memory speed, not a drive's");
  seed.AddNote(uid, "Full, 4MB Seq write", "above-link", "faster than the drive's link: cached or compressed");
  seed.AddNote(uid, "Full, 4MB Seq write", "ram-backed", "figures are memory speed, not a drive's");
  seed.AddNote(other, "Full, 4KB random", "host-cache", "the host may cache");
  const std::vector<std::string>& columns = store::HistoryDetailGridColumns();
  const size_t notes = size_t(std::find(columns.begin(), columns.end(), "Notes") - columns.begin());
  const std::string both =
      "figures are memory speed, not a drive's; faster than the drive's link: cached or compressed";
  std::vector<std::string> shown;
  for (const std::vector<std::string>& test : HistoryTests(sql(), uid)) shown.push_back(test.at(notes));
  EXPECT_EQ(shown, (std::vector<std::string>{both, "", "", "", "", "", "", both, ""}));
}

}  // namespace
}  // namespace zv::charts
