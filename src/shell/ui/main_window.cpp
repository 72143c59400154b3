#include "shell/ui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "bench/enterprise_tests.h"
#include "bench/run_sequence.h"
#include "bench/ui/enterprise_page.h"
#include "bench/write_tests.h"
#include "charts/ui/chart_form.h"
#include "core/action_guard.h"
#include "core/text_format.h"
#include "endurance/ui/endurance_page.h"
#include "endurance/ui/enterprise_endurance_page.h"
#include "filedist/ui/file_distribution_page.h"
#include "platform/volumes.h"
#include "shell/command_line.h"
#include "platform/wmi_providers.h"
#include "shell/ui/benchmarks_page.h"
#include "store/database.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"
#include "sysinfo/smart.h"
#include "sysinfo/wmi_page.h"
#include "shell/ui/developer_pages.h"
#include "shell/ui/screenshot.h"
#include "shell/ui/settings_page.h"
#include "store/settings_store.h"
#include "testfiles/test_files.h"
#include "testfiles/trim_trigger.h"
#include "workbench/ui/workbench_window.h"
#include "iometer/ui/iometer_pages.h"

namespace zv::ui {
namespace {

const char kWindowCaption[] = "Vorsk's Devedod Idirudure 1.1.0 (2014-January-1)";
constexpr int kPlainModeHeight = 580;

struct PageEntry {
  const char* object_name;
  const char* tab;
  const char* title;
};

// Every page in tab order; a page joins the control when its issue adds it.
constexpr PageEntry kPages[] = {
    {"cxTabSheet_FileDistribution", "File Distribution", "File Distribution"},
    {"cxTabSheet_IOmeter_Import", "IOmeter import", "IOmeter Import"},
    {"cxTabSheet_IOmeterResults", "IOmeter results", "IOmeter results"},
    {"cxTabSheet_SSDBenchmark", "Benchmarks", "SSD Benchmark"},
    {"cxTabSheet_Enterprise", "Enterprise Benchmarks", "Enterprise SSD Benchmark"},
    {"cxTabSheet_FileSystem", "Filesystem", "Filesystem"},
    {"cxTabSheet_WMI", "WMI", "WMI"},
    {"cxTabSheet_Endurance", "Endurance", "Endurance testing"},
    {"cxTabSheet_Settings", "Settings", "Settings"},
    {"cxTabSheet_Enterprise_Endurance", "Enterprise Endurance", "Enterprise Endurance test"},
};

const PageEntry* FindPage(const QString& object_name) {
  for (const PageEntry& entry : kPages)
    if (object_name == entry.object_name) return &entry;
  return nullptr;
}

int TabOrder(const QString& object_name) {
  for (int i = 0; i < int(std::size(kPages)); ++i)
    if (object_name == kPages[i].object_name) return i;
  return int(std::size(kPages));
}

const QStringList kTestSizes = {"1GB", "2GB", "3GB", "4GB", "8GB", "12GB", "16GB", "32GB"};

}  // namespace

TMainForm::TMainForm(Application& app, const StartupOptions& options) : app_(app), host_(this) {
  setObjectName("TMainForm");
  setWindowTitle(kWindowCaption);
  BuildMenus();
  BuildPages();
  auto* status = new QLabel(this);
  status->setObjectName("AdvSmoothLabel78");
  status->setMinimumWidth(300);
  AdvSmoothLabel78_ = status;
  statusBar()->addWidget(status, 1);
  resize(1120, 780);

  app_.FormCreate(host_, options);
  ShowSystemLabels();
  FillDriveSelector();
  RefreshDriveLabels();
  CreateWorkbenches();
  BindBenchmarks();
  BindFileSystemPage();
  BindWmiPage();
  BindSettingsPage();
  BindEnterprise();
  for (QPushButton* button : benchmarks_->TestButtons()) LockDuringActions(button);
  // Their clicks recompute the scores the action under way is filling.
  for (ResultCell* score : {benchmarks_->read_score, benchmarks_->write_score, benchmarks_->total_score})
    LockDuringActions(score);
  // The other pages' buttons query, time, write or open dialogs: none of it
  // may run inside another action's pumping. Only their Stop stays usable.
  for (int i = 0; i < cxPageControl1_->count(); ++i) {
    QWidget* page = cxPageControl1_->widget(i);
    if (page->isAncestorOf(settings_page_) || page == settings_page_) continue;
    for (QPushButton* button : page->findChildren<QPushButton*>())
      if (button->text() != "Stop") LockDuringActions(button);
  }
  // The settings feed the run under way: they change only between runs.
  LockDuringActions(settings_page_);
  LockDuringActions(action_screenshot_);
}

// The per-user texts are written when the fields go, at the end of the process.
TMainForm::~TMainForm() { store::SaveUserStoreTexts(user_store_, settings_values_); }

void TMainForm::BindSettingsPage() {
  store::LoadUserStoreTexts(user_store_, settings_values_);
  settings_page_->ShowValues();
  connect(settings_page_, &SettingsPage::compressionChanged, this, &TMainForm::ShowCompressionCaption);
  connect(settings_page_->cxButton14, &QPushButton::clicked, this, [this] {
    try {
      if (SQLite::Database* db = Sql()) store::SaveSettings(*db, app_.settings, settings_values_);
    } catch (const std::exception& error) {
      host_.ShowError(error.what());
    }
  });
}

void TMainForm::ShowCompressionCaption() {
  host_.SetCaption(Cell::Compression, store::CompressionCaption(app_.settings.CompressionLevel));
  host_.SetTextColor(Cell::Compression, store::CompressionCaptionColor(app_.settings.CompressionLevel));
}

void TMainForm::CreateWorkbenches() {
  using workbench::Workbench;
  using workbench::WorkbenchKind;
  // Created hidden at start-up; the read window fixes its random range now.
  write_bench_ = std::make_unique<Workbench>(WorkbenchKind::Write, app_.settings);
  read_bench_ = std::make_unique<Workbench>(WorkbenchKind::Read, app_.settings);
  mixed_bench_ = std::make_unique<Workbench>(WorkbenchKind::Mixed, app_.settings);
  TThreadForm_ = std::make_unique<WorkbenchWindow>(*write_bench_, app_.settings, host_, this);
  TThreadReadIOForm_ = std::make_unique<WorkbenchWindow>(*read_bench_, app_.settings, host_, this);
  TThreadReadWriteIOForm_ = std::make_unique<WorkbenchWindow>(*mixed_bench_, app_.settings, host_, this);
  // A run started in a workbench window is an action like any other.
  for (WorkbenchWindow* window : Workbenches())
    connect(window, &WorkbenchWindow::handRunChanged, this, &TMainForm::ApplyActionLocks);

  auto* write_item = new QAction("Threaded IO / write", this);
  write_item->setObjectName("dxBarButton13");
  connect(write_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadForm_.get()); });
  auto* read_item = new QAction("Threaded IO / read", this);
  read_item->setObjectName("dxBarButton14");
  connect(read_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadReadIOForm_.get()); });
  auto* mixed_item = new QAction("Threaded Mixed IO", this);
  mixed_item->setObjectName("dxBarButton12");
  connect(mixed_item, &QAction::triggered, this, [this] { OpenWorkbench(TThreadReadWriteIOForm_.get()); });
  QAction* before = menu_benchmarks_->actions().value(1);  // after "SSD Benchmark"
  menu_benchmarks_->insertActions(before, {write_item, read_item, mixed_item});
}

