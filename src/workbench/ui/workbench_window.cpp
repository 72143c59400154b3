// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/ui/workbench_window.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <ctime>

#include "core/action_guard.h"

#include "widgets/mnemonics.h"
#include "widgets/qt_strings.h"
#include "widgets/theme.h"
#include "widgets/screenshot.h"
#include "workbench/ui/circular_gauge.h"

namespace zv::ui {
namespace {

// A log line's first column at its widest: the request count runs to ten
// digits before the IOPS column.
constexpr char kWidestLogColumn[] = "Writes 0000000000  ";

// The object name lets the label be found by name. Word wrap lets a long caption take more lines
// inside the fixed-size window rather than be cut off.
QLabel* NamedLabel(const QString& name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Builds all widgets, fills them from the bench and connects them. The bench is then told to use
// this window as its view; the destructor withdraws it.
WorkbenchWindow::WorkbenchWindow(workbench::Workbench& bench, RunSettings& settings, Host& host,
                                 QWidget* main_window)
    : QDialog(main_window), bench_(bench), settings_(settings), host_(host) {
  using workbench::WorkbenchKind;
  // The object name depends on which of the three kinds of workbench this window shows.
  setObjectName(bench.kind() == WorkbenchKind::Write  ? "TThreadForm"
                : bench.kind() == WorkbenchKind::Read ? "TThreadReadIOForm"
                                                      : "TThreadReadWriteIOForm");
  setWindowTitle(ToQString(bench.Caption()));
  setModal(false);
  setFixedSize(658, 533);
  QFont tahoma("Tahoma");
  tahoma.setStyleHint(QFont::SansSerif);
  setFont(tahoma);
  setAutoFillBackground(true);
  // tint_ must be set before ApplyColourScheme, which reads it; each kind keeps its own window
  // colour.
  tint_ = bench.kind() == WorkbenchKind::Write  ? QColor(255, 251, 240)   // cream
          : bench.kind() == WorkbenchKind::Read ? QColor(192, 220, 192)   // money green
                                                : QColor(166, 202, 240);  // sky blue
  ApplyColourScheme();

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left, 3);

  auto* controls = new QGridLayout;
  controls->addWidget(new QLabel("Queue Depth", this), 0, 0);
  TrackBar_QD = new QSlider(Qt::Horizontal, this);
  TrackBar_QD->setObjectName("TrackBar_QD");
  TrackBar_QD->setTickPosition(QSlider::TicksBelow);
  controls->addWidget(TrackBar_QD, 0, 1, 1, 2);
  // sliderMoved fires only while the user drags, so the tooltip follows the handle. valueChanged
  // below also covers keyboard and page steps.
  connect(TrackBar_QD, &QSlider::sliderMoved, this, [this](int value) {
    QToolTip::showText(TrackBar_QD->mapToGlobal(QPoint(0, TrackBar_QD->height())), QString::number(value),
                       TrackBar_QD);
  });

  controls->addWidget(new QLabel("Block size", this), 1, 0);
  ComboBox_TestSize = new QComboBox(this);
  ComboBox_TestSize->setObjectName("ComboBox_TestSize");
  controls->addWidget(ComboBox_TestSize, 1, 1);
  CheckBox1 = new QCheckBox("Random IO", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setChecked(true);
  // Always ticked and disabled, so the box only shows that the IO is random.
  CheckBox1->setEnabled(false);
  controls->addWidget(CheckBox1, 1, 2);
  // Beside the defined thread per request, one thread keeping the whole
  // depth in flight; the benchmark's runs from code keep the threads.
  controls->addWidget(new QLabel("Engine", this), 2, 0);
  ComboBox_Engine = new QComboBox(this);
  ComboBox_Engine->setObjectName("ComboBox_Engine");
  // The item order is relied on: index 1 means io_uring in the activated handler and in
  // SyncControls, and anything else means threads.
  ComboBox_Engine->addItems({"Threads (one per request)", "io_uring (one thread)"});
  controls->addWidget(ComboBox_Engine, 2, 1);
  left->addLayout(controls);

  auto* buttons = new QHBoxLayout;
  cxButton_Start = new QPushButton("Start", this);
  cxButton_Start->setObjectName("cxButton_Start");
  cxButton1 = new QPushButton("Update", this);
  cxButton1->setObjectName("cxButton1");
  cxButton_SS = new QPushButton("ScreenShot", this);
  cxButton_SS->setObjectName("cxButton_SS");
  for (QPushButton* button : {cxButton_Start, cxButton1, cxButton_SS}) buttons->addWidget(button);
  left->addLayout(buttons);

  auto* results = new QGroupBox(this);
  auto* results_layout = new QVBoxLayout(results);
  MBLabel = NamedLabel("MBLabel", "MB written", results);
  MBsLabel = NamedLabel("MBsLabel", "MB/s", results);
  Label2 = NamedLabel("Label2", "Avg access time", results);
  for (QLabel* label : {MBLabel, MBsLabel, Label2}) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    results_layout->addWidget(label);
  }
  left->addWidget(results);

  auto* drive = new QGroupBox(this);
  auto* drive_layout = new QVBoxLayout(drive);
  drive_layout->setSpacing(1);
  Label11 = NamedLabel("Label11", "Drive/FW", drive);
  AeroLabel5 = NamedLabel("AeroLabel5", "Drive", drive);
  Label28 = NamedLabel("Label28", "Filesystem", drive);
  Label27 = NamedLabel("Label27", "Alignment", drive);
  AeroLabel4 = NamedLabel("AeroLabel4", "Compression", drive);
  for (QLabel* label : {Label11, AeroLabel5, Label28, Label27, AeroLabel4}) drive_layout->addWidget(label);
  left->addWidget(drive);

  left->addWidget(new QLabel("Log", this));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The mixed window's "Reads n" and "Writes n" lines share one column of
  // IOPS: a fixed pitch and a tab stop past the longest first column.
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The tab stop equals the widest first column in the fixed font. A tab after a "Reads n" or
  // "Writes n" field then lands every IOPS figure at the same x.
  Memo1->setTabStopDistance(QFontMetricsF(Memo1->font()).horizontalAdvance(kWidestLogColumn));
  left->addWidget(Memo1, 1);

  AdvSmoothGaugeIOPS = new CircularGauge(this);
  AdvSmoothGaugeIOPS->setObjectName("AdvSmoothGaugeIOPS");
  AdvSmoothGaugeIOPS->setMaximum(5000);
  AdvSmoothGaugeIOPS->setSection(0, 150, QColor(220, 60, 40));
  // The controls column gets stretch 3 and the gauge 2, but the gauge's fixed 260 x 260 size
  // overrides its share.
  layout->addWidget(AdvSmoothGaugeIOPS, 2, Qt::AlignTop);
  AdvSmoothGaugeIOPS->setFixedSize(260, 260);

  TrackBar_QD->setRange(bench.SliderMinimum(), bench.SliderMaximum());
  TrackBar_QD->setPageStep(bench.SliderPageSize());
  TrackBar_QD->setTickInterval(bench.SliderTickFrequency());
  for (std::string_view item : workbench::Workbench::BlockSizeItems())
    ComboBox_TestSize->addItem(ToQString(item));
  MBLabel->setText(ToQString(bench.MBLabelDesignCaption()));
  // The write and read windows hide the always-ticked "Random IO" box; the
  // mixed window has no screenshot.
  CheckBox1->setVisible(bench.kind() == WorkbenchKind::Mixed);
  cxButton_SS->setVisible(bench.kind() != WorkbenchKind::Mixed);
  // Called before the valueChanged and activated connections exist, so filling the controls sends
  // nothing back to the bench; SyncControls blocks their signals as well.
  SyncControls();

  // A position change from the user goes to the bench first. Then the tooltip and the dial text
  // are refreshed from the new state.
  connect(TrackBar_QD, &QSlider::valueChanged, this, [this](int position) {
    bench_.SetQueueDepth(position);
    TrackBar_QD->setToolTip(QString::number(position));
    AdvSmoothGaugeIOPS->setDialText(QString::fromStdString(bench_.DialText()));
  });
  // Item choice is the close-up of the list: the block size follows it.
  connect(ComboBox_TestSize, &QComboBox::activated, this, [this](int item) { bench_.SelectBlockSize(item); });
  connect(ComboBox_Engine, &QComboBox::activated, this, [this](int item) {
    bench_.SetEngine(item == 1 ? workbench::WorkbenchEngine::IoUring : workbench::WorkbenchEngine::Threads);
  });
  connect(cxButton_Start, &QPushButton::clicked, this, &WorkbenchWindow::StartClicked);
  connect(cxButton1, &QPushButton::clicked, this, [this] { bench_.Update(); });
  connect(cxButton_SS, &QPushButton::clicked, this, &WorkbenchWindow::SaveScreenShot);
  // While a run started from the button is going, the timer polls the bench's completions every
  // 100 ms; PollCompletions stops it.
  connect(&completion_timer_, &QTimer::timeout, this, &WorkbenchWindow::PollCompletions);
  completion_timer_.setInterval(100);
  bench_.SetView(this);
  // Called last, once every captioned widget exists.
  AssignMnemonics(this);
}

// The base is the application's palette for this widget, not the window's own tinted one. That way
// the dark-or-light choice follows the desktop and not the tint it applied.
void WorkbenchWindow::ApplyColourScheme() { setPalette(TintedPalette(QApplication::palette(this), tint_)); }

void WorkbenchWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Setting the same tinted palette again changes nothing, and ends here.
  if (event->type() == QEvent::PaletteChange) ApplyColourScheme();
}

// Withdraws the view so the bench no longer calls into a destroyed window.
WorkbenchWindow::~WorkbenchWindow() { bench_.SetView(nullptr); }

// QSignalBlocker keeps the programmatic changes from firing valueChanged or activated and writing
// the values back into the bench. The range is set before the value so the value is not clamped to
// a stale range.
void WorkbenchWindow::SyncControls() {
  const QSignalBlocker block_slider(TrackBar_QD);
  const QSignalBlocker block_list(ComboBox_TestSize);
  TrackBar_QD->setRange(bench_.SliderMinimum(), bench_.SliderMaximum());
  TrackBar_QD->setValue(bench_.SliderPosition());
  TrackBar_QD->setToolTip(QString::number(bench_.SliderPosition()));
  ComboBox_TestSize->setCurrentIndex(bench_.BlockSizeItem());
  const QSignalBlocker block_engine(ComboBox_Engine);
  ComboBox_Engine->setCurrentIndex(bench_.Engine() == workbench::WorkbenchEngine::IoUring ? 1 : 0);
  AdvSmoothGaugeIOPS->setDialText(QString::fromStdString(bench_.DialText()));
}

void WorkbenchWindow::StartClicked() {
  // The button is locked meanwhile; a click that reaches here all the same
  // is refused and says why.
  if (settings_.ActionRunning) {
    host_.ShowMessage(kActionBusyMessage);
    return;
  }
  // make_test_files_ is optional; when it is set and reports failure, no run starts.
  if (make_test_files_ && !make_test_files_()) return;
  // ControlsEnabled reads this flag: while it is set, disabling the controls does not resync them
  // from the bench.
  starting_from_button_ = true;
  const bool started = bench_.Start(settings_);
  starting_from_button_ = false;
  if (!started) return;
  // The timer starts and handRunChanged(true) is emitted only after a successful start. The
  // matching false comes from ControlsEnabled once the controls are re-enabled.
  hand_running_ = true;
  completion_timer_.start();
  emit handRunChanged(true);
}

void WorkbenchWindow::PollCompletions() {
  // A zero return stops the polling; any other return keeps the timer running.
  if (bench_.ProcessCompletions(host_) == 0) completion_timer_.stop();
}

void WorkbenchWindow::LogCleared() { Memo1->clear(); }

void WorkbenchWindow::LogAppended(const std::string& line) { Memo1->appendPlainText(QString::fromStdString(line)); }

void WorkbenchWindow::ControlsEnabled(bool enabled) {
  idle_ = enabled;
  // A run driven from code leaves the window as the user left it: hidden
  // stays hidden, an open window shows the run where it stands.
  if (!enabled && !starting_from_button_) SyncControls();
  // The new idle state takes effect in RefreshControls together with the lock from
  // SetActionsLocked.
  RefreshControls();
  if (enabled && hand_running_) {
    hand_running_ = false;
    emit handRunChanged(false);
  }
}

void WorkbenchWindow::SetActionsLocked(bool locked) {
  // The lock gates only Start and ScreenShot; the other controls follow idle_ alone.
  actions_locked_ = locked;
  RefreshControls();
}

void WorkbenchWindow::ResultsUpdated() {
  AdvSmoothGaugeIOPS->setMaximum(bench_.GaugeMaximum());
  AdvSmoothGaugeIOPS->setValue(bench_.GaugeValue());
  MBLabel->setText(QString::fromStdString(bench_.MBLabel()));
  MBsLabel->setText(QString::fromStdString(bench_.MBsLabel()));
  Label2->setText(QString::fromStdString(bench_.Label2()));
}

void WorkbenchWindow::RefreshControls() {
  // Settings and Update need an idle bench only. Start and ScreenShot need it idle and also not
  // locked.
  for (QWidget* widget : {static_cast<QWidget*>(cxButton1), static_cast<QWidget*>(ComboBox_TestSize),
                          static_cast<QWidget*>(ComboBox_Engine), static_cast<QWidget*>(TrackBar_QD)})
    widget->setEnabled(idle_);
  for (QWidget* widget : {static_cast<QWidget*>(cxButton_Start), static_cast<QWidget*>(cxButton_SS)})
    widget->setEnabled(idle_ && !actions_locked_);
}

bool WorkbenchWindow::SaveScreenShotTo(const QString& path) { return ui::SaveWidgetPicture(*this, path); }

// The proposed name comes from the kind, the settings and the local time. localtime_r fills
// `local` without the shared buffer that std::localtime uses.
void WorkbenchWindow::SaveScreenShot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const QString proposed = QString::fromStdString(workbench::ScreenShotFileName(bench_.kind(), settings_, local));
  ui::AskAndSaveWidgetPicture(*this, proposed, "PNG (*.png);;JPG (*.jpg)", host_);
}

void WorkbenchWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Synced on every show, since a run driven from code may have changed the bench while the window
  // was hidden.
  SyncControls();
  QWidget* owner = parentWidget();
  if (!owner) return;
  // Centred the first time; after that it opens where the user left it.
  if (!placed_) {
    // Moves the window's centre onto the owner's centre; with no owner, placement is left to the
    // window system.
    move(owner->geometry().center() - rect().center());
    placed_ = true;
  }
  // The drive description is refreshed on every show after the first placement, and skipped when
  // there is no owner.
  DescribeDrive();
}

// Label11 is always rewritten. The other four labels change only when a drive_labels_ callback is
// set, and otherwise keep their current text.
void WorkbenchWindow::DescribeDrive() {
  Label11->setText(QString::fromStdString(workbench::WorkbenchDriveLabel(settings_)));
  if (!drive_labels_) return;
  const WorkbenchDriveLabels labels = drive_labels_();
  AeroLabel5->setText(labels.drive);
  Label28->setText(labels.filesystem);
  Label27->setText(labels.alignment);
  AeroLabel4->setText(labels.compression);
}

}  // namespace zv::ui
