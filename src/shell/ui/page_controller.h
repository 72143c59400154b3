// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages whose buttons the window binds to the core itself: the
// Benchmarks page's tests and scores, the Filesystem and WMI pages'
// queries, the Enterprise page's tests and the SMART check, the File
// Distribution scan; and the three threaded workbenches with their windows
// and menu items. The window builds a page when it is first shown and gives
// it to Bind then.

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_context.h"
#include "platform/wmi_providers.h"
#include "sysinfo/system_info.h"
#include "workbench/workbench.h"

class QAction;
class QWidget;

namespace zv::ui {

class BenchmarksPage;
class EnterpriseEndurancePage;
class EnterprisePage;
class FileDistributionPage;
class FileSystemPage;
class RunLock;
class TMainForm;
class WmiPage;
class WorkbenchWindow;

class PageController : public QObject {
  Q_OBJECT

 public:
  // The window owns the pages; the Benchmarks page is there from the start.
  PageController(TMainForm& window, BenchmarksPage& benchmarks, RunLock& lock);
  ~PageController() override;

  // Binds a page of the window that has just been built (pages the
  // controller has no part in are left alone).
  void Bind(QWidget* page);

  // The Benchmarks menu's items that open the workbench windows.
  QList<QAction*> WorkbenchMenuItems() const { return workbench_items_; }
  QList<WorkbenchWindow*> Workbenches() const;
  WorkbenchWindow* writeWorkbench() { return TThreadForm_.get(); }
  WorkbenchWindow* readWorkbench() { return TThreadReadIOForm_.get(); }
  WorkbenchWindow* mixedWorkbench() { return TThreadReadWriteIOForm_.get(); }

 private:
  // A workbench window's test files, made when missing or stale; false when
  // refused (another action holds the slot).
  bool EnsureWorkbenchFiles(WorkbenchWindow* window);
  void ShowSystemLabels();
  void CreateWorkbenches();
  void BindBenchmarks();
  void BindFileSystemPage(FileSystemPage& page);
  void BindWmiPage(WmiPage& page);
  void BindFileDistribution(FileDistributionPage& page);
  void BindEnterprise(EnterprisePage& page);
  void BindPhysicalDriveTests(EnterpriseEndurancePage& page);
  // "test SMART": the 320 Series host writes.
  void TestSmart();
  // What the benchmark's tests work on, for one action.
  bench::BenchContext Context();
  // The program's database; null when it is not usable.
  SQLite::Database* Database();
  // Runs a test of the Benchmarks page with the controls locked; `sequence`
  // names the catalog's tests it runs, for its progress.
  void RunTest(const std::function<void(bench::BenchContext&)>& test,
               std::vector<const bench::BenchTest*> sequence = {});
  void ShowProgress();
  // The menu items: the window's test files made when missing or stale, then
  // the window shown.
  void OpenWorkbench(WorkbenchWindow* window);

  TMainForm& window_;
  BenchmarksPage& benchmarks_;
  RunLock& lock_;
  SystemTexts system_texts_;
  WmiProviders wmi_providers_ = LinuxWmiProviders();
  std::unique_ptr<workbench::Workbench> write_bench_;
  std::unique_ptr<workbench::Workbench> read_bench_;
  std::unique_ptr<workbench::Workbench> mixed_bench_;
  std::unique_ptr<WorkbenchWindow> TThreadForm_;
  std::unique_ptr<WorkbenchWindow> TThreadReadIOForm_;
  std::unique_ptr<WorkbenchWindow> TThreadReadWriteIOForm_;
  QList<QAction*> workbench_items_;
  QTimer progress_timer_;
  EnterprisePage* enterprise_ = nullptr;  // once its page is built
};

}  // namespace zv::ui
