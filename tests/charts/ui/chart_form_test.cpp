// The charts window over a seeded history, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include "charts/history_seed.h"
#include "charts/ui/chart_form.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"

namespace zv::testing {
namespace {

using ui::TChartForm_test1;

QLineSeries* Series(QChartView* view, const QString& name) {
  for (QAbstractSeries* series : view->chart()->series())
    if (series->name() == name) return qobject_cast<QLineSeries*>(series);
  return nullptr;
}

QStringList Names(QChartView* view) {
  QStringList names;
  for (QAbstractSeries* series : view->chart()->series()) names.append(series->name());
  return names;
}

QStringList ShownDates(QChartView* view) {
  QStringList dates;
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
      for (const QString& category : categories->categories()) dates.append(TChartForm_test1::ShownLabel(category));
  return dates;
}

QString AxisTitle(QChartView* view, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = view->chart()->axes(orientation);
  return axes.isEmpty() ? QString() : axes.first()->titleText();
}

QString LegendTitle(QChartView* view) {
  for (QGraphicsItem* item : view->chart()->legend()->childItems())
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) return text->text();
  return {};
}

class ChartFormTest : public ::testing::Test {
 protected:
  HistorySeed seed;
  RecordingHost host;
};

TEST_F(ChartFormTest, TabsChartsAndDriveListOfTwoDrives) {
  for (int day = 1; day <= 12; ++day) seed.AddRun("Alpha SSD", Day(day), 100 * day);
  seed.AddRun("Beta HDD", Day(3), 150);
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

  // Alpha has twelve runs: ten in the points chart, all in the MB/s chart.
  EXPECT_EQ(Series(form.pointsView(), "TOTAL")->count(), 10);
  EXPECT_EQ(ShownDates(form.pointsView()).last(), "01/10/26");
  EXPECT_EQ(Series(form.performanceView(), "READ")->count(), 12);
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(11).y(), 1200);

  drives->setCurrentIndex(1);  // both line charts follow the selector
  EXPECT_EQ(ShownDates(form.pointsView()), QStringList{"01/03/26"});
  EXPECT_EQ(Series(form.pointsView(), "READ")->at(0).y(), 150);
  EXPECT_EQ(Series(form.performanceView(), "WRITE")->at(0).y(), 75);
}

TEST_F(ChartFormTest, ThirtyRunsAtMostAndOneDayAveraged) {
  for (int day = 1; day <= 34; ++day) seed.AddRun("A", Day(day), 10 * day);
  seed.AddRun("B", Day(1, "08:00:00.000"), 100);
  seed.AddRun("B", Day(1, "20:00:00.000"), 300);
  seed.AddRun("B", Day(1, "21:00:00.000"), 5000, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);

  EXPECT_EQ(Series(form.pointsView(), "READ")->count(), 10);
  EXPECT_EQ(Series(form.performanceView(), "READ")->count(), 30);
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(29).y(), 300);

  form.driveSelector()->setCurrentText("B");
  EXPECT_EQ(ShownDates(form.pointsView()), (QStringList{"01/01/26", "01/01/26"}));
  EXPECT_EQ(Series(form.pointsView(), "READ")->count(), 2);
  ASSERT_EQ(Series(form.performanceView(), "READ")->count(), 1);
  EXPECT_EQ(Series(form.performanceView(), "READ")->at(0).y(), 200);
  EXPECT_EQ(Series(form.performanceView(), "RR 4K QD1")->at(0).y(), 2);
}

TEST_F(ChartFormTest, RadarShowsTheNewestRunsReadsWhicheverDrive) {
  seed.AddRun("A", Day(9), 100);
  seed.AddRun("B", Day(2), 800);
  seed.AddRun("A", Day(10), 1, /*complete=*/false);
  TChartForm_test1 form(seed.sql(), host);
  for (int drive = 0; drive < 2; ++drive) {
    form.driveSelector()->setCurrentIndex(drive);
    QLineSeries* reads = Series(form.radarView(), "Read");
    ASSERT_NE(reads, nullptr);
    EXPECT_TRUE(reads->isVisible());
    ASSERT_EQ(reads->count(), 7);  // six rows and the point that closes the ring
    EXPECT_EQ(reads->at(0).y(), 800);
    EXPECT_EQ(reads->at(3).y(), 32);  // 4K QD16
    QLineSeries* writes = Series(form.radarView(), "Write");
    ASSERT_NE(writes, nullptr);
    EXPECT_FALSE(writes->isVisible());
  }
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
  EXPECT_EQ(runs->model()->index(0, 0).data().toString(), QString::number(first));
  EXPECT_EQ(tests->model()->rowCount(), 8);
  EXPECT_EQ(tests->model()->index(0, 10).data().toDouble(), 100);  // MBs of the first test
  runs->selectRow(1);
  EXPECT_EQ(tests->model()->index(0, 10).data().toDouble(), 200);
  EXPECT_FALSE(runs->model()->flags(runs->model()->index(0, 4)) & Qt::ItemIsEditable);
  EXPECT_FALSE(tests->model()->flags(tests->model()->index(0, 4)) & Qt::ItemIsEditable);
  EXPECT_EQ(runs->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ChartFormTest, EmptyHistoryOpensWithEverythingEmpty) {
  TChartForm_test1 form(seed.sql(), host);
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.driveSelector()->count(), 0);
  for (QChartView* view : {form.pointsView(), form.performanceView(), form.radarView()})
    for (QAbstractSeries* series : view->chart()->series()) EXPECT_EQ(qobject_cast<QLineSeries*>(series)->count(), 0);
  EXPECT_EQ(form.historyGrid()->model()->rowCount(), 0);
  EXPECT_EQ(form.detailGrid()->model()->rowCount(), 0);
  EXPECT_TRUE(host.Errors().empty());
}

TEST_F(ChartFormTest, ChartTabsSaveTheirChartAsPng) {
  seed.AddRun("A", Day(1), 100);
  TChartForm_test1 form(seed.sql(), host);
  form.resize(800, 600);
  form.show();
  form.pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  const QStringList buttons = {"PointsChart_SavePNG", "PerformanceChart_SavePNG", "RadarChart_SavePNG"};
  for (const QString& name : buttons) EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name.toStdString();
  const std::string path = seed.dir.File("points.png");
  ASSERT_TRUE(TChartForm_test1::SaveChartTo(*form.pointsView(), QString::fromStdString(path)));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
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
  QTest::mouseDClick(f.window->benchmarks()->total_score, Qt::LeftButton);
  EXPECT_EQ(opened, "Charts");
  EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace zv::testing