void TMainForm::OpenWorkbench(WorkbenchWindow* window) {
  // A window whose run is still going is shown as it is: its files are in use.
  if (!window->bench().Running() && !EnsureWorkbenchFiles(window)) return;
  window->bench().PrepareToShow(app_.settings);
  window->show();
  window->raise();
}

bool TMainForm::EnsureWorkbenchFiles(WorkbenchWindow* window) {
  using workbench::WorkbenchKind;
  const WorkbenchKind kind = window->bench().kind();
  const QStringList before = benchmarks_->SeqWriteCaptions();
  bool made = false;
  // Made under the same hold as a test: the action slot and the folder lock.
  const bool ran = RunLocked([&] {
    bench::BenchContext context = Context();
    made = bench::EnsureWorkbenchFiles(context, kind != WorkbenchKind::Write, kind != WorkbenchKind::Read);
  });
  // Creating a file measured the write row; say where its figure came from.
  if (made && benchmarks_->SeqWriteCaptions() != before) benchmarks_->MarkSeqWriteFromWorkbench();
  return ran;
}

bench::BenchContext TMainForm::Context() {
  return {app_.settings, host_, app_.scores, Sql(), app_.Current_Bench_UID, *read_bench_, *write_bench_};
}

void TMainForm::RunTest(const std::function<void(bench::BenchContext&)>& test) {
  RunLocked([&] {
    bench::BenchContext context = Context();
    test(context);
  });
}

