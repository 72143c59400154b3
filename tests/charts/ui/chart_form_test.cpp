// SPDX-License-Identifier: GPL-3.0-or-later
// The charts window over a seeded history, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QMenu>
#include <QMenuBar>
#include <QLegend>
#include <QLineSeries>
#include <QTabWidget>
#include <QScatterSeries>
#include <QTableView>
#include <QToolTip>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>

#include "charts/history_seed.h"
#include "charts/ui/chart_form.h"
#include "core/text_format.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

using ui::TChartForm_test1;

// Returns the first series of the chart whose name matches, cast to a line series; a missing name
// gives nullptr, and so does a match that is not a QLineSeries, such as the "Noted" scatter
// series.
QLineSeries* Series(QChartView* view, const QString& name) {
  for (QAbstractSeries* series : view->chart()->series())
    if (series->name() == name) return qobject_cast<QLineSeries*>(series);
  return nullptr;
}

// Keeps the chart's own series order, so tests that compare against a list also check the order in
// which the form added its lines.
QStringList Names(QChartView* view) {
  QStringList names;
  for (QAbstractSeries* series : view->chart()->series()) names.append(series->name());
  return names;
}

// Only QBarCategoryAxis axes count, so the radar's QCategoryAxis is skipped and a radar view gives
// an empty list; each category goes through ShownLabel so that it can be compared with the plain
// date text the tests expect.
QStringList ShownDates(QChartView* view) {
  QStringList dates;
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
      for (const QString& category : categories->categories()) dates.append(TChartForm_test1::ShownLabel(category));
  return dates;
}

// Reads only the first axis of the given orientation, and gives an empty QString when the chart
// has no axis that way.
QString AxisTitle(QChartView* view, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = view->chart()->axes(orientation);
  return axes.isEmpty() ? QString() : axes.first()->titleText();
}

// Legend children are QGraphicsItems, not QObjects, so dynamic_cast is used rather than
// qobject_cast; the first simple text item is taken as the legend's title, and an empty string
// means none was found.
QString LegendTitle(QChartView* view) {
  for (QGraphicsItem* item : view->chart()->legend()->childItems())
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) return text->text();
  return {};
}

// Each test gets a fresh seeded store and a RecordingHost; the form is a local of the test body,
// so it is destroyed before both of them.
class ChartFormTest : public ::testing::Test {
 protected:
  HistorySeed seed;
  RecordingHost host;
};

