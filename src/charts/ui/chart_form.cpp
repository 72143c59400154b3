// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ui/chart_form.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHash>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPolarChart>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "charts/ui/text_table_model.h"
#include "core/host.h"
#include "core/text_format.h"
#include "store/chart_statements.h"
#include "widgets/qt_strings.h"
#include "widgets/screenshot.h"

namespace zv::ui {
namespace {

// The outline of a noted point's badge: dark, so the badge reads on the
// chart's white and around the line's own colour.
const QColor kNotedBorder(60, 60, 60);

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

// Attaching a series to an axis fits the axis to the series, so the range
// is set after every series is attached: from 0, so a 9 % drop reads as 9 %
// and no series is drawn below the plot.
void RangeFromZero(QValueAxis& axis, double highest) {
  axis.setRange(0, highest > 0 ? highest * 1.1 : 1);
  axis.applyNiceNumbers();
}

// Dates with times don't fit side by side once a chart holds many runs; they
// are then turned upright rather than cut to "...".
void FitCategoryLabels(QChart& chart, QBarCategoryAxis& dates) {
  const QStringList categories = dates.categories();
  if (categories.isEmpty()) return;
  const QFontMetrics metrics(dates.labelsFont());
  int widest = 0;
  for (const QString& category : categories) widest = std::max(widest, metrics.horizontalAdvance(category));
  const qreal slot = chart.plotArea().width() / categories.size();
  const int angle = widest + metrics.averageCharWidth() * 2 > slot ? -90 : 0;
  if (dates.labelsAngle() != angle) dates.setLabelsAngle(angle);
}

// What the pointer resting on a point shows: the run's date, the series'
// figure and the run's notes.
QString PointTip(const charts::LineChartData& data, int at, const QString& series, double value, const QString& unit) {
  if (at < 0 || at >= int(data.categories.size())) return {};
  QStringList lines{ToQString(data.categories[size_t(at)]),
                    series + ": " + ToQString(FormatFixed(value, 2)) + " " + unit};
  if (size_t(at) < data.notes.size())
    for (const std::string& text : data.notes[size_t(at)]) lines.append(ToQString(text));
  return lines.join('\n');
}

void ShowTipWhileHovered(QXYSeries& series, std::function<QString(const QPointF&)> tip) {
  QObject::connect(&series, &QXYSeries::hovered, &series, [tip = std::move(tip)](const QPointF& point, bool entered) {
    if (entered)
      QToolTip::showText(QCursor::pos(), tip(point));
    else
      QToolTip::hideText();
  });
}

// The runs whose figures got plausibility notes: a badge in its line's own
// colour, ringed dark, on each of their points (a series of its own,
// "Noted", only when there are such runs), so a day of noted runs still
// shows which line is which.
void MarkNotedRuns(QChart& chart, const std::shared_ptr<const charts::LineChartData>& kept,
                   const QList<QLineSeries*>& lines, QBarCategoryAxis& dates, QValueAxis& values, const QString& unit) {
  const charts::LineChartData& data = *kept;
  auto* noted = new QScatterSeries;
  QList<QColor> colours;
  QList<QString> owners;
  for (size_t i = 0; i < data.notes.size(); ++i) {
    if (data.notes[i].empty()) continue;
    for (size_t s = 0; s < data.series.size() && s < size_t(lines.size()); ++s) {
      const charts::LineSeries& line = data.series[s];
      if (i >= line.values.size() || !line.values[i]) continue;
      noted->append(double(i), *line.values[i]);
      colours.append(lines[int(s)]->color());
      owners.append(lines[int(s)]->name());
    }
  }
  if (noted->count() == 0) {
    delete noted;
    return;
  }
  noted->setName("Noted");
  noted->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  noted->setMarkerSize(13);
  noted->setColor(QColor(255, 221, 0));
  noted->setBorderColor(kNotedBorder);
  noted->setPen(QPen(kNotedBorder, 2));
  for (int k = 0; k < colours.size(); ++k) noted->setPointConfiguration(k, QXYSeries::PointConfiguration::Color, colours[k]);
  chart.addSeries(noted);
  noted->attachAxis(&dates);
  noted->attachAxis(&values);
  ShowTipWhileHovered(*noted, [kept, noted, owners, unit](const QPointF& point) {
    const int k = int(noted->points().indexOf(point));
    return PointTip(*kept, qRound(point.x()), owners.value(k), point.y(), unit);
  });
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
  chart.addAxis(dates, Qt::AlignBottom);
  chart.addAxis(values, Qt::AlignLeft);
  // The tooltips read the figures after this call has returned.
  const auto kept = std::make_shared<const charts::LineChartData>(data);
  double highest = 0;
  QList<QLineSeries*> lines;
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
    ShowTipWhileHovered(*series, [kept, series, left_title](const QPointF& point) {
      return PointTip(*kept, qRound(point.x()), series->name(), point.y(), left_title);
    });
    lines.append(series);
  }
  MarkNotedRuns(chart, kept, lines, *dates, *values, left_title);
  RangeFromZero(*values, highest);
  FitCategoryLabels(chart, *dates);
}

void FitDatesOnResize(QChart& chart) {
  QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [&chart] {
    for (QAbstractAxis* axis : chart.axes(Qt::Horizontal))
      if (auto* dates = qobject_cast<QBarCategoryAxis*>(axis)) FitCategoryLabels(chart, *dates);
  });
}

