#include "workbench/ui/workbench_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include "workbench/ui/circular_gauge.h"

namespace zv::ui {
namespace {

QLabel* NamedLabel(const QString& name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

WorkbenchWindow::WorkbenchWindow(QWidget* main_window) : QDialog(main_window) {
  setModal(false);
  setFixedSize(658, 533);
  QFont tahoma("Tahoma");
  tahoma.setStyleHint(QFont::SansSerif);
  setFont(tahoma);
  setAutoFillBackground(true);

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left, 3);

  auto* controls = new QGridLayout;
  controls->addWidget(new QLabel("Queue Depth", this), 0, 0);
  TrackBar_QD = new QSlider(Qt::Horizontal, this);
  TrackBar_QD->setObjectName("TrackBar_QD");
  TrackBar_QD->setTickPosition(QSlider::TicksBelow);
  controls->addWidget(TrackBar_QD, 0, 1, 1, 2);
  connect(TrackBar_QD, &QSlider::valueChanged, this, [this](int value) {
    QToolTip::showText(TrackBar_QD->mapToGlobal(QPoint(0, TrackBar_QD->height())), QString::number(value),
                       TrackBar_QD);
    TrackBar_QD->setToolTip(QString::number(value));
  });

  controls->addWidget(new QLabel("Block size", this), 1, 0);
  ComboBox_TestSize = new QComboBox(this);
  ComboBox_TestSize->setObjectName("ComboBox_TestSize");
  controls->addWidget(ComboBox_TestSize, 1, 1);
  CheckBox1 = new QCheckBox("Random IO", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setChecked(true);
  CheckBox1->setEnabled(false);
  controls->addWidget(CheckBox1, 1, 2);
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
  left->addWidget(Memo1, 1);

  AdvSmoothGaugeIOPS = new CircularGauge(this);
  AdvSmoothGaugeIOPS->setObjectName("AdvSmoothGaugeIOPS");
  AdvSmoothGaugeIOPS->setMaximum(5000);
  AdvSmoothGaugeIOPS->setSection(0, 150, QColor(220, 60, 40));
  layout->addWidget(AdvSmoothGaugeIOPS, 2, Qt::AlignTop);
  AdvSmoothGaugeIOPS->setFixedSize(260, 260);
}

void WorkbenchWindow::SetControlsEnabled(bool enabled) {
  for (QWidget* widget : {static_cast<QWidget*>(cxButton_Start), static_cast<QWidget*>(cxButton_SS),
                          static_cast<QWidget*>(cxButton1), static_cast<QWidget*>(ComboBox_TestSize),
                          static_cast<QWidget*>(TrackBar_QD)})
    widget->setEnabled(enabled);
}

bool WorkbenchWindow::SaveScreenShotTo(const QString& path) {
  QImageWriter writer(path, "png");
  writer.setQuality(45);  // zlib level 5
  return writer.write(grab().toImage());
}

void WorkbenchWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
}

}  // namespace zv::ui
