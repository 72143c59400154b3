// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/page_controller.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <filesystem>

#include "bench/enterprise_tests.h"
#include "bench/run_progress.h"
#include "bench/run_sequence.h"
#include "bench/ui/enterprise_page.h"
#include "bench/write_tests.h"
#include "charts/ui/chart_form.h"
#include "core/text_format.h"
#include "endurance/ui/enterprise_endurance_page.h"
#include "filedist/ui/file_distribution_page.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/developer_pages.h"
#include "shell/ui/main_window.h"
#include "shell/ui/run_lock.h"
#include "store/database.h"
#include "sysinfo/inventory.h"
#include "sysinfo/smart.h"
#include "sysinfo/wmi_page.h"
#include "workbench/ui/workbench_window.h"

namespace zv::ui {

// Order matters here: ShowSystemLabels fills system_texts_ and sets the host captions before the
// workbenches exist, and the same system_texts_ is read again later by the Filesystem page's
// System info button.
PageController::PageController(TMainForm& window, BenchmarksPage& benchmarks, RunLock& lock)
    : window_(window), benchmarks_(benchmarks), lock_(lock) {
  ShowSystemLabels();
  CreateWorkbenches();
}

// Picks the bindings by page: the Benchmarks page by its address, the others by qobject_cast to
// their class. A page that matches none of these is left without bindings.
void PageController::Bind(QWidget* page) {
  if (page == &benchmarks_)
    BindBenchmarks();
  else if (auto* filesystem = qobject_cast<FileSystemPage*>(page))
    BindFileSystemPage(*filesystem);
  else if (auto* wmi = qobject_cast<WmiPage*>(page))
    BindWmiPage(*wmi);
  else if (auto* file_distribution = qobject_cast<FileDistributionPage*>(page))
    BindFileDistribution(*file_distribution);
  else if (auto* enterprise = qobject_cast<EnterprisePage*>(page))
    BindEnterprise(*enterprise);
  else if (auto* enterprise_endurance = qobject_cast<EnterpriseEndurancePage*>(page))
    BindPhysicalDriveTests(*enterprise_endurance);
}

// Clears the host's progress callback set in BindBenchmarks, so the host is not left holding a
// lambda that calls ShowProgress on a destroyed controller.
PageController::~PageController() { window_.host().OnProgress(nullptr); }

// Always three windows, in the order write, read, mixed. CreateWorkbenches walks this list to
// register each window with the lock.
QList<WorkbenchWindow*> PageController::Workbenches() const {
  return {TThreadForm_.get(), TThreadReadIOForm_.get(), TThreadReadWriteIOForm_.get()};
}

// Null when the application has no database. The chart and file distribution actions then do
// nothing, and Context passes the null on to the tests.
SQLite::Database* PageController::Database() {
  store::Database* database = window_.app().database();
  return database ? &database->Sql() : nullptr;
}

void PageController::CreateWorkbenches() {
  using workbench::Workbench;
  using workbench::WorkbenchKind;
  // Created hidden at start-up; the read window fixes its random range now.
  RunSettings& settings = window_.app().settings;
  // The Workbench objects are made before their windows because each window keeps the bench passed
  // to it. Context also hands read_bench_ and write_bench_ to every test.
  write_bench_ = std::make_unique<Workbench>(WorkbenchKind::Write, settings);
  read_bench_ = std::make_unique<Workbench>(WorkbenchKind::Read, settings);
  mixed_bench_ = std::make_unique<Workbench>(WorkbenchKind::Mixed, settings);
  TThreadForm_ = std::make_unique<WorkbenchWindow>(*write_bench_, settings, window_.host(), &window_);
  TThreadReadIOForm_ = std::make_unique<WorkbenchWindow>(*read_bench_, settings, window_.host(), &window_);
  TThreadReadWriteIOForm_ = std::make_unique<WorkbenchWindow>(*mixed_bench_, settings, window_.host(), &window_);
  // Each window is watched by the lock. Its drive labels are read from four Benchmarks page labels
  // each time the window asks, so they show the current text. Its test files are made through
  // EnsureWorkbenchFiles for that window.
  for (WorkbenchWindow* window : Workbenches()) {
    lock_.Watch(window);
    window->SetDriveLabelSource([this] {
      const auto text = [this](const char* name) { return benchmarks_.SystemLabel(name)->text(); };
      return WorkbenchDriveLabels{text("AeroLabel5"), text("Label28"), text("Label27"), text("AeroLabel4")};
    });
    window->SetTestFileMaker([this, window] { return EnsureWorkbenchFiles(window); });
  }

  // The three menu actions are parented to the main window, which deletes them with itself. Each
  // one opens its own workbench, and workbench_items_ keeps them in write, read, mixed order.
  auto* write_item = new QAction("Threaded IO / write", &window_);
  write_item->setObjectName("dxBarButton13");
  connect(write_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadForm_.get()); });
  auto* read_item = new QAction("Threaded IO / read", &window_);
  read_item->setObjectName("dxBarButton14");
  connect(read_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadReadIOForm_.get()); });
  auto* mixed_item = new QAction("Threaded Mixed IO", &window_);
  mixed_item->setObjectName("dxBarButton12");
  connect(mixed_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadReadWriteIOForm_.get()); });
  workbench_items_ = {write_item, read_item, mixed_item};
}