TEST_F(ChartFormTest, TabsChartsAndDriveListOfTwoDrives) {
  // Alpha's figure is 100 times the day, so its day-12 run carries 1200, which is the last MB/s
  // READ value checked below.
  for (int day = 1; day <= 12; ++day) seed.AddRun("Alpha SSD", Day(day), 100 * day);
  seed.AddRun("Beta HDD", Day(3), 150);
  // An incomplete run is the drive's only run, so Gamma must not reach the selector, which leaves
  // two entries.
  seed.AddRun("Gamma stopped", Day(4), 1, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);

  EXPECT_EQ(form.windowTitle(), "Charts");
  QComboBox* drives = form.driveSelector();
  ASSERT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->itemText(0), "Alpha SSD");
  EXPECT_EQ(drives->itemText(1), "Beta HDD");
  EXPECT_EQ(drives->currentIndex(), 0);

  QTabWidget* tabs = form.pages();
  const QStringList captions = {"Radar", "Performence/time Points", "Performance/Time MB/s", "Radar", "Data"};
  ASSERT_EQ(tabs->count(), captions.size());
  for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), captions[i]);
  // The first of the two "Radar" tabs stays hidden, and the form opens on the Data tab rather than
  // on the first visible chart.
  EXPECT_FALSE(tabs->isTabVisible(0));
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Data");

  EXPECT_EQ(form.pointsView()->chart()->title(), "Performance/Time");
  EXPECT_EQ(AxisTitle(form.pointsView(), Qt::Horizontal), "DATE");
  EXPECT_EQ(AxisTitle(form.pointsView(), Qt::Vertical), "POINTS");
  EXPECT_EQ(LegendTitle(form.pointsView()), "LEGEND");
  EXPECT_EQ(Names(form.pointsView()), (QStringList{"READ", "WRITE", "TOTAL"}));
  EXPECT_EQ(AxisTitle(form.performanceView(), Qt::Vertical), "MB/s");
  EXPECT_EQ(LegendTitle(form.performanceView()), "LEGEND");
  EXPECT_EQ(Names(form.performanceView()), (QStringList{"READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1"}));
  EXPECT_EQ(form.radarView()->chart()->title(), "Radar Chart");

  // Alpha has twelve runs: the newest ten in the points chart, all in the
  // MB/s chart.
  EXPECT_EQ(Series(form.pointsView(), "TOTAL")->count(), 10);
  // Of days 1 to 12, the newest ten are days 3 to 12, so the points axis starts at day 3 and ends
  // at day 12.
  EXPECT_EQ(ShownDates(form.pointsView()).first(), "01/03/26 10:00");
  EXPECT_EQ(ShownDates(form.pointsView()).last(), "01/12/26 10:00");
  // The MB/s chart keeps all twelve runs, and index 11 is day 12, whose READ equals the seeded 100
  // × 12.
  EXPECT_EQ(Series(form.performanceView(), "READ")->count(), 12);
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(11).y(), 1200);

  // Changing the selector alone redraws both line charts; Beta's single run makes a one-category
  // axis.
  drives->setCurrentIndex(1);  // both line charts follow the selector
  EXPECT_EQ(ShownDates(form.pointsView()), QStringList{"01/03/26 10:00"});
  EXPECT_EQ(Series(form.pointsView(), "READ")->at(0).y(), 150);
  // The expected 75 is half of Beta's seeded 150.
  EXPECT_EQ(Series(form.performanceView(), "WRITE")->at(0).y(), 75);
}

TEST_F(ChartFormTest, ThirtyRunsAtMostAndOneDayAveraged) {
  // Thirty-four daily runs of A, with a figure of 10 × day: the MB/s chart keeps the newest
  // thirty, days 5 to 34, so it runs from 50 to 340, while the points chart keeps ten.
  for (int day = 1; day <= 34; ++day) seed.AddRun("A", Day(day), 10 * day);
  seed.AddRun("B", Day(1, "08:00:00.000"), 100);
  seed.AddRun("B", Day(1, "20:00:00.000"), 300);
  // This incomplete 21:00 run carries 5000; if it were counted, the day's average below would not
  // be 200.
  seed.AddRun("B", Day(1, "21:00:00.000"), 5000, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);

  EXPECT_EQ(Series(form.pointsView(), "READ")->count(), 10);
  EXPECT_EQ(Series(form.performanceView(), "READ")->count(), 30);
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(0).y(), 50);  // day 5
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(29).y(), 340);

  form.driveSelector()->setCurrentText("B");
  // The points chart keeps B's two complete runs as separate categories, while the MB/s chart
  // merges a day into one point whose label spans the first and last times.
  EXPECT_EQ(ShownDates(form.pointsView()), (QStringList{"01/01/26 08:00", "01/01/26 20:00"}));
  EXPECT_EQ(ShownDates(form.performanceView()), QStringList{"01/01/26 08:00-20:00"});
  EXPECT_EQ(Series(form.pointsView(), "READ")->count(), 2);
  ASSERT_EQ(Series(form.performanceView(), "READ")->count(), 1);
  // The two complete runs of the day average to (100 + 300) / 2 = 200.
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(0).y(), 200);
  EXPECT_EQ(Series(form.performanceView(), "RR 4K QD1")->at(0).y(), 2);
}

