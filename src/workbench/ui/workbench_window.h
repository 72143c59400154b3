#pragma once
// A threaded queue-depth workbench window (random write, random read or
// mixed): queue-depth slider, block-size list, Start, Update, ScreenShot,
// the result labels, the log and the IOPS dial. The window only binds its
// controls to the workbench core, which owns the rules and the texts.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace zv::ui {

class CircularGauge;

class WorkbenchWindow : public QDialog {
  Q_OBJECT

 public:
  explicit WorkbenchWindow(QWidget* main_window);

  QSlider* TrackBar_QD = nullptr;
  QComboBox* ComboBox_TestSize = nullptr;
  QPushButton* cxButton_Start = nullptr;
  QPushButton* cxButton1 = nullptr;  // "Update"
  QPushButton* cxButton_SS = nullptr;  // "ScreenShot"
  QCheckBox* CheckBox1 = nullptr;  // "Random IO": always on
  QLabel* MBLabel = nullptr;
  QLabel* MBsLabel = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* AeroLabel5 = nullptr;
  QLabel* Label28 = nullptr;
  QLabel* Label27 = nullptr;
  QLabel* AeroLabel4 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  CircularGauge* AdvSmoothGaugeIOPS = nullptr;

  // The window's controls that a run locks.
  void SetControlsEnabled(bool enabled);
  bool SaveScreenShotTo(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace zv::ui