void TMainForm::BindBenchmarks() {
  const auto bind = [this](QPushButton* button, std::function<void(bench::BenchContext&)> test) {
    connect(button, &QPushButton::clicked, this, [this, test] { RunTest(test); });
  };
  for (const QList<CellRow>* rows : {&benchmarks_->read_rows, &benchmarks_->write_rows})
    for (const CellRow& row : *rows)
      bind(row.button, [test = row.test](bench::BenchContext& c) { bench::RunTest(c, *test); });
  bind(benchmarks_->run_read, [](bench::BenchContext& c) { bench::RunReadSequence(c); });
  bind(benchmarks_->run_write, [](bench::BenchContext& c) { bench::RunWriteSequence(c); });
  bind(benchmarks_->run_all, [this](bench::BenchContext& c) {
    const bench::RunDescription description{benchmarks_->SystemLabel("AeroLabel1")->text().toStdString(),
                                            benchmarks_->notes->toPlainText().toStdString()};
    bench::RunFullBenchmark(c, description);
  });
  connect(benchmarks_->read_score, &ResultCell::clicked, this, [this] {
    bench::BenchContext context = Context();
    bench::ShowReadScore(context);
  });
  connect(benchmarks_->write_score, &ResultCell::clicked, this, [this] {
    bench::BenchContext context = Context();
    bench::ShowWriteScore(context);
  });
  connect(benchmarks_->total_score, &ResultCell::doubleClicked, this, [this] {
    if (SQLite::Database* db = Sql()) ShowChartsWindow(*db, host_, this);
  });
  connect(file_distribution_->scan, &QPushButton::clicked, this, [this] {
    if (SQLite::Database* db = Sql()) RunLocked([this, db] { file_distribution_->Scan(*db, host_); });
  });
  LockDuringActions(file_distribution_->scan);
  connect(file_distribution_->stop, &QPushButton::clicked, this, [this] { host_.RequestStop(); });
}

void TMainForm::BindWmiPage() {
  for (int i = 0; i < wmi_->query_buttons.size(); ++i) {
    connect(wmi_->query_buttons[i], &QPushButton::clicked, this, [this, i] {
      const WmiAnswer answer = WmiQuery(wmi_providers_, "", WmiTestingStatement(i, wmi_->SpinEdit1->value()));
      const WmiGrid grid = LayWmiGrid(answer);
      if (!grid.error_message.empty()) host_.ShowMessage(grid.error_message);
      wmi_->ShowSideways(grid);
    });
  }
  connect(wmi_->CheckDrives, &QPushButton::clicked, this, [this] {
    for (const std::string& message : CheckDrivesMessages(wmi_providers_)) host_.ShowMessage(message);
  });
  connect(wmi_->TestPartitions, &QPushButton::clicked, this, [this] {
    for (const std::string& line : TestPartitionsReport(wmi_providers_))
      filesystem_->Memo3->appendPlainText(QString::fromStdString(line));
  });
}

void TMainForm::ShowSystemLabels() {
  ReadVersionAndMemory(system_texts_);
  host_.SetCaption(Cell::OsVersion, WindowsVersionLabel(system_texts_));
  host_.SetCaption(Cell::Memory, system_texts_.MemoryText);
  host_.SetCaption(Cell::Edition, app_.settings.EditionCaption);
  host_.SetCaption(Cell::Processor, QString::fromStdString(TCProcessorInformation().ProcName()).trimmed().toStdString());
}

