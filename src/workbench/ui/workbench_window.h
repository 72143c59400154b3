// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A threaded queue-depth workbench window (random write, random read or
// mixed): queue-depth slider, block-size list, Start, Update, ScreenShot,
// the result labels, the log and the IOPS dial. The window only binds its
// controls to the workbench core, which owns the rules and the texts.

#include <QColor>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>

#include "core/host.h"
#include "core/run_settings.h"
#include "workbench/workbench.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace zv::ui {

class CircularGauge;

// The main window's drive labels as they read now, which a workbench window
// shows as its own.
struct WorkbenchDriveLabels {
  QString drive;        // AeroLabel5
  QString filesystem;   // Label28
  QString alignment;    // Label27
  QString compression;  // AeroLabel4
};

class WorkbenchWindow : public QDialog, public workbench::WorkbenchView {
  Q_OBJECT

 public:
  // `main_window` is the owner the window opens over.
  WorkbenchWindow(workbench::Workbench& bench, RunSettings& settings, Host& host, QWidget* main_window);
  ~WorkbenchWindow() override;

  workbench::Workbench& bench() { return bench_; }

  QSlider* TrackBar_QD = nullptr;
  QComboBox* ComboBox_TestSize = nullptr;
  QComboBox* ComboBox_Engine = nullptr;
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

  bool SaveScreenShotTo(const QString& path);
  void SaveScreenShot();
  // Another action runs: Start and ScreenShot stay disabled until it ends,
  // whatever the window's own run does.
  void SetActionsLocked(bool locked);
  // A run started with the Start button is going.
  bool HandRunning() const { return hand_running_; }
  // Where DescribeDrive takes the drive labels from; without it they stay
  // as they are.
  void SetDriveLabelSource(std::function<WorkbenchDriveLabels()> source) { drive_labels_ = std::move(source); }
  // What Start makes first: the test files its run needs (false: none to run
  // on, said by the maker). Opening the window writes nothing.
  void SetTestFileMaker(std::function<bool()> make) { make_test_files_ = std::move(make); }
  // Label11 and the drive labels: the drive the next Start works on.
  void DescribeDrive();

  // WorkbenchView
  void LogCleared() override;
  void LogAppended(const std::string& line) override;
  void ControlsEnabled(bool enabled) override;
  void ResultsUpdated() override;

 signals:
  // A run started with the Start button began (true) or ended (false).
  void handRunChanged(bool running);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RefreshControls();
  // The window's own tint, lighter or darker with the desktop's scheme.
  void ApplyColourScheme();
  void SyncControls();
  void StartClicked();
  void PollCompletions();

  workbench::Workbench& bench_;
  RunSettings& settings_;
  Host& host_;
  QTimer completion_timer_;
  QColor tint_;
  bool starting_from_button_ = false;
  // From Start to the run's end for a run started by hand; a run driven from
  // code belongs to the action that drives it.
  bool hand_running_ = false;
  bool idle_ = true;
  bool actions_locked_ = false;
  bool placed_ = false;
  std::function<WorkbenchDriveLabels()> drive_labels_;
  std::function<bool()> make_test_files_;
};

}  // namespace zv::ui
