#pragma once
// The main window: the page control with its tabs and page titles, the menu
// bar with the test-size and drive selectors, the status line, the lock-out
// of menus and test buttons while an action runs, and the result export
// (clipboard line, screenshot). Pages bind their controls to the core; the
// window implements the Host through QtHost.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "bench/bench_context.h"
#include "bench/scores.h"
#include "shell/application.h"
#include "platform/user_store.h"
#include "shell/ui/qt_host.h"
#include "store/settings_table.h"
#include "platform/wmi_providers.h"
#include "sysinfo/system_info.h"
#include "workbench/workbench.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace zv::ui {

class BenchmarksPage;
class FileDistributionPage;
class EnterprisePage;
class EnterpriseEndurancePage;
class WorkbenchWindow;
class FileSystemPage;
class WmiPage;
class SettingsPage;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainForm(Application& app, const StartupOptions& options);
  ~TMainForm() override;

  Application& app() { return app_; }
  store::SettingsValues& settingsValues() { return settings_values_; }
  QtHost& host() { return host_; }
  BenchmarksPage* benchmarks() { return benchmarks_; }
  bench::BenchScores& scores() { return app_.scores; }
  WorkbenchWindow* writeWorkbench() { return TThreadForm_.get(); }
  WorkbenchWindow* readWorkbench() { return TThreadReadIOForm_.get(); }
  WorkbenchWindow* mixedWorkbench() { return TThreadReadWriteIOForm_.get(); }

  // Inserts a page at its place in the tab order (pages are known by their
  // control names); its tab follows the developer-mode rule.
  void AddPage(QWidget* page);
  // Makes the page current, also when its tab is hidden.
  void ShowPage(const QString& object_name);

  void DisableMenu();
  void EnableMenu();
  // True while an action runs: a RunLocked action or a workbench run started
  // by hand. The actions themselves take the program's one action slot
  // (RunSettings::ActionRunning) for the files they use.
  bool Busy() const;
  // Runs a long action with the test buttons and menus locked; they are
  // released and errors are shown whatever the action does. Refused (false,
  // with "A test is running") while another action runs or holds the slot.
  bool RunLocked(const std::function<void()>& action);

  // The one way for a page to keep its controls out of reach during an
  // action. A control given here is disabled for as long as Busy() holds,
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

 signals:
  // The first show has loaded the settings into the controls.
  void settingsLoaded();
  // The drive under test has been described (at the first show, and after
  // each change of drive): its disk, space and folders are known.
  void driveDescribed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildPages();
  void DescribeDrive();
  void CreateWorkbenches();
  void BindBenchmarks();
  void BindFileSystemPage();
  void ShowSystemLabels();
  void BindWmiPage();
  void BindSettingsPage();
  // The enterprise page, the TRIM items and the SMART check.
  void BindEnterprise();
  void ShowCompressionCaption();
  // What the benchmark's tests work on, for one action.
  bench::BenchContext Context();
  // The program's database; null when it is not usable.
  SQLite::Database* Sql();
  // Runs a test of the Benchmarks page with the controls locked.
  void RunTest(const std::function<void(bench::BenchContext&)>& test);
  // The menu items: the window's test files made when missing or stale, then
  // the window shown.
  void OpenWorkbench(WorkbenchWindow* window);
  // False when refused (another action holds the slot).
  bool EnsureWorkbenchFiles(WorkbenchWindow* window);
  QList<WorkbenchWindow*> Workbenches() const;
  void FormShow();
  void PageChanged(int index);
  void DriveChanged(int index);
  void TestSizeChanged(int index);
  void FillDriveSelector();

  Application& app_;
  QtHost host_;
  SystemTexts system_texts_;
  store::SettingsValues settings_values_;
  UserStore user_store_;
  WmiProviders wmi_providers_ = LinuxWmiProviders();
  std::unique_ptr<workbench::Workbench> write_bench_;
  std::unique_ptr<workbench::Workbench> read_bench_;
  std::unique_ptr<workbench::Workbench> mixed_bench_;
  std::unique_ptr<WorkbenchWindow> TThreadForm_;
  std::unique_ptr<WorkbenchWindow> TThreadReadIOForm_;
  std::unique_ptr<WorkbenchWindow> TThreadReadWriteIOForm_;
  bool shown_once_ = false;
  bool close_pending_ = false;
  bool action_running_ = false;
  // The locks follow Busy(): applied when an action begins, lifted after.
  void ApplyActionLocks();
  struct LockedWidget {
    QPointer<QWidget> control;
    bool was_enabled;
  };
  struct LockedAction {
    QPointer<QAction> control;
    bool was_enabled;
  };
  QList<LockedWidget> locked_widgets_;
  QList<LockedAction> locked_actions_;
  bool locks_applied_ = false;
  int drive_index_ = -1;

  QTabWidget* cxPageControl1_ = nullptr;
  QLabel* AdvSmoothLabel70_ = nullptr;  // page title
  QLabel* AdvSmoothLabel78_ = nullptr;  // status line
  BenchmarksPage* benchmarks_ = nullptr;
  FileSystemPage* filesystem_ = nullptr;
  WmiPage* wmi_ = nullptr;
  SettingsPage* settings_page_ = nullptr;
  FileDistributionPage* file_distribution_ = nullptr;
  EnterprisePage* enterprise_ = nullptr;
  EnterpriseEndurancePage* enterprise_endurance_ = nullptr;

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
  QLabel* test_size_caption_ = nullptr;
  QLabel* drive_caption_ = nullptr;
  QComboBox* cxComboBox_TestSize_ = nullptr;
  QComboBox* DriveComboBox1_ = nullptr;
};

}  // namespace zv::ui