TEST_F(ChartFormTest, RadarShowsTheNewestRunsReadsWhicheverDrive) {
  // B's run is dated day 2 but is added after A's day-9 run, and the incomplete A run added last
  // is passed over; the 800 expected for both selector positions shows that the radar follows the
  // last complete run added, whatever the drive.
  seed.AddRun("A", Day(9), 100);
  seed.AddRun("B", Day(2), 800);
  seed.AddRun("A", Day(10), 1, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);
  for (int drive = 0; drive < 2; ++drive) {
    form.driveSelector()->setCurrentIndex(drive);
    QLineSeries* reads = Series(form.radarView(), "Read");
    ASSERT_NE(reads, nullptr);
    EXPECT_TRUE(reads->isVisible());
    // The ring closes by repeating its first point, so index 0 and index 6 hold the same test.
    ASSERT_EQ(reads->count(), 7);  // six rows and the point that closes the ring
    EXPECT_EQ(reads->at(0).y(), 800);
    EXPECT_EQ(reads->at(3).y(), 32);  // 4K QD16
    QLineSeries* writes = Series(form.radarView(), "Write");
    ASSERT_NE(writes, nullptr);
    // The Write series exists on the radar but is hidden, which is why later loops skip invisible
    // series.
    EXPECT_FALSE(writes->isVisible());
  }
  // The angle axis is a QCategoryAxis with one label per test, in the same order as the Read
  // points, so label 3 names the point at index 3.
  auto* angles = qobject_cast<QCategoryAxis*>(form.radarView()->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(angles, nullptr);
  EXPECT_EQ(angles->categoriesLabels().value(3), "Ran Read 4KB QD16");
}

TEST_F(ChartFormTest, DataGridsAreReadOnlyMasterAndDetail) {
  const int64_t first = seed.AddRun("A", Day(1), 100);
  seed.AddRun("B", Day(2), 200, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);
  QTableView* runs = form.historyGrid();
  QTableView* tests = form.detailGrid();
  EXPECT_EQ(runs->model()->rowCount(), 2);  // the history lists incomplete runs too
  EXPECT_EQ(runs->model()->headerData(2, Qt::Horizontal).toString(), "COMPR");
  EXPECT_TRUE(runs->isColumnHidden(8));    // OC
  EXPECT_TRUE(runs->isColumnHidden(10));   // CONTROLLER
  // Column 0 holds the run id that AddRun returned, and the first run comes first in the grid.
  EXPECT_EQ(runs->model()->index(0, 0).data().toString(), QString::number(first));
  // The detail grid opens on the history's first row and lists its nine tests; selecting another
  // run replaces them.
  EXPECT_EQ(tests->model()->rowCount(), 9);
  EXPECT_EQ(tests->model()->index(1, 10).data().toString(), "100.00");  // MBs of the sequential read
  runs->selectRow(1);
  EXPECT_EQ(tests->model()->index(1, 10).data().toString(), "200.00");
  // Both models must lack ItemIsEditable, and the view must lack edit triggers, so no cell can be
  // edited through either path.
  EXPECT_FALSE(runs->model()->flags(runs->model()->index(0, 4)) & Qt::ItemIsEditable);
  EXPECT_FALSE(tests->model()->flags(tests->model()->index(0, 4)) & Qt::ItemIsEditable);
  EXPECT_EQ(runs->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// A store of years opens with a page of runs; scrolling to the end reads
// the next, in order, and a run from a later page shows its own tests.
TEST_F(ChartFormTest, TheRunsGridReadsTheHistoryAPageAtATime) {
  {
    // The 1200 inserts share one transaction that commits once; leaving the scope without commit()
    // would roll them back.
    SQLite::Transaction transaction(seed.sql());
    // `i % 28` keeps every date within days 1 to 28, while the figure 100 + i differs for each
    // run.
    for (int i = 0; i < 1200; ++i) seed.AddRun("A", Day(1 + i % 28), 100 + i);
    transaction.commit();
  }
  TChartForm_test1 form(seed.sql(), host);
  QTableView* runs = form.historyGrid();
  QAbstractItemModel* model = runs->model();
  const int first_page = model->rowCount();
  EXPECT_GT(first_page, 0);
  // A first page strictly between 0 and 1200 shows that the model loads lazily.
  EXPECT_LT(first_page, 1200) << "the whole history was read at the start";
  while (model->canFetchMore({})) model->fetchMore({});
  ASSERT_EQ(model->rowCount(), 1200);
  // Ids run from 1 to 1200 in insertion order, so row r holds id r + 1; the rows on both sides of
  // the first page's end are checked to confirm that no run is skipped or repeated where the pages
  // meet.
  for (int row : {0, first_page - 1, first_page, 1199})
    EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1)) << row;
  // Row first_page + 3 is run i = first_page + 3, with the figure 100 + i; if first_page were 256,
  // the detail would read "359.00".
  runs->selectRow(first_page + 3);
  EXPECT_EQ(form.detailGrid()->model()->index(1, 10).data().toString(),
            QString::number(100 + first_page + 3) + ".00");  // MBs of its sequential read
}

TEST_F(ChartFormTest, EmptyHistoryOpensWithEverythingEmpty) {
  TChartForm_test1 form(seed.sql(), host);
  // Showing the form and processing events lets any deferred filling of the views run before the
  // checks are made.
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.driveSelector()->count(), 0);
  for (QChartView* view : {form.pointsView(), form.performanceView(), form.radarView()})
    for (QAbstractSeries* series : view->chart()->series()) EXPECT_EQ(qobject_cast<QLineSeries*>(series)->count(), 0);
  EXPECT_EQ(form.historyGrid()->model()->rowCount(), 0);
  EXPECT_EQ(form.detailGrid()->model()->rowCount(), 0);
  // An empty store is not an error, so nothing may reach the host's error list.
  EXPECT_TRUE(host.Errors().empty());
}