void TMainForm::BindFileSystemPage() {
  connect(filesystem_->CheckDrives, &QPushButton::clicked, this, [this] {
    const CheckDrivesReport report = CheckDrives(ListDrives(), app_.settings.TestDrive);
    for (const std::string& line : report.drive_lines) filesystem_->Memo2->appendPlainText(QString::fromStdString(line));
    for (const std::string& root : report.drive_roots) filesystem_->ComboBox1->addItem(QString::fromStdString(root));
    for (const std::string& text : report.details) filesystem_->Memo4->appendPlainText(QString::fromStdString(text));
  });
  connect(filesystem_->SystemInfo, &QPushButton::clicked, this, [this] {
    const QSize screen = this->screen() ? this->screen()->size() : QSize();
    const std::string report =
        SystemInfoText(system_texts_, CurrentSystemInfoInputs(screen.width(), screen.height()));
    filesystem_->Memo3->appendPlainText(QString::fromStdString(report));
    filesystem_->Label8->setText(QString::fromStdString(system_texts_.WindowsVersionText));
    filesystem_->Label9->setText(QString::fromStdString(ComputerUserLabel(system_texts_)));
    filesystem_->Label10->setText(QString::fromStdString(RamLabel(system_texts_)));
  });
  connect(filesystem_->cxButton9, &QPushButton::clicked, this, [this] { RunTimerCheck(host_); });
  connect(filesystem_->Button5, &QPushButton::clicked, this,
          [this] { RunTest([](bench::BenchContext& c) { bench::Random4KB_Write(c); }); });
}

void TMainForm::BindEnterprise() {
  connect(enterprise_->cxButton_8K, &QPushButton::clicked, this,
          [this] { RunTest([](bench::BenchContext& c) { bench::RunTest(c, bench::TestById("8k")); }); });
  connect(enterprise_->cxButton11, &QPushButton::clicked, this,
          [this] { RunTest([](bench::BenchContext& c) { bench::RunTest(c, bench::TestById("seq64k")); }); });
  for (const auto& [queue_depth, test] : {std::pair{1, "4k-qd1-phy"}, std::pair{4, "4k-qd4-phy"}}) {
    connect(enterprise_endurance_->physicalDriveTestButton(queue_depth), &QPushButton::clicked, this,
            [this, test = test] { RunTest([test](bench::BenchContext& c) { bench::RunTest(c, bench::TestById(test)); }); });
  }
  const auto test_smart = [this] {
    WmiTesting2(wmi_providers_, host_, app_.settings.DriveIndex, std::filesystem::current_path().string());
  };
  connect(filesystem_->TestSmart, &QPushButton::clicked, this, test_smart);
  connect(wmi_->Test320, &QPushButton::clicked, filesystem_->TestSmart, &QPushButton::click);
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("Benchmark");
  menu_file_ = bar->addMenu("File");
  menu_file_->addAction("Exit", this, &QWidget::close);

  menu_benchmarks_ = bar->addMenu("Benchmarks");
  menu_benchmarks_->addAction("SSD Benchmark", this, [this] { ShowPage("cxTabSheet_SSDBenchmark"); });
  menu_benchmarks_->addSeparator();
  menu_benchmarks_->addAction("Copy results to Clipboard", this, &TMainForm::CopyResultsToClipboard);
  menu_benchmarks_->addAction("History charts…", this, [this] {
    if (SQLite::Database* db = Sql()) ShowChartsWindow(*db, host_, this);
  });
  action_create_testfile_ = menu_benchmarks_->addAction("Create Testfile");
  action_create_testfile_->setEnabled(false);
  action_enterprise_ = menu_benchmarks_->addAction("SSD Enterprise Benchmark", this, [this] { ShowPage("cxTabSheet_Enterprise"); });
  menu_benchmarks_->addAction("Trigger \"TRIM\" (on free space)", this,
                              [this] { RunLocked([this] { TriggerTrim(app_.settings, host_); }); });
  action_trim_files_ = menu_benchmarks_->addAction("Create \"TRIM\" file 32GB", this,
                                                   [this] { RunLocked([this] { CreateTrimFiles(app_.settings, host_); }); });

  menu_iometer_ = bar->addMenu("IOmeter");
  action_iometer_import_ = menu_iometer_->addAction("Import", this, [this] { ShowPage("cxTabSheet_IOmeter_Import"); });
  action_iometer_import_->setEnabled(false);
  menu_iometer_->addAction("Browse results", this, [this] { ShowPage("cxTabSheet_IOmeterResults"); });

  menu_system_info_ = bar->addMenu("System Info");
  menu_system_info_->addAction("WMI", this, [this] { ShowPage("cxTabSheet_WMI"); });
  action_file_distribution_ = menu_system_info_->addAction("File Distribution", this,
                                                           [this] { ShowPage("cxTabSheet_FileDistribution"); });
  action_file_distribution_->setEnabled(false);
  action_filesystem_info_ =
      menu_system_info_->addAction("Filesystem Info", this, [this] { ShowPage("cxTabSheet_FileSystem"); });
  action_filesystem_info_->setEnabled(false);

  action_settings_ = bar->addAction("Settings", this, [this] { ShowPage("cxTabSheet_Settings"); });

  auto* selectors = new QToolBar("Test size and drive", this);
  selectors->setObjectName("SelectorBar");
  selectors->setMovable(false);
  test_size_caption_ = new QLabel(" Test size ", selectors);
  cxComboBox_TestSize_ = new QComboBox(selectors);
  cxComboBox_TestSize_->setObjectName("cxComboBox_TestSize");
  cxComboBox_TestSize_->addItems(kTestSizes);
  drive_caption_ = new QLabel("   Drive ", selectors);
  DriveComboBox1_ = new QComboBox(selectors);
  DriveComboBox1_->setObjectName("DriveComboBox1");
  DriveComboBox1_->setMinimumContentsLength(18);
  DriveComboBox1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  drive_caption_->setEnabled(false);
  DriveComboBox1_->setEnabled(false);
  selectors->addWidget(test_size_caption_);
  selectors->addWidget(cxComboBox_TestSize_);
  selectors->addWidget(drive_caption_);
  selectors->addWidget(DriveComboBox1_);
  addToolBar(Qt::TopToolBarArea, selectors);
  connect(cxComboBox_TestSize_, &QComboBox::currentIndexChanged, this, &TMainForm::TestSizeChanged);
  connect(DriveComboBox1_, &QComboBox::activated, this, &TMainForm::DriveChanged);

  action_screenshot_ = bar->addAction("Screenshot", this, &TMainForm::SaveScreenShot);
  menu_help_ = bar->addMenu("Help");
  menu_help_->addAction("About", this, &TMainForm::ChangeFill);
}