void PageController::OpenWorkbench(WorkbenchWindow* window) {
  // Its test files are made when Start is pressed: a look at the window
  // writes nothing to the drive.
  window->bench().PrepareToShow(window_.app().settings);
  // raise brings an already open window to the front; show on a visible window changes nothing, so
  // no second copy appears.
  window->show();
  window->raise();
}

// The kind decides which files are needed. The first flag is true for Read and Mixed, the second
// for Write and Mixed: Write gives (false, true), Read (true, false), Mixed (true, true). It
// returns whether the lock ran the action, not whether files were made.
bool PageController::EnsureWorkbenchFiles(WorkbenchWindow* window) {
  using workbench::WorkbenchKind;
  const WorkbenchKind kind = window->bench().kind();
  // The captions are taken before the run so the row is marked only when making a file actually
  // changed the write figures.
  const QStringList before = benchmarks_.SeqWriteCaptions();
  bool made = false;
  // Made under the same hold as a test: the action slot and the folder lock.
  const bool ran = lock_.Run([&] {
    bench::BenchContext context = Context();
    made = bench::EnsureWorkbenchFiles(context, kind != WorkbenchKind::Write, kind != WorkbenchKind::Read);
  });
  // Creating a file measured the write row; say where its figure came from.
  if (made && benchmarks_.SeqWriteCaptions() != before) benchmarks_.MarkSeqWriteFromWorkbench();
  return ran;
}

// Built fresh on each call, so a test sees the current settings, scores, bench UID and database,
// which may be null.
bench::BenchContext PageController::Context() {
  Application& app = window_.app();
  return {app.settings, window_.host(), app.scores, Database(), app.Current_Bench_UID, *read_bench_, *write_bench_};
}

// End and the second ShowProgress run even when the lock refused the action, so the progress
// display always goes back to idle. The status and drive labels are updated only after a run that
// took place.
void PageController::RunTest(const std::function<void(bench::BenchContext&)>& test,
                             std::vector<const bench::BenchTest*> sequence) {
  QtHost& host = window_.host();
  const bool ran = lock_.Run([&] {
    // The figures of just the tests in the sequence are cleared before progress starts, so stale
    // values never sit beside new progress.
    benchmarks_.ClearFigures(sequence);
    host.progress().Begin(std::move(sequence), window_.app().settings);
    ShowProgress();
    bench::BenchContext context = Context();
    test(context);
  });
  host.progress().End();
  ShowProgress();
  if (!ran) return;
  // What the run left behind: its last status text and the space it used.
  host.SetStatus(host.StopRequested() ? "Stopped" : "");
  window_.RefreshDriveLabels();
}

// Called by the 250 ms timer, by the host's progress callback and around each run. The Enterprise
// page is updated only once BindEnterprise has set enterprise_.
void PageController::ShowProgress() {
  benchmarks_.ShowProgress(window_.host().progress(), QtHost::NowMs());
  if (enterprise_) enterprise_->ShowProgress(window_.host().progress(), QtHost::NowMs());
}