TEST_F(ChartFormTest, ChartTabsSaveTheirChartAsPng) {
  seed.AddRun("A", Day(1), 100);
  TChartForm_test1 form(seed.sql(), host);
  // The form is given a size and shown, so the chart has a real area to render into the image.
  form.resize(800, 600);
  form.show();
  form.pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  const QStringList buttons = {"PointsChart_SavePNG", "PerformanceChart_SavePNG", "RadarChart_SavePNG"};
  // The save buttons are found by object name, so renaming one breaks this check.
  for (const QString& name : buttons) EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name.toStdString();
  const std::string path = seed.dir.File("points.png");
  ASSERT_TRUE(TChartForm_test1::SaveChartTo(*form.pointsView(), QString::fromStdString(path)));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file must start with the standard eight-byte PNG signature.
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// The value axes ran from the first series' smallest value: WRITE and the
// random reads were drawn below the plot, a 9 % drop filled the height, and
// the radar put its smallest test at the centre. Each point must lie in the
// plot at the height (or radius) its value gives on an axis from 0.
TEST_F(ChartFormTest, EverySeriesIsDrawnInsideItsPlotOnAxesFromZero) {
  SeedSeveralRuns(seed);
  TChartForm_test1 form(seed.sql(), host);
  // SelectDrive returns true only when the name is in the selector.
  ASSERT_TRUE(form.SelectDrive("Samsung SSD 860 EVO 500GB"));
  form.show();
  for (QChartView* view : {form.pointsView(), form.performanceView(), form.radarView()}) {
    SCOPED_TRACE(view->objectName().toStdString());
    // Bringing the chart's tab forward and processing events lays the view out, so that plotArea
    // and mapToPosition reflect real geometry.
    form.pages()->setCurrentWidget(view->parentWidget());
    QCoreApplication::processEvents();
    QChart* chart = view->chart();
    QValueAxis* values = nullptr;
    for (QAbstractAxis* axis : chart->axes())
      if (auto* value_axis = qobject_cast<QValueAxis*>(axis)) values = value_axis;
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->min(), 0);
    const QRectF plot = chart->plotArea();
    // A half-pixel margin absorbs rounding in mapToPosition for points on the plot's edge.
    const QRectF inside = plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    const bool radar = view == form.radarView();
    int points = 0;
    for (QAbstractSeries* abstract : chart->series()) {
      // QXYSeries covers both the line series and the Noted scatter series.
      auto* series = qobject_cast<QXYSeries*>(abstract);  // the lines, and the marks of noted runs
      if (!series->isVisible()) continue;  // the radar's switched-off writes are not drawn
      SCOPED_TRACE(series->name().toStdString());
      // The loop starts `lowest` at the axis maximum and lowers it to the series' smallest value.
      double lowest = values->max();
      for (const QPointF& point : series->points()) {
        lowest = std::min(lowest, point.y());
        const QPointF at = chart->mapToPosition(point, series);
        EXPECT_TRUE(inside.contains(at)) << point.x() << "," << point.y() << " drawn at " << at.x() << "," << at.y();
        // On the radar, a value is its distance from the plot's centre over half the width; on a
        // line chart, it is the height above the bottom over the plot's height. For example, 250
        // on an axis whose maximum is 1000 should sit at 0.25, within 0.01.
        const double share = radar ? QLineF(plot.center(), at).length() / (plot.width() / 2)
                                   : (plot.bottom() - at.y()) / plot.height();
        EXPECT_NEAR(share, point.y() / values->max(), 0.01) << point.y();
        ++points;
      }
      EXPECT_GT(lowest, 0);  // the smallest value is drawn above the origin, not at it
    }
    // At least one full ring of seven radar points, or thirty points on each line chart.
    EXPECT_GE(points, radar ? 7 : 30);
  }
}