void TMainForm::BuildPages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 4, 6, 0);
  AdvSmoothLabel70_ = new QLabel("SSD Benchmark", central);
  AdvSmoothLabel70_->setObjectName("AdvSmoothLabel70");
  QFont title = AdvSmoothLabel70_->font();
  title.setPointSize(title.pointSize() + 8);
  title.setBold(true);
  AdvSmoothLabel70_->setFont(title);
  AdvSmoothLabel70_->setStyleSheet("color: #1F497D; padding: 2px 4px;");
  layout->addWidget(AdvSmoothLabel70_);

  cxPageControl1_ = new QTabWidget(central);
  cxPageControl1_->setObjectName("cxPageControl1");
  cxPageControl1_->setDocumentMode(true);
  layout->addWidget(cxPageControl1_, 1);
  setCentralWidget(central);

  benchmarks_ = new BenchmarksPage;
  benchmarks_->setObjectName("cxTabSheet_SSDBenchmark");
  AddPage(benchmarks_);
  file_distribution_ = new FileDistributionPage;
  file_distribution_->setObjectName("cxTabSheet_FileDistribution");
  AddPage(file_distribution_);
  filesystem_ = new FileSystemPage;
  filesystem_->setObjectName("cxTabSheet_FileSystem");
  AddPage(filesystem_);
  wmi_ = new WmiPage;
  wmi_->setObjectName("cxTabSheet_WMI");
  AddPage(wmi_);
  settings_page_ = new SettingsPage(app_.settings, settings_values_);
  settings_page_->setObjectName("cxTabSheet_Settings");
  AddPage(settings_page_);
  AddPage(new IometerImportPage(*this));
  AddPage(new IometerResultsPage(*this));
  auto* endurance = new EndurancePage(*this);
  AddPage(endurance);
  enterprise_endurance_ = new EnterpriseEndurancePage(*this, *endurance);
  AddPage(enterprise_endurance_);
  menu_benchmarks_->addAction("Endurance testing", this, [this] { ShowPage("cxTabSheet_Endurance"); });
  menu_benchmarks_->addAction(enterprise_endurance_->menuAction());
  enterprise_ = new EnterprisePage;
  AddPage(enterprise_);
  connect(cxPageControl1_, &QTabWidget::currentChanged, this, &TMainForm::PageChanged);
}