void PageController::BindBenchmarks() {
  const auto bind = [this](QPushButton* button, std::vector<const bench::BenchTest*> sequence,
                           std::function<void(bench::BenchContext&)> test) {
    // test and sequence are copied into the lambda, so every click starts from the same one-test
    // or section sequence.
    connect(button, &QPushButton::clicked, this, [this, test, sequence] { RunTest(test, sequence); });
  };
  using enum bench::Section;
  // Each read and write row button runs only its own test, with a sequence holding just that test.
  for (const QList<CellRow>* rows : {&benchmarks_.read_rows, &benchmarks_.write_rows})
    for (const CellRow& row : *rows)
      bind(row.button, {row.test}, [test = row.test](bench::BenchContext& c) { bench::RunTest(c, *test); });
  bind(benchmarks_.run_read, bench::SequenceOf({Read}),
       [](bench::BenchContext& c) { bench::RunReadSequence(c); });
  bind(benchmarks_.run_write, bench::SequenceOf({Write}),
       [](bench::BenchContext& c) { bench::RunWriteSequence(c); });
  // The description is taken at click time from label AeroLabel1 and the notes text, then goes
  // with the full run.
  bind(benchmarks_.run_all, bench::SequenceOf({Read, Write}), [this](bench::BenchContext& c) {
    const bench::RunDescription description{benchmarks_.SystemLabel("AeroLabel1")->text().toStdString(),
                                            benchmarks_.notes->toPlainText().toStdString()};
    bench::RunFullBenchmark(c, description);
  });
  connect(benchmarks_.stop, &QPushButton::clicked, this, [this] { window_.StopRunning(); });
  // Stop is the one control a run leaves in reach, and only a run needs it.
  connect(&lock_, &RunLock::busyChanged, benchmarks_.stop, &QWidget::setEnabled);
  // The timer polls progress only while an action runs, so an idle window does no redraw work.
  connect(&lock_, &RunLock::busyChanged, this, [this](bool busy) {
    if (busy)
      progress_timer_.start();
    else
      progress_timer_.stop();
  });
  progress_timer_.setInterval(250);
  connect(&progress_timer_, &QTimer::timeout, this, &PageController::ShowProgress);
  window_.host().OnProgress([this] { ShowProgress(); });
  const auto show_tooltips = [this] { benchmarks_.ShowTooltips(window_.app().settings); };
  show_tooltips();
  // The stored settings, the test size and the settings page change the run
  // lengths between runs.
  connect(&window_.events(), &PageEvents::settingsLoaded, this, show_tooltips);
  connect(&benchmarks_, &BenchmarksPage::shown, this, show_tooltips);
  // The test size selector is found by its object name. Without it, the tooltips do not follow
  // test size changes.
  if (auto* test_size = window_.findChild<QComboBox*>("cxComboBox_TestSize"))
    connect(test_size, &QComboBox::currentIndexChanged, this, show_tooltips);
  connect(benchmarks_.read_score, &ResultCell::clicked, this, [this] {
    bench::BenchContext context = Context();
    bench::ShowReadScore(context);
  });
  connect(benchmarks_.write_score, &ResultCell::clicked, this, [this] {
    bench::BenchContext context = Context();
    bench::ShowWriteScore(context);
  });
  connect(benchmarks_.total_score, &ResultCell::doubleClicked, this, [this] {
    // The charts window opens only when there is a database; otherwise the double-click does
    // nothing.
    if (SQLite::Database* db = Database()) ShowChartsWindow(*db, window_.host(), &window_);
  });
}

void PageController::BindFileDistribution(FileDistributionPage& page) {
  connect(page.scan, &QPushButton::clicked, this, [this, &page] {
    // The scan runs under the lock, and only with a database. Lock(page.scan) then disables the
    // button during any action, while Stop goes straight to RequestStop.
    if (SQLite::Database* db = Database()) lock_.Run([this, db, &page] { page.Scan(*db, window_.host()); });
  });
  lock_.Lock(page.scan);
  connect(page.stop, &QPushButton::clicked, this, [this] { window_.RequestStop(); });
}

void PageController::BindWmiPage(WmiPage& page) {
  for (int i = 0; i < page.query_buttons.size(); ++i) {
    connect(page.query_buttons[i], &QPushButton::clicked, this, [this, &page, i] {
      // The query is built from the button's index and the spin box value at click time. An error
      // message is shown, but the grid is still passed to the page.
      const WmiAnswer answer = WmiQuery(wmi_providers_, "", WmiTestingStatement(i, page.SpinEdit1->value()));
      const WmiGrid grid = LayWmiGrid(answer);
      if (!grid.error_message.empty()) window_.host().ShowMessage(grid.error_message);
      page.ShowSideways(grid);
    });
  }
  connect(page.CheckDrives, &QPushButton::clicked, this, [this] {
    for (const std::string& message : CheckDrivesMessages(wmi_providers_)) window_.host().ShowMessage(message);
  });
  // The report goes to the Filesystem page, built for it when not yet shown.
  connect(page.TestPartitions, &QPushButton::clicked, this, [this] {
    // Page builds the Filesystem page on demand if it has not been shown yet, so the report lines
    // have a place to go.
    auto* filesystem = qobject_cast<FileSystemPage*>(window_.Page("cxTabSheet_FileSystem"));
    for (const std::string& line : TestPartitionsReport(wmi_providers_))
      filesystem->Memo3->appendPlainText(QString::fromStdString(line));
  });
  // "320 test" does what "test SMART" of the Filesystem page does.
  connect(page.Test320, &QPushButton::clicked, this, &PageController::TestSmart);
}

