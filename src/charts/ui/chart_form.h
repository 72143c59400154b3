// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Charts" window: a drive's stored history as line charts over time, a
// radar of the newest run, and the history rows in two read-only grids
// (runs, and the tests of the selected run). Opened modally from the total
// score; it only reads the database.

#include <QDialog>
#include <QList>

#include "charts/history_charts.h"

class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QTabWidget;
class QTableView;
class QGraphicsSimpleTextItem;

namespace SQLite {
class Database;
}

namespace zv {
class Host;
}

namespace zv::ui {

class TextTableModel;

class TChartForm_test1 : public QDialog {
  Q_OBJECT

 public:
  TChartForm_test1(SQLite::Database& db, Host& host, QWidget* owner = nullptr);
  ~TChartForm_test1() override;

  QComboBox* driveSelector() const { return cxComboBox1_; }
  QTabWidget* pages() const { return cxPageControl1_; }
  QChartView* pointsView() const { return points_view_; }
  QChartView* performanceView() const { return performance_view_; }
  QChartView* radarView() const { return radar_view_; }
  QTableView* historyGrid() const { return history_grid_; }
  QTableView* detailGrid() const { return detail_grid_; }

  // Selects the drive listed under `name` (a DriveList() name); false when
  // none is.
  bool SelectDrive(const QString& name);

  // The picture of a chart tab's chart as PNG; false when it can't be saved.
  static bool SaveChartTo(QChartView& view, const QString& path);
  // An axis category's text as shown (repeated dates carry invisible marks).
  static QString ShownLabel(const QString& category);

 private:
  QWidget* BuildChartTab(QChartView* view);
  void ShowDrive();
  void ShowRadar();
  void ShowDetails();
  void Report(const std::exception& error);

  SQLite::Database& db_;
  Host& host_;
  QComboBox* cxComboBox1_ = nullptr;
  QTabWidget* cxPageControl1_ = nullptr;
  QChartView* fixed_radar_view_ = nullptr;
  QChartView* points_view_ = nullptr;
  QChartView* performance_view_ = nullptr;
  QChartView* radar_view_ = nullptr;
  QTableView* history_grid_ = nullptr;
  QTableView* detail_grid_ = nullptr;
  TextTableModel* history_model_ = nullptr;
  TextTableModel* detail_model_ = nullptr;
  QList<qint64> history_uids_;
};

// Creates the window owned by `owner`, shows it modally and releases it.
void ShowChartsWindow(SQLite::Database& db, Host& host, QWidget* owner);

// Draws `chart` as the charts window shows it at its default size, without
// showing the window, into the PNG file `path`. `drive` empty: the first
// drive of the list, as the window opens with; the radar shows the newest
// run of any drive. Returns "" when written, else why nothing was.
QString ExportChartPicture(SQLite::Database& db, Host& host, charts::HistoryChart chart, const QString& drive,
                           const QString& path);

}  // namespace zv::ui