void TMainForm::AddPage(QWidget* page) {
  const PageEntry* entry = FindPage(page->objectName());
  const int order = TabOrder(page->objectName());
  int index = 0;
  while (index < cxPageControl1_->count() && TabOrder(cxPageControl1_->widget(index)->objectName()) < order) ++index;
  // Each page scrolls on its own, so the tallest page does not set the
  // window's minimum height.
  auto* sheet = new QScrollArea;
  sheet->setObjectName(page->objectName());
  page->setObjectName(page->objectName() + "_Content");
  sheet->setWidget(page);
  sheet->setWidgetResizable(true);
  sheet->setFrameShape(QFrame::NoFrame);
  const QSignalBlocker block(cxPageControl1_);
  const QWidget* current = cxPageControl1_->currentWidget();
  cxPageControl1_->insertTab(index, sheet, entry ? entry->tab : sheet->objectName());
  if (current) cxPageControl1_->setCurrentWidget(const_cast<QWidget*>(current));
  if (shown_once_) cxPageControl1_->setTabVisible(index, app_.settings.DeveloperMode);
}

void TMainForm::ShowPage(const QString& object_name) {
  for (int i = 0; i < cxPageControl1_->count(); ++i) {
    if (cxPageControl1_->widget(i)->objectName() == object_name) {
      cxPageControl1_->setCurrentIndex(i);
      PageChanged(i);
      return;
    }
  }
}

void TMainForm::PageChanged(int index) {
  if (QWidget* page = cxPageControl1_->widget(index))
    if (const PageEntry* entry = FindPage(page->objectName())) AdvSmoothLabel70_->setText(entry->title);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  FormShow();
}

void TMainForm::FormShow() {
  benchmarks_->notes->clear();
  benchmarks_->notes->appendPlainText("Drives : ");
  benchmarks_->notes->appendPlainText("Notes : ");

  ApplyFirstArgument(app_.settings, app_.Arguments());
  const bool developer = app_.settings.DeveloperMode;
  for (int i = 0; i < cxPageControl1_->count(); ++i) cxPageControl1_->setTabVisible(i, developer);
  if (!developer) {
    action_create_testfile_->setVisible(false);
    action_filesystem_info_->setVisible(false);
    action_file_distribution_->setVisible(false);
    action_enterprise_->setVisible(false);
    action_trim_files_->setVisible(false);
    ShowPage("cxTabSheet_SSDBenchmark");
    resize(width(), kPlainModeHeight);
  } else {
    action_filesystem_info_->setEnabled(true);
    action_iometer_import_->setEnabled(true);
    action_file_distribution_->setEnabled(true);
  }

  if (SQLite::Database* db = Sql()) {
    try {
      store::LoadSettings(*db, app_.settings, settings_values_);
    } catch (const std::exception& error) {
      host_.ShowError(error.what());
    }
    settings_page_->ShowValues();
    ShowCompressionCaption();
    emit settingsLoaded();
    CollectWMIInfo(*db, app_.settings, host_);
    const RunSettings& s = app_.settings;
    host_.SetCaption(Cell::Board, QString::fromStdString(s.BoardProduct).trimmed().toStdString() + "/" +
                                    QString::fromStdString(s.BiosVersion).trimmed().toStdString() + ", " +
                                    QString::fromStdString(s.CpuSocket).trimmed().toStdString());
  }
  DescribeDrive();
  file_distribution_->Edit1->setText(QString::fromStdString(app_.settings.TestRoot));
  // The drive must be choosable before the first test, or every first run
  // would measure the program's own drive.
  for (QWidget* widget : {static_cast<QWidget*>(drive_caption_), static_cast<QWidget*>(DriveComboBox1_)})
    widget->setEnabled(true);
}

void TMainForm::DescribeDrive() {
  if (SQLite::Database* db = Sql()) SjekkDisk(*db, app_.settings.TestDrive, app_.settings, host_);
  emit driveDescribed();
}

SQLite::Database* TMainForm::Sql() { return app_.database() ? &app_.database()->Sql() : nullptr; }