void PageController::ShowSystemLabels() {
  ReadVersionAndMemory(system_texts_);
  window_.host().SetCaption(Cell::OsVersion, WindowsVersionLabel(system_texts_));
  window_.host().SetCaption(Cell::Memory, system_texts_.MemoryText);
  window_.host().SetCaption(Cell::Edition, window_.app().settings.EditionCaption);
  // The processor name goes through QString only to trim surrounding whitespace before it becomes
  // a caption.
  window_.host().SetCaption(Cell::Processor, QString::fromStdString(TCProcessorInformation().ProcName()).trimmed().toStdString());
}

void PageController::BindFileSystemPage(FileSystemPage& page) {
  connect(page.CheckDrives, &QPushButton::clicked, this, [this, &page] {
    // Each click appends again: the memos and ComboBox1 are not cleared first, so repeated checks
    // add their lines and drive roots once more.
    const CheckDrivesReport report = CheckDrives(ListDrives(), window_.app().settings.TestDrive);
    for (const std::string& line : report.drive_lines) page.Memo2->appendPlainText(QString::fromStdString(line));
    for (const std::string& root : report.drive_roots) page.ComboBox1->addItem(QString::fromStdString(root));
    for (const std::string& text : report.details) page.Memo4->appendPlainText(QString::fromStdString(text));
  });
  connect(page.SystemInfo, &QPushButton::clicked, this, [this, &page] {
    // Without a screen, QSize() gives width and height of -1, and these reach the system info
    // inputs.
    const QSize screen = window_.screen() ? window_.screen()->size() : QSize();
    const std::string report =
        SystemInfoText(system_texts_, CurrentSystemInfoInputs(screen.width(), screen.height()));
    page.Memo3->appendPlainText(QString::fromStdString(report));
    page.Label8->setText(QString::fromStdString(system_texts_.OsVersionText));
    page.Label9->setText(QString::fromStdString(ComputerUserLabel(system_texts_)));
    page.Label10->setText(QString::fromStdString(RamLabel(system_texts_)));
  });
  connect(page.cxButton9, &QPushButton::clicked, this, [this] { RunTimerCheck(window_.host()); });
  // This passes no sequence, unlike the Benchmarks buttons, so no result figures are cleared for
  // this run.
  connect(page.Button5, &QPushButton::clicked, this,
          [this] { RunTest([](bench::BenchContext& c) { bench::Random4KB_Write(c); }); });
  connect(page.TestSmart, &QPushButton::clicked, this, &PageController::TestSmart);
}

void PageController::BindEnterprise(EnterprisePage& page) {
  // Kept so that ShowProgress also updates the Enterprise page from now on.
  enterprise_ = &page;
  for (const auto& [button, id] : {std::pair{page.cxButton_8K, "8k"}, std::pair{page.cxButton11, "seq64k"}}) {
    // The test is looked up once, when the buttons are bound, and its pointer is captured in the
    // click handler.
    const bench::BenchTest* test = &bench::TestById(id);
    connect(button, &QPushButton::clicked, this,
            [this, test] { RunTest([test](bench::BenchContext& c) { bench::RunTest(c, *test); }, {test}); });
  }
}

void PageController::BindPhysicalDriveTests(EnterpriseEndurancePage& page) {
  // Queue depth 1 or 4 selects the button. The test id is copied into the lambda and looked up on
  // each click; no sequence is passed.
  for (const auto& [queue_depth, test] : {std::pair{1, "4k-qd1-phy"}, std::pair{4, "4k-qd4-phy"}}) {
    connect(page.physicalDriveTestButton(queue_depth), &QPushButton::clicked, this,
            [this, test = test] { RunTest([test](bench::BenchContext& c) { bench::RunTest(c, bench::TestById(test)); }); });
  }
}

void PageController::TestSmart() {
  // Uses the drive index from the current settings and the process's working directory at call
  // time. Both the Filesystem "test SMART" button and the WMI "320 test" button reach this.
  WmiTesting2(wmi_providers_, window_.host(), window_.app().settings.DriveIndex, std::filesystem::current_path().string());
}

}  // namespace zv::ui