// The points of `view`'s line series at the categories `at`, in the order
// of x.
QList<QPointF> PointsAt(QChartView* view, const QList<int>& at) {
  QList<QPointF> points;
  for (QAbstractSeries* abstract : view->chart()->series())
    if (auto* line = qobject_cast<QLineSeries*>(abstract))
      for (const QPointF& point : line->points())
        if (at.contains(qRound(point.x()))) points.append(point);
  // A stable sort keeps the series order among points of equal x, which lets the result be
  // compared list for list with the sorted marks.
  std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
  return points;
}

QScatterSeries* NotedSeries(QChartView* view) {
  for (QAbstractSeries* series : view->chart()->series())
    if (series->name() == "Noted") return qobject_cast<QScatterSeries*>(series);
  return nullptr;
}

// A run with notes is marked at each of its points, and only such a run; a
// day averaged into one MB/s point is marked for a noted run of that day.
// Resting on a mark shows its date and the notes' texts.
TEST_F(ChartFormTest, NotedRunsAreMarkedAtEveryPointWithTheirNotesOnHover) {
  const std::string link = "faster than the drive's link: cached or compressed";
  seed.AddNote(seed.AddRun("A", Day(1), 100), "Full, 4KB random", "ram-backed",
               "figures are memory speed, not a drive's");
  seed.AddRun("A", Day(2), 200);
  seed.AddRun("A", Day(3, "09:00:00.000"), 300);
  // Day 3 has two runs, at 09:00 and 18:00, and only the later one is noted; both of its notes
  // carry the same text.
  const int64_t noted = seed.AddRun("A", Day(3, "18:00:00.000"), 400);
  seed.AddNote(noted, "Full, 4MB Seq read", "above-link", link);
  seed.AddNote(noted, "Full, 4MB Seq write", "above-link", link);
  seed.AddRun("B", Day(1), 100);
  TChartForm_test1 form(seed.sql(), host);

  const struct {
    QChartView* view;
    QList<int> noted;
  } cases[] = {{form.pointsView(), {0, 3}}, {form.performanceView(), {0, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view->objectName().toStdString());
    QScatterSeries* marks = NotedSeries(c.view);
    ASSERT_NE(marks, nullptr);
    // The Noted series is added after every line series, so its marks draw on top of the lines.
    EXPECT_EQ(Names(c.view).last(), "Noted");
    QList<QPointF> marked = marks->points();
    std::stable_sort(marked.begin(), marked.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    // Marks must match, point for point, every line's values at the noted categories, and no
    // others.
    EXPECT_EQ(marked, PointsAt(c.view, c.noted));
  }

  form.show();
  QScatterSeries* marks = NotedSeries(form.pointsView());
  // The signal is emitted directly to stand in for the pointer resting on the last mark in the
  // series' order, which here is the day-3 18:00 run on the TOTAL line.
  emit marks->hovered(marks->points().last(), true);
  EXPECT_TRUE(QToolTip::isVisible());
  // The date, the figure in the line's own name, and the notes.
  EXPECT_EQ(QToolTip::text(), "01/03/26 18:00\nTOTAL: " +
                                  QString::fromStdString(FormatFixed(marks->points().last().y(), 2)) + " POINTS\n" +
                                  QString::fromStdString(link));
  // Every point tells its date and figure, noted or not.
  QLineSeries* reads = Series(form.performanceView(), "READ");
  // Point 1 of the MB/s READ line is the unnoted day 2; it still gets a tip, but without a notes
  // line.
  emit reads->hovered(reads->at(1), true);
  EXPECT_EQ(QToolTip::text(), "01/02/26 10:00\nREAD: " + QString::fromStdString(FormatFixed(reads->at(1).y(), 2)) + " MB/s")
      << QToolTip::text().toStdString();
  emit reads->hovered(reads->at(1), false);
  emit marks->hovered(marks->points().last(), false);
  // The tip may hide after a delay, so the test waits up to five seconds rather than checking at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));

  // B has no notes, so the points chart has no Noted series and the MB/s chart lists only its five
  // lines.
  form.driveSelector()->setCurrentText("B");
  EXPECT_EQ(NotedSeries(form.pointsView()), nullptr);
  EXPECT_EQ(Names(form.performanceView()), (QStringList{"READ", "WRITE", "RR 4K QD16", "RR 4K QD4", "RR 4K QD1"}));
}

// "mm/dd/yy hh:nn" under each of 30 runs doesn't fit side by side: the
// labels stand upright instead of being cut to "...".
TEST_F(ChartFormTest, DateLabelsAreShownWholeAtTheWindowsSize) {
  for (int day = 1; day <= 28; ++day) seed.AddRun("A", Day(day), 100 + day);
  // Day 28 gains a second run at 11:30, and day 29 adds one more, for thirty runs over 29 days.
  seed.AddRun("A", Day(28, "11:30:00.000"), 90);
  seed.AddRun("A", Day(29, "12:00:00.000"), 90);
  TChartForm_test1 form(seed.sql(), host);
  form.show();
  for (QChartView* view : {form.pointsView(), form.performanceView()}) {
    SCOPED_TRACE(view->objectName().toStdString());
    form.pages()->setCurrentWidget(view->parentWidget());
    QCoreApplication::processEvents();
    QStringList shown;
    // Visible text items in the scene include the axis labels; ShownLabel turns them into the same
    // form ShownDates gives.
    for (QGraphicsItem* item : view->scene()->items())
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
        if (text->isVisible()) shown.append(TChartForm_test1::ShownLabel(text->toPlainText()));
      }
    for (const QString& text : shown)
      EXPECT_FALSE(text.contains("...") || text.contains(QChar(0x2026))) << text.toStdString();

    const QStringList dates = ShownDates(view);
    // The points chart keeps its newest ten runs, while the MB/s chart merges day 28 and so has 29
    // categories.
    EXPECT_EQ(dates.size(), view == form.pointsView() ? 10 : 29);
    for (const QString& date : dates) EXPECT_TRUE(shown.contains(date)) << date.toStdString();
  }
  EXPECT_TRUE(ShownDates(form.performanceView()).contains("01/28/26 10:00-11:30"));
  EXPECT_TRUE(ShownDates(form.pointsView()).contains("01/28/26 11:30"));
}

TEST_F(ChartFormTest, DataGridShowsWholeDescriptionsAndFormattedTimes) {
  seed.AddRun("A", Day(1), 500);
  TChartForm_test1 form(seed.sql(), host);
  form.show();
  form.pages()->setCurrentIndex(4);
  QCoreApplication::processEvents();
  QTableView* tests = form.detailGrid();
  QAbstractItemModel* model = tests->model();
  const QFontMetrics metrics(tests->font());
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < model->columnCount(); ++column) {
      const QString text = model->index(row, column).data().toString();
      // Each column must be at least as wide as the advance of its widest text in the grid's font,
      // so no cell is cut.
      EXPECT_GE(tests->columnWidth(column), metrics.horizontalAdvance(text)) << text.toStdString();
    }
  EXPECT_EQ(model->index(4, 2).data().toString(), "Full, 4KB random QD16");
  EXPECT_EQ(model->index(4, 7).data().toString(), "0.1953");  // RespTime, ms: 1000 / 5,120 IOPS
  QTableView* runs = form.historyGrid();
  // Column 12 of the history grid shows the run's read points with two decimals.
  EXPECT_EQ(runs->model()->index(0, 12).data().toString(), "500.00");  // READ_PTS
}