// A line chart over time. Its legend lies above the plot, which leaves the
// plot the window's width for thirty runs' upright date labels.
QChart* LineChart() {
  QChart* chart = EmptyChart(new QChart, "Performance/Time");
  chart->legend()->setAlignment(Qt::AlignTop);
  TitleLegend(*chart, "LEGEND");
  FitDatesOnResize(*chart);
  return chart;
}

// The history grid reads this many runs at a time, more as it is scrolled.
constexpr int kHistoryPageRows = 500;

QVector<QStringList> GridRows(const std::vector<std::vector<std::string>>& rows) {
  QVector<QStringList> texts;
  for (const std::vector<std::string>& row : rows) {
    QStringList cells;
    for (const std::string& value : row) cells.append(ToQString(value));
    texts.append(cells);
  }
  return texts;
}

}  // namespace

TChartForm_test1::TChartForm_test1(SQLite::Database& db, Host& host, QWidget* owner)
    : QDialog(owner), db_(db), host_(host) {
  setObjectName("ChartForm_test1");
  setWindowTitle("Charts");
  // Tall enough for thirty upright "mm/dd/yy hh:nn-hh:nn" labels below a plot.
  resize(960, 700);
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

  points_view_ = new QChartView(LineChart());
  points_view_->setObjectName("PointsChart");
  cxPageControl1_->addTab(BuildChartTab(points_view_), "Performence/time Points");

  performance_view_ = new QChartView(LineChart());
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
    view->setWordWrap(false);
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
    history_model_->SetPages(
        [this](int rows_read) {
          // Called from the view's scrolling too, where nothing may throw:
          // a failed read is shown and ends the grid there.
          try {
            const charts::HistoryGridTexts runs =
                charts::HistoryRuns(db_, rows_read == 0 ? 0 : history_uids_.back(), kHistoryPageRows);
            history_uids_.append(QList<qint64>(runs.uids.begin(), runs.uids.end()));
            return GridRows(runs.rows);
          } catch (const std::exception& error) {
            Report(error);
            return QVector<QStringList>();
          }
        },
        kHistoryPageRows);
    history_grid_->resizeColumnsToContents();
    for (const std::string& drive : charts::DriveList(db_))
      cxComboBox1_->addItem(ToQString(charts::DriveListText(drive)), ToQString(drive));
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
  auto* save = new QPushButton("&Save chart as PNG", tab);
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

bool TChartForm_test1::SelectDrive(const QString& name) {
  const int index = cxComboBox1_->findData(name);
  if (index >= 0) cxComboBox1_->setCurrentIndex(index);
  return index >= 0;
}

void TChartForm_test1::ShowDrive() {
  const std::string drive = cxComboBox1_->currentData().toString().toStdString();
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
    chart.addAxis(angles, QPolarChart::PolarOrientationAngular);
    chart.addAxis(radius, QPolarChart::PolarOrientationRadial);
    // The scale is the drawn series': the hidden writes (the read file's
    // creation among them) would shrink the reads to the centre.
    double highest = 0;
    for (const charts::RadarSeries* data : {&reads, &writes}) {
      auto* series = new QLineSeries;
      series->setName(ToQString(data->name));
      for (size_t i = 0; i < data->radius.size(); ++i) {
        series->append(double(i), data->radius[i]);
        if (data == &reads) highest = std::max(highest, data->radius[i]);
      }
      if (!data->radius.empty()) series->append(double(data->radius.size()), data->radius.front());  // closes the ring
      chart.addSeries(series);
      series->attachAxis(angles);
      series->attachAxis(radius);
      series->setVisible(data == &reads);  // the writes exist but are switched off
    }
    RangeFromZero(*radius, highest);
  } catch (const std::exception& error) {
    Report(error);
  }
}