void TMainForm::DisableMenu() {
  for (QMenu* menu : {menu_file_, menu_benchmarks_, menu_iometer_, menu_system_info_}) menu->menuAction()->setEnabled(false);
  action_settings_->setEnabled(false);
  for (QWidget* widget : {static_cast<QWidget*>(test_size_caption_), static_cast<QWidget*>(cxComboBox_TestSize_),
                          static_cast<QWidget*>(drive_caption_), static_cast<QWidget*>(DriveComboBox1_)})
    widget->setEnabled(false);
}

void TMainForm::EnableMenu() {
  for (QMenu* menu : {menu_file_, menu_benchmarks_, menu_iometer_, menu_system_info_}) menu->menuAction()->setEnabled(true);
  action_settings_->setEnabled(true);
  for (QWidget* widget : {static_cast<QWidget*>(test_size_caption_), static_cast<QWidget*>(cxComboBox_TestSize_),
                          static_cast<QWidget*>(drive_caption_), static_cast<QWidget*>(DriveComboBox1_)})
    widget->setEnabled(true);
}

bool TMainForm::Busy() const {
  if (action_running_) return true;
  for (WorkbenchWindow* window : Workbenches())
    if (window->HandRunning()) return true;
  return false;
}

bool TMainForm::RunLocked(const std::function<void()>& action) {
  if (Busy() || app_.settings.ActionRunning) {
    host_.ShowMessage(kActionBusyMessage);
    return false;
  }
  action_running_ = true;
  host_.ClearStop();
  ApplyActionLocks();
  try {
    action();
  } catch (const std::exception& error) {
    host_.ShowError(error.what());
  }
  action_running_ = false;
  ApplyActionLocks();
  return true;
}

void TMainForm::LockDuringActions(QWidget* control) {
  // Once is enough: a second entry would note the locked state as the one
  // to give back.
  for (const LockedWidget& entry : locked_widgets_)
    if (entry.control == control) return;
  locked_widgets_.append({control, !control->testAttribute(Qt::WA_ForceDisabled)});
  if (locks_applied_) control->setEnabled(false);
}

void TMainForm::LockDuringActions(QAction* control) {
  for (const LockedAction& entry : locked_actions_)
    if (entry.control == control) return;
  locked_actions_.append({control, control->isEnabled()});
  if (locks_applied_) control->setEnabled(false);
}

void TMainForm::ApplyActionLocks() {
  const bool busy = Busy();
  if (busy == locks_applied_) return;
  locks_applied_ = busy;
  // Only painting, Stop and close get through while the action pumps
  // messages: a dialog opened inside a timed loop would stall the loop and
  // be measured with it.
  if (busy) {
    DisableMenu();
    for (LockedWidget& entry : locked_widgets_) {
      if (!entry.control) continue;
      entry.was_enabled = !entry.control->testAttribute(Qt::WA_ForceDisabled);
      entry.control->setEnabled(false);
    }
    for (LockedAction& entry : locked_actions_) {
      if (!entry.control) continue;
      entry.was_enabled = entry.control->isEnabled();
      entry.control->setEnabled(false);
    }
  } else {
    for (const LockedWidget& entry : locked_widgets_)
      if (entry.control) entry.control->setEnabled(entry.was_enabled);
    for (const LockedAction& entry : locked_actions_)
      if (entry.control) entry.control->setEnabled(entry.was_enabled);
    EnableMenu();
  }
  for (WorkbenchWindow* window : Workbenches()) window->SetActionsLocked(busy);
  emit busyChanged(busy);
  if (!busy && close_pending_) QTimer::singleShot(0, this, &QWidget::close);
}

QList<WorkbenchWindow*> TMainForm::Workbenches() const {
  return {TThreadForm_.get(), TThreadReadIOForm_.get(), TThreadReadWriteIOForm_.get()};
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool running = Busy();
  for (WorkbenchWindow* window : Workbenches()) running = running || window->bench().Running();
  if (running) {
    // The action polls the stop flag and a workbench run ends after its
    // requests in flight; the window closes once neither is going.
    close_pending_ = true;
    host_.RequestStop();
    for (WorkbenchWindow* window : Workbenches()) window->bench().RequestStop();
    event->ignore();
    return;
  }
  app_.FormClose(host_);
  event->accept();
}

