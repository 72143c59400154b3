// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the page control with its tabs and page titles, the menu
// bar with the test-size and drive selectors, the status line, the first
// show, the Settings page, and the result export (clipboard line,
// screenshot). The lock-out during actions is the RunLock's, the binding of
// the benchmark pages the PageController's. Pages know the window as their
// PageHost; the window implements the Host through QtHost. Only the page the
// window opens on is built with it; each other page when it is first shown
// (see LazyPage), so start-up pays for one page.

#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "bench/scores.h"
#include "platform/user_store.h"
#include "shell/application.h"
#include "shell/ui/qt_host.h"
#include "store/settings_table.h"
#include "widgets/page_host.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace SQLite {
class Database;
}

namespace zv::ui {

class BenchmarksPage;
class PageController;
class RunLock;
class SettingsPage;
class WorkbenchWindow;

class TMainForm : public QMainWindow, public PageHost {
  Q_OBJECT

 public:
  TMainForm(Application& app, const StartupOptions& options);
  ~TMainForm() override;

  Application& app() { return app_; }
  BenchmarksPage* benchmarks() { return benchmarks_; }
  bench::BenchScores& scores() { return app_.scores; }
  WorkbenchWindow* writeWorkbench();
  WorkbenchWindow* readWorkbench();
  WorkbenchWindow* mixedWorkbench();

  // PageHost
  RunSettings& settings() override { return app_.settings; }
  store::SettingsValues& settingsValues() override { return settings_values_; }
  store::Database* database() override { return app_.database(); }
  QtHost& host() override { return host_; }
  void RequestStop() override { host_.RequestStop(); }
  void ClearStop() override { host_.ClearStop(); }
  PageEvents& events() override { return events_; }

  // Inserts the tab of a page at its place in the tab order (pages are known
  // by their control names); its tab follows the developer-mode rule. The
  // page is built by `build` when it is first shown or needed.
  void AddPage(const QString& object_name, std::function<QWidget*()> build);
  // The content of the page of that control name, built now when it has not
  // been shown yet; null when the window has no such page.
  QWidget* Page(const QString& object_name);
  // Makes the page current, also when its tab is hidden.
  void ShowPage(const QString& object_name) override;

  // True while an action runs (see RunLock::Busy).
  bool Busy() const;
  // Runs a long action with the test buttons and menus locked (see
  // RunLock::Run).
  bool RunLocked(const std::function<void()>& action) override;

  // The one way to keep a control out of reach during an action (see
  // RunLock::Lock). A control given here is disabled for as long as Busy() holds,
  // and then gets back the enabled state it had when the action began.
  // Register every control that starts work or opens a dialog (Start, Run,
  // Browse..., Import, Export, a menu item); never Stop. A page that needs
  // more than enabling (a label, a control it also disables for reasons of
  // its own) connects to busyChanged instead.
  void LockDuringActions(QWidget* control);
  void LockDuringActions(QAction* control);

 signals:
  // An action began (true) or ended (false).
  void busyChanged(bool busy);

 public:

  void RefreshDriveLabels();
  void CopyResultsToClipboard();
  QString ProposedScreenShotName() const;
  // The window's picture as PNG data, whatever the extension.
  bool SaveScreenShotTo(const QString& path);
  void SaveScreenShot();
  void ChangeFill();
  // The About box: version, engine, Qt and build date.
  void ShowAbout();
  // Asks the action and the workbench runs under way to stop, as Esc and
  // closing the window do; false when nothing runs.
  bool StopRunning();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BindKeyboard();
  // The colours that follow the desktop's scheme.
  void ApplyColourScheme();
  // The remembered (or default) size and place, within the screen.
  void PlaceOnScreen();
  void SaveGeometry();
  // The window's size and place between starts; "" without a data folder.
  QString GeometryFile() const;
  void BuildPages();
  QWidget* BuildSettingsPage();
  // What every page gets once it is built: its locks, its bindings, the news
  // it missed, its mnemonics.
  void PageBuilt(QWidget* page);
  void DescribeDrive();
  void ShowCompressionCaption();
  // The menus and selectors out of reach (true) or back (false).
  void LockMenus(bool locked);
  // The program's database; null when it is not usable.
  SQLite::Database* Sql();
  void SetTabVisible(const QString& object_name, bool visible);
  void FormShow();
  void PageChanged(int index);
  void DriveChanged(int index);
  void TestSizeChanged(int index);
  void FillDriveSelector();

  Application& app_;
  QtHost host_;
  PageEvents events_;
  store::SettingsValues settings_values_;
  UserStore user_store_;
  std::unique_ptr<RunLock> lock_;
  // Owns the workbench windows: gone before the window's own children.
  std::unique_ptr<PageController> controller_;
  bool shown_once_ = false;
  bool close_pending_ = false;
  bool geometry_remembered_ = false;
  // The Benchmarks page went with its tab when an endurance run started.
  bool benchmarks_withdrawn_ = false;
  int drive_index_ = -1;

  QTabWidget* cxPageControl1_ = nullptr;
  QLabel* AdvSmoothLabel70_ = nullptr;  // page title
  QLabel* AdvSmoothLabel78_ = nullptr;  // status line
  BenchmarksPage* benchmarks_ = nullptr;
  SettingsPage* settings_page_ = nullptr;  // null until shown

  QMenu* menu_file_ = nullptr;
  QMenu* menu_benchmarks_ = nullptr;
  QMenu* menu_iometer_ = nullptr;
  QMenu* menu_system_info_ = nullptr;
  QMenu* menu_help_ = nullptr;
  QAction* action_settings_ = nullptr;
  QAction* action_screenshot_ = nullptr;
  QAction* action_create_testfile_ = nullptr;
  QAction* action_filesystem_info_ = nullptr;
  QAction* action_iometer_import_ = nullptr;
  QAction* action_file_distribution_ = nullptr;
  QAction* action_enterprise_ = nullptr;   // "SSD Enterprise Benchmark", developer mode
  QAction* action_trim_files_ = nullptr;   // "Create "TRIM" file 32GB", developer mode
  QAction* action_enterprise_endurance_ = nullptr;  // enterprise mode
  QLabel* test_size_caption_ = nullptr;
  QLabel* drive_caption_ = nullptr;
  QComboBox* cxComboBox_TestSize_ = nullptr;
  QComboBox* DriveComboBox1_ = nullptr;
};

}  // namespace zv::ui