TEST_F(ChartFormTest, AModelLessDriveIsListedByItsMountPoint) {
  // The volume must be set before AddRun, since a run with an empty model is listed by this mount
  // point.
  seed.volume = "/mnt/ram";
  seed.AddRun("", Day(1), 3000);
  seed.AddRun("Samsung SSD", Day(2), 500);
  TChartForm_test1 form(seed.sql(), host);
  QComboBox* drives = form.driveSelector();
  ASSERT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->itemText(0), "/mnt/ram");
  EXPECT_EQ(Series(form.pointsView(), "READ")->at(0).y(), 3000);
  EXPECT_TRUE(form.SelectDrive("Samsung SSD"));
  EXPECT_EQ(Series(form.pointsView(), "READ")->at(0).y(), 500);
  // An unknown name leaves the selection as it was and returns false.
  EXPECT_FALSE(form.SelectDrive("Unknown"));
}

TEST(ChartsFromTheMainWindow, TheHistoryChartsMenuItemOpensTheChartsModally) {
  GuiFixture f;
  f.window->show();
  QAction* item = nullptr;
  // Menu texts are compared with their mnemonic markers removed, so "&Benchmarks" still matches.
  for (QAction* menu : f.window->menuBar()->actions())
    if (menu->menu() && ui::WithoutMnemonic(menu->text()) == "Benchmarks")
      for (QAction* action : menu->menu()->actions())
        if (ui::WithoutMnemonic(action->text()) == "History charts…") item = action;
  ASSERT_NE(item, nullptr);
  QString opened;
  // While the modal dialog's loop runs inside trigger(), this timer's callback still fires every
  // 10 ms; closing the dialog lets trigger() return, so the test cannot hang.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->windowTitle() == "Charts") {
      opened = dialog->windowTitle();
      dialog->close();
    }
  });
  closer.start(10);
  item->trigger();
  // The title is recorded only if a modal "Charts" window was active while trigger() ran.
  EXPECT_EQ(opened, "Charts");
}

TEST(ChartsFromTheMainWindow, DoubleClickOnTheTotalScoreOpensTheChartsModally) {
  GuiFixture f;
  f.window->show();
  QString opened;
  bool modal = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->windowTitle() == "Charts") {
      opened = dialog->windowTitle();
      modal = dialog->isModal();
      dialog->close();
    }
  });
  closer.start(10);
  // A double click on the total score label opens the same modal charts window, and the timer
  // closes it in the same way.
  QTest::mouseDClick(f.window->benchmarks()->total_score, Qt::LeftButton);
  EXPECT_EQ(opened, "Charts");
  EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace zv::testing