QString TMainForm::ProposedScreenShotName() const {
  const RunSettings& s = app_.settings;
  return QString::fromStdString(s.DriveModel + "_" + s.DriveSizeText + "_") + cxComboBox_TestSize_->currentText() +
         "-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmm") + ".png";
}

bool TMainForm::SaveScreenShotTo(const QString& path) { return SaveWidgetPicture(*this, path); }

void TMainForm::SaveScreenShot() {
  AskAndSaveWidgetPicture(*this, ProposedScreenShotName(), "PNG (*.png);;JPEG (*.jpg)", host_);
}

void TMainForm::ChangeFill() {
  for (const auto* rows : {&benchmarks_->read_rows, &benchmarks_->write_rows}) {
    for (const CellRow& row : *rows) {
      row.resp->setFill(0xFF8000);
      row.mb->setFill(0xFF8000);
      row.iops->setFill(0xCCD2D2);
      row.mbs->setFill(0xD96C00);
    }
  }
  benchmarks_->read_score->setFill(0xCC6600);
  benchmarks_->write_score->setFill(0xCC6600);
  benchmarks_->total_score->setFill(0x04C4FB);
  for (ResultCell* heading : benchmarks_->headings) heading->setFill(0x555555);
}

void TMainForm::FillDriveSelector() {
  const QSignalBlocker block(DriveComboBox1_);
  DriveComboBox1_->clear();
  for (const std::string& volume : DriveSelectorVolumes()) {
    const QString mount_point = QString::fromStdString(volume);
    DriveComboBox1_->addItem(mount_point, mount_point);
  }
  drive_index_ = DriveComboBox1_->findData(QString::fromStdString(app_.settings.TestDrive));
  if (drive_index_ < 0) {
    DriveComboBox1_->addItem(QString::fromStdString(app_.settings.TestDrive),
                             QString::fromStdString(app_.settings.TestDrive));
    drive_index_ = DriveComboBox1_->count() - 1;
  }
  DriveComboBox1_->setCurrentIndex(drive_index_);
}

void TMainForm::RefreshDriveLabels() {
  const DriveLabelTexts texts = app_.DriveLabels();
  host_.SetCaption(Cell::TestfileSize, texts.testfile_size);
  host_.SetCaption(Cell::Compression, texts.compression);
  host_.SetCaption(Cell::DriveUnderTest, texts.drive);
}

void TMainForm::CopyResultsToClipboard() {
  const std::string line = ClipboardLine(settings_values_.Nickname, app_.scores.TotPointsRead, app_.scores.TotPointsWrite, app_.settings);
  // Staged through the hidden edit field, as its readers expect.
  filesystem_->Edit4->setText(QString::fromStdString(line));
  filesystem_->Edit4->selectAll();
  filesystem_->Edit4->copy();
}

void TMainForm::DriveChanged(int index) {
  if (index < 0 || index == drive_index_) return;
  const std::string mount_point = DriveComboBox1_->itemData(index).toString().toStdString();
  // A refused change (the old benchmark folder holds other files) keeps the
  // old drive, and the selector goes back to it: showing one drive while the
  // tests run on another would put results under the wrong name.
  bool changed = false;
  {
    const ActionGuard slot(app_.settings);  // the old test files go now
    if (!slot.acquired())
      host_.ShowMessage(kActionBusyMessage);
    else
      changed = app_.ChangeDrive(host_, mount_point, cxComboBox_TestSize_->currentIndex() + 1);
  }
  if (!changed) {
    const QSignalBlocker quiet(DriveComboBox1_);
    DriveComboBox1_->setCurrentIndex(drive_index_);
    return;
  }
  drive_index_ = index;
  DescribeDrive();
  RefreshDriveLabels();
  // An open workbench would otherwise describe the old drive while its Start
  // works on the new one, whose test files do not exist yet.
  for (WorkbenchWindow* window : Workbenches()) {
    if (!window->isVisible()) continue;
    EnsureWorkbenchFiles(window);
    window->DescribeDrive();
  }
}

void TMainForm::TestSizeChanged(int index) {
  app_.ChangeTestSize(index + 1);
  host_.SetCaption(Cell::Edition, app_.settings.EditionCaption);
  host_.SetCaption(Cell::TestfileSize, TestfileSizeLabel(app_.settings));
}

}  // namespace zv::ui
