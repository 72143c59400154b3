#include "charts/ui/chart_form.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPolarChart>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <exception>
#include <map>

#include "charts/ui/text_table_model.h"
#include "core/host.h"
#include "shell/ui/qt_host.h"
#include "shell/ui/screenshot.h"
#include "store/chart_statements.h"

namespace zv::ui {
namespace {

// An axis keeps one category per distinct text, but a date repeats on a
// day with two runs: each repeat gets zero-width spaces to stay its own.
QStringList DistinctCategories(const std::vector<std::string>& texts) {
  QStringList categories;
  std::map<QString, int> seen;
  for (const std::string& text : texts) {
    const QString label = ToQString(text);
    const int repeats = seen[label]++;
    categories.append(label + QString(repeats, QChar(0x200B)));
  }
  return categories;
}

QChart* EmptyChart(QChart* chart, const QString& title) {
  chart->setTitle(title);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignRight);
  return chart;
}

// The legend's title above its entries.
void TitleLegend(QChart& chart, const QString& title) {
  QLegend* legend = chart.legend();
  legend->setContentsMargins(0, 18, 0, 0);
  auto* text = new QGraphicsSimpleTextItem(title, legend);
  text->setPos(6, 2);
}

void FillLineChart(QChart& chart, const charts::LineChartData& data, const QString& left_title) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  auto* dates = new QBarCategoryAxis;
  dates->setTitleText("DATE");
  dates->append(DistinctCategories(data.categories));
  auto* values = new QValueAxis;
  values->setTitleText(left_title);
  values->setMin(0);
  chart.addAxis(dates, Qt::AlignBottom);
  chart.addAxis(values, Qt::AlignLeft);
  double highest = 0;
  for (const charts::LineSeries& line : data.series) {
    auto* series = new QLineSeries;
    series->setName(ToQString(line.name));
    series->setPointsVisible(true);
    for (size_t i = 0; i < line.values.size(); ++i) {
      if (!line.values[i]) continue;
      series->append(double(i), *line.values[i]);
      highest = std::max(highest, *line.values[i]);
    }
    chart.addSeries(series);
    series->attachAxis(dates);
    series->attachAxis(values);
  }
  values->setMax(highest > 0 ? highest * 1.1 : 1);
}

}  // namespace

TChartForm_test1::TChartForm_test1(SQLite::Database& db, Host& host, QWidget* owner)
    : QDialog(owner), db_(db), host_(host) {
  setObjectName("ChartForm_test1");
  setWindowTitle("Charts");
  resize(900, 620);
  auto* layout = new QVBoxLayout(this);

  auto* panel = new QWidget(this);
  auto* panel_layout = new QHBoxLayout(panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  panel_layout->addWidget(new QLabel("Select drive", panel));
  cxComboBox1_ = new QComboBox(panel);
  cxComboBox1_->setObjectName("cxComboBox1");
  cxComboBox1_->setMinimumContentsLength(30);
  panel_layout->addWidget(cxComboBox1_);
  panel_layout->addStretch(1);
  layout->addWidget(panel);

  cxPageControl1_ = new QTabWidget(this);
  cxPageControl1_->setObjectName("cxPageControl1");
  layout->addWidget(cxPageControl1_, 1);

  auto* fixed_radar = EmptyChart(new QPolarChart, "Performance");
  for (const char* name : {"0 Fill", "8 percent"}) {
    auto* series = new QLineSeries;
    series->setName(name);
    fixed_radar->addSeries(series);
  }
  fixed_radar_view_ = new QChartView(fixed_radar);
  cxPageControl1_->addTab(fixed_radar_view_, "Radar");

  QChart* points = EmptyChart(new QChart, "Performance/Time");
  TitleLegend(*points, "LEGEND");
  points_view_ = new QChartView(points);
  points_view_->setObjectName("PointsChart");
  cxPageControl1_->addTab(BuildChartTab(points_view_), "Performence/time Points");

  QChart* performance = EmptyChart(new QChart, "Performance/Time");
  TitleLegend(*performance, "LEGEND");
  performance_view_ = new QChartView(performance);
  performance_view_->setObjectName("PerformanceChart");
  cxPageControl1_->addTab(BuildChartTab(performance_view_), "Performance/Time MB/s");

  radar_view_ = new QChartView(EmptyChart(new QPolarChart, "Radar Chart"));
  radar_view_->setObjectName("RadarChart");
  cxPageControl1_->addTab(BuildChartTab(radar_view_), "Radar");

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->setObjectName("Data");
  const auto grid = [splitter](const char* name) {
    auto* view = new QTableView(splitter);
    view->setObjectName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    return view;
  };
  history_grid_ = grid("HistoryGrid");
  detail_grid_ = grid("HistoryDetailGrid");
  const auto captions = [](const std::vector<std::string>& columns) {
    QStringList list;
    for (const std::string& column : columns) list.append(column == "COMPRESSION" ? "COMPR" : ToQString(column));
    return list;
  };
  history_model_ = new TextTableModel(captions(store::HistoryGridColumns()), this);
  detail_model_ = new TextTableModel(captions(store::HistoryDetailGridColumns()), this);
  history_grid_->setModel(history_model_);
  detail_grid_->setModel(detail_model_);
  const std::vector<std::string>& history_columns = store::HistoryGridColumns();
  for (int i = 0; i < int(history_columns.size()); ++i)
    if (history_columns[i] == "OC" || history_columns[i] == "CONTROLLER") history_grid_->setColumnHidden(i, true);
  cxPageControl1_->addTab(splitter, "Data");

  // The creation's order: the history rows, the drive list with its first
  // drive, the MB/s, radar and points statements; the fixed radar hidden.
  try {
    QVector<QStringList> rows;
    for (const store::HistoryGridRow& row : store::HistoryGridRows(db_)) {
      history_uids_.append(row.UID);
      QStringList texts;
      for (const std::string& value : row.values) texts.append(ToQString(value));
      rows.append(texts);
    }
    history_model_->SetRows(rows);
    for (const std::string& drive : charts::DriveList(db_)) cxComboBox1_->addItem(ToQString(drive));
  } catch (const std::exception& error) {
    Report(error);
  }
  connect(history_grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowDetails(); });
  if (!history_uids_.isEmpty()) history_grid_->selectRow(0);
  cxComboBox1_->setCurrentIndex(cxComboBox1_->count() > 0 ? 0 : -1);
  ShowDrive();
  ShowRadar();
  connect(cxComboBox1_, &QComboBox::currentIndexChanged, this, [this] { ShowDrive(); });
  cxPageControl1_->setTabVisible(0, false);
  cxPageControl1_->setCurrentWidget(splitter);
}