void TChartForm_test1::ShowDetails() {
  const int row = history_grid_->currentIndex().row();
  QVector<QStringList> rows;
  if (row >= 0 && row < history_uids_.size()) {
    try {
      rows = GridRows(charts::HistoryTests(db_, history_uids_[row]));
    } catch (const std::exception& error) {
      Report(error);
    }
  }
  detail_model_->SetRows(rows);
  detail_grid_->resizeColumnsToContents();
}

void TChartForm_test1::Report(const std::exception& error) { host_.ShowError(error.what()); }

void ShowChartsWindow(SQLite::Database& db, Host& host, QWidget* owner) {
  TChartForm_test1 form(db, host, owner);
  form.exec();
}

namespace {

constexpr char kNoRunStored[] = "Nothing to chart: no complete benchmark run is stored";

// Why `chart` has nothing to draw for the drive so named; "" when it has.
QString NothingToChart(SQLite::Database& db, charts::HistoryChart chart, const std::string& drive) {
  if (chart == charts::HistoryChart::Radar)
    return charts::LatestRuns(db, "Read").radius.empty() ? kNoRunStored : QString();
  const charts::LineChartData data =
      chart == charts::HistoryChart::Points ? charts::PointsOverTime(db, drive) : charts::PerformanceOverTime(db, drive);
  return charts::IsEmpty(data) ? "Nothing to chart: no complete benchmark run of drive \"" + ToQString(drive) + "\""
                               : QString();
}

}  // namespace

QString ExportChartPicture(SQLite::Database& db, Host& host, charts::HistoryChart chart, const QString& drive,
                           const QString& path) {
  TChartForm_test1 form(db, host);
  if (chart != charts::HistoryChart::Radar) {
    if (form.driveSelector()->count() == 0) return kNoRunStored;
    if (!drive.isEmpty() && !form.SelectDrive(drive))
      return "Nothing to chart: no complete benchmark run of drive \"" + drive + "\" is stored";
  }
  try {
    const QString nothing = NothingToChart(db, chart, form.driveSelector()->currentData().toString().toStdString());
    if (!nothing.isEmpty()) return nothing;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  QChartView* view = chart == charts::HistoryChart::Points ? form.pointsView()
                     : chart == charts::HistoryChart::Mbs  ? form.performanceView()
                                                           : form.radarView();
  form.pages()->setCurrentWidget(view->parentWidget());
  // A picture away from the window says whose runs it shows, and when.
  if (chart != charts::HistoryChart::Radar) {
    QString title = view->chart()->title() + " — " + form.driveSelector()->currentText();
    for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
      if (auto* dates = qobject_cast<QBarCategoryAxis*>(axis); dates && dates->count() > 0)
        title += ", " + TChartForm_test1::ShownLabel(dates->categories().first()) + " to " +
                 TChartForm_test1::ShownLabel(dates->categories().last());
    view->chart()->setTitle(title);
  }
  // Laid out and painted as on screen, with nothing put on one.
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  QCoreApplication::processEvents();
  QString error;
  const bool saved = SavePicture(view->grab().toImage(), path, &error);
  form.hide();
  return saved ? QString() : "The chart could not be saved to " + path + ": " + error;
}

}  // namespace zv::ui