TChartForm_test1::~TChartForm_test1() = default;

QWidget* TChartForm_test1::BuildChartTab(QChartView* view) {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  view->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(view, 1);
  auto* save = new QPushButton("Save chart as PNG", tab);
  save->setObjectName(view->objectName() + "_SavePNG");
  layout->addWidget(save, 0, Qt::AlignRight);
  connect(save, &QPushButton::clicked, this, [this, view] {
    AskAndSaveWidgetPicture(*view, view->chart()->title().replace('/', '-') + ".png", "PNG files (*.png)", host_);
  });
  return tab;
}

bool TChartForm_test1::SaveChartTo(QChartView& view, const QString& path) { return SaveWidgetPicture(view, path); }

QString TChartForm_test1::ShownLabel(const QString& category) {
  QString shown = category;
  return shown.remove(QChar(0x200B));
}

void TChartForm_test1::ShowDrive() {
  const std::string drive = cxComboBox1_->currentText().toStdString();
  try {
    // The MB/s statement first, then the points, as the window reopens them.
    FillLineChart(*performance_view_->chart(), charts::PerformanceOverTime(db_, drive), "MB/s");
    FillLineChart(*points_view_->chart(), charts::PointsOverTime(db_, drive), "POINTS");
  } catch (const std::exception& error) {
    Report(error);
  }
}

void TChartForm_test1::ShowRadar() {
  auto& chart = static_cast<QPolarChart&>(*radar_view_->chart());
  try {
    const charts::RadarSeries reads = charts::LatestRuns(db_, "Read");
    const charts::RadarSeries writes = charts::LatestRuns(db_, "Write");
    auto* angles = new QCategoryAxis;
    angles->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QStringList labels = DistinctCategories(reads.labels);
    for (int i = 0; i < labels.size(); ++i) angles->append(labels[i], i);
    angles->setRange(0, std::max<qsizetype>(labels.size(), 1));
    auto* radius = new QValueAxis;
    radius->setMin(0);
    chart.addAxis(angles, QPolarChart::PolarOrientationAngular);
    chart.addAxis(radius, QPolarChart::PolarOrientationRadial);
    double highest = 0;
    for (const charts::RadarSeries* data : {&reads, &writes}) {
      auto* series = new QLineSeries;
      series->setName(ToQString(data->name));
      for (size_t i = 0; i < data->radius.size(); ++i) {
        series->append(double(i), data->radius[i]);
        highest = std::max(highest, data->radius[i]);
      }
      if (!data->radius.empty()) series->append(double(data->radius.size()), data->radius.front());  // closes the ring
      chart.addSeries(series);
      series->attachAxis(angles);
      series->attachAxis(radius);
      series->setVisible(data == &reads);  // the writes exist but are switched off
    }
    radius->setMax(highest > 0 ? highest * 1.1 : 1);
  } catch (const std::exception& error) {
    Report(error);
  }
}

void TChartForm_test1::ShowDetails() {
  const int row = history_grid_->currentIndex().row();
  QVector<QStringList> rows;
  if (row >= 0 && row < history_uids_.size()) {
    try {
      for (const std::vector<std::string>& detail : store::HistoryDetailGridRows(db_, history_uids_[row])) {
        QStringList texts;
        for (const std::string& value : detail) texts.append(ToQString(value));
        rows.append(texts);
      }
    } catch (const std::exception& error) {
      Report(error);
    }
  }
  detail_model_->SetRows(rows);
}

void TChartForm_test1::Report(const std::exception& error) { host_.ShowError(error.what()); }

void ShowChartsWindow(SQLite::Database& db, Host& host, QWidget* owner) {
  TChartForm_test1 form(db, host, owner);
  form.exec();
}

}  // namespace zv::ui
