// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QStatusBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "bench/ui/enterprise_page.h"
#include "charts/ui/chart_form.h"
#include "core/action_guard.h"
#include "endurance/ui/endurance_page.h"
#include "endurance/ui/enterprise_endurance_page.h"
#include "filedist/ui/file_distribution_page.h"
#include "iometer/ui/iometer_pages.h"
#include "platform/volumes.h"
#include "shell/command_line.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/developer_pages.h"
#include "shell/ui/page_controller.h"
#include "shell/ui/run_lock.h"
#include "shell/ui/settings_page.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "core/text_format.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"
#include "testfiles/test_files.h"
#include "testfiles/trim_trigger.h"
#include "widgets/desktop_manners.h"
#include "widgets/lazy_page.h"
#include "widgets/mnemonics.h"
#include "widgets/screen_fit.h"
#include "widgets/screenshot.h"
#include "widgets/theme.h"
#include "workbench/ui/workbench_window.h"

namespace zv::ui {
namespace {

// A drive as the selector lists it: where it is mounted, its size and what
// is free on it, so drives of one name (tmpfs, loop mounts) tell apart.
std::string DriveSelectorText(const std::string& mount_point) {
  const VolumeSpace space = QueryVolumeSpace(mount_point);
  if (!space.ok) return mount_point;
  const auto gib = [](int64_t bytes) { return FormatFixed(static_cast<long double>(bytes) / (1LL << 30), 1); };
  return mount_point + "  (" + gib(space.total_bytes) + " GiB, " + gib(space.available_bytes) + " GiB free)";
}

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

// Where the window was and how big, between starts.
const char kGeometryFile[] = "window.ini";
const char kGeometryKey[] = "MainWindow/geometry";

const QStringList kTestSizes = {"1GB", "2GB", "3GB", "4GB", "8GB", "12GB", "16GB", "32GB"};

}  // namespace

TMainForm::TMainForm(Application& app, const StartupOptions& options) : app_(app), host_(this) {
  setObjectName("TMainForm");
  setWindowTitle(kWindowCaption);
  lock_ = std::make_unique<RunLock>(app_.settings, host_, [this](bool locked) { LockMenus(locked); });
  connect(lock_.get(), &RunLock::busyChanged, this, &TMainForm::busyChanged);
  connect(lock_.get(), &RunLock::busyChanged, this, [this](bool busy) {
    if (!busy && close_pending_) QTimer::singleShot(0, this, &QWidget::close);
  });
  BuildMenus();
  BuildPages();
  auto* status = new QLabel(this);
  status->setObjectName("AdvSmoothLabel78");
  status->setMinimumWidth(300);
  AdvSmoothLabel78_ = status;
  statusBar()->addWidget(status, 1);
  resize(1120, 780);

  app_.FormCreate(host_, options);
  PlaceOnScreen();
  FillDriveSelector();
  RefreshDriveLabels();
  // Kept for the Settings page, and saved at exit whether or not it is shown.
  store::LoadUserStoreTexts(user_store_, settings_values_);
  controller_ = std::make_unique<PageController>(*this, *benchmarks_, *lock_);
  // The Benchmarks page, and any page a caption has needed since.
  for (int i = 0; i < cxPageControl1_->count(); ++i)
    if (auto* sheet = qobject_cast<LazyPage*>(cxPageControl1_->widget(i)); sheet->isBuilt())
      controller_->Bind(sheet->content());
  QAction* before = menu_benchmarks_->actions().value(1);  // after "SSD Benchmark"
  menu_benchmarks_->insertActions(before, controller_->WorkbenchMenuItems());
  for (QPushButton* button : benchmarks_->TestButtons()) LockDuringActions(button);
  // Their clicks recompute the scores the action under way is filling.
  for (ResultCell* score : {benchmarks_->read_score, benchmarks_->write_score, benchmarks_->total_score})
    LockDuringActions(score);
  LockDuringActions(action_screenshot_);
  BindKeyboard();
  ApplyColourScheme();
}

void TMainForm::BindKeyboard() {
  AssignMnemonics(this);
  KeepDesktopManners(*this);
  auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  connect(run, &QShortcut::activated, this, [this] {
    QPushButton* button = benchmarks_->run_all;
    if (!button->isEnabled() || benchmarks_withdrawn_) return;
    ShowPage("cxTabSheet_SSDBenchmark");
    button->click();
  });
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, this, &TMainForm::StopRunning);
  // Down the window as it reads: the selectors, the Benchmarks page's Run
  // buttons, its tests, then the notes (whose Tab moves on).
  QList<QWidget*> order{cxComboBox_TestSize_, DriveComboBox1_, cxPageControl1_->tabBar()};
  for (QPushButton* button : benchmarks_->TestButtons()) order.append(button);
  order.append(benchmarks_->notes);
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TMainForm::ApplyColourScheme() {
  QPalette title = AdvSmoothLabel70_->palette();
  title.setColor(QPalette::WindowText, TitleColor(QApplication::palette(this)));
  AdvSmoothLabel70_->setPalette(title);
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A new application palette reaches the window as its own change.
  if (event->type() == QEvent::PaletteChange) ApplyColourScheme();
}

QString TMainForm::GeometryFile() const {
  return app_.DataFolder().empty() ? QString() : QString::fromStdString(app_.DataFolder()) + "/" + kGeometryFile;
}

void TMainForm::PlaceOnScreen() {
  QRect wanted(QPoint(), size());
  bool remembered = false;
  if (const QString file = GeometryFile(); !file.isEmpty()) {
    const QRect saved = QSettings(file, QSettings::IniFormat).value(kGeometryKey).toRect();
    if (saved.isValid()) {
      wanted = saved;
      remembered = true;
    }
  }
  QScreen* screen = remembered ? QGuiApplication::screenAt(wanted.center()) : nullptr;
  if (!screen) screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Within the screen at any scale factor: a size saved on a bigger screen,
  // or a default wider than the screen, shrinks to it, and the window's
  // pages scroll.
  const QRect available = screen->availableGeometry();
  if (!remembered) wanted.moveCenter(available.center());
  setGeometry(WithinScreen(wanted, available));
  geometry_remembered_ = remembered;
}

void TMainForm::SaveGeometry() {
  const QString file = GeometryFile();
  if (file.isEmpty() || isMinimized() || isMaximized() || isFullScreen()) return;
  QSettings(file, QSettings::IniFormat).setValue(kGeometryKey, geometry());
}

bool TMainForm::StopRunning() {
  bool running = Busy();
  for (WorkbenchWindow* window : controller_->Workbenches()) running = running || window->bench().Running();
  if (!running) return false;
  // The action polls the stop flag and a workbench run ends after its
  // requests in flight.
  host_.RequestStop();
  for (WorkbenchWindow* window : controller_->Workbenches()) window->bench().RequestStop();
  return true;
}

void TMainForm::ShowAbout() {
  const QString text = QString::fromStdString(InformationText(InformationRequest::Version, qVersion()));
  QMessageBox::about(this, QString("About ") + kApplicationTitle, QString(kApplicationTitle) + "\n\n" + text.trimmed());
}

// The per-user texts are written when the fields go, at the end of the process.
TMainForm::~TMainForm() { store::SaveUserStoreTexts(user_store_, settings_values_); }

QWidget* TMainForm::BuildSettingsPage() {
  // The values are the program's, loaded at start-up: the page only shows
  // and changes them.
  settings_page_ = new SettingsPage(app_.settings, settings_values_);
  connect(settings_page_, &SettingsPage::compressionChanged, this, &TMainForm::ShowCompressionCaption);
  connect(settings_page_->cxButton14, &QPushButton::clicked, this, [this] {
    try {
      if (SQLite::Database* db = Sql()) {
        store::SaveSettings(*db, app_.settings, settings_values_);
        host_.SetStatus("Settings saved");
      }
    } catch (const std::exception& error) {
      host_.ShowError(error.what());
    }
  });
  return settings_page_;
}

void TMainForm::ShowCompressionCaption() {
  host_.SetCaption(Cell::Compression, store::CompressionCaption(app_.settings.CompressionLevel));
  host_.SetTextColor(Cell::Compression, store::CompressionCaptionColor(app_.settings.CompressionLevel));
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("Benchmark");
  menu_file_ = bar->addMenu("File");
  QAction* exit = menu_file_->addAction("Exit", this, &QWidget::close);
  // A platform theme without Linux key bindings (offscreen, some window
  // managers) has no Quit key: Ctrl+Q then, as on every Linux desktop.
  const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
  exit->setShortcuts(quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit);
  // Also while a run locks the menus: closing is how a run is left. A locked
  // menu silences its items' keys, so the window carries the item too.
  exit->setShortcutContext(Qt::ApplicationShortcut);
  addAction(exit);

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
  DriveComboBox1_->setMinimumContentsLength(44);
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
  QAction* about = menu_help_->addAction("About", this, [this] {
    ShowAbout();
    ChangeFill();
  });
  about->setShortcut(QKeySequence::HelpContents);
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
  AdvSmoothLabel70_->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(AdvSmoothLabel70_);

  cxPageControl1_ = new QTabWidget(central);
  cxPageControl1_->setObjectName("cxPageControl1");
  cxPageControl1_->setDocumentMode(true);
  layout->addWidget(cxPageControl1_, 1);
  setCentralWidget(central);

  // The Benchmarks page is the one the window opens on, and is built now;
  // every other page is built when it is first shown, or first needed.
  AddPage("cxTabSheet_SSDBenchmark", [this] { return benchmarks_ = new BenchmarksPage; });
  Page("cxTabSheet_SSDBenchmark");
  AddPage("cxTabSheet_FileDistribution", [this] {
    auto* page = new FileDistributionPage;
    page->Edit1->setText(QString::fromStdString(app_.settings.TestRoot));
    return page;
  });
  AddPage("cxTabSheet_FileSystem", [] { return new FileSystemPage; });
  AddPage("cxTabSheet_WMI", [] { return new WmiPage; });
  AddPage("cxTabSheet_Settings", [this] { return BuildSettingsPage(); });
  AddPage("cxTabSheet_IOmeter_Import", [this] { return new IometerImportPage(*this); });
  AddPage("cxTabSheet_IOmeterResults", [this] { return new IometerResultsPage(*this); });
  AddPage("cxTabSheet_Endurance", [this] {
    auto* endurance = new EndurancePage(*this);
    // The Benchmarks tab goes for good once an endurance run has started.
    connect(endurance, &EndurancePage::runningChanged, this, [this](bool running) {
      if (!running) return;
      SetTabVisible("cxTabSheet_SSDBenchmark", false);
      benchmarks_withdrawn_ = true;
    });
    return endurance;
  });
  // Its run is the Endurance page's.
  AddPage("cxTabSheet_Enterprise_Endurance", [this] {
    return new EnterpriseEndurancePage(*this, *qobject_cast<EndurancePage*>(Page("cxTabSheet_Endurance")));
  });
  AddPage("cxTabSheet_Enterprise", [] { return new EnterprisePage; });
  menu_benchmarks_->addAction("Endurance testing", this, [this] { ShowPage("cxTabSheet_Endurance"); });
  action_enterprise_endurance_ = menu_benchmarks_->addAction("Endurance \"Enterprise\" testing", this, [this] {
    qobject_cast<EnterpriseEndurancePage*>(Page("cxTabSheet_Enterprise_Endurance"))->Open();
  });
  action_enterprise_endurance_->setObjectName("dxBarButtonEnterpriseTesting");
  action_enterprise_endurance_->setVisible(false);  // in enterprise mode
  connect(cxPageControl1_, &QTabWidget::currentChanged, this, &TMainForm::PageChanged);
}

void TMainForm::AddPage(const QString& object_name, std::function<QWidget*()> build) {
  const PageEntry* entry = FindPage(object_name);
  const int order = TabOrder(object_name);
  int index = 0;
  while (index < cxPageControl1_->count() && TabOrder(cxPageControl1_->widget(index)->objectName()) < order) ++index;
  auto* sheet = new LazyPage(object_name, std::move(build));
  connect(sheet, &LazyPage::built, this, &TMainForm::PageBuilt);
  const QSignalBlocker block(cxPageControl1_);
  const QWidget* current = cxPageControl1_->currentWidget();
  cxPageControl1_->insertTab(index, sheet, entry ? entry->tab : object_name);
  if (current) cxPageControl1_->setCurrentWidget(const_cast<QWidget*>(current));
  if (shown_once_) cxPageControl1_->setTabVisible(index, app_.settings.DeveloperMode);
}

QWidget* TMainForm::Page(const QString& object_name) {
  for (int i = 0; i < cxPageControl1_->count(); ++i)
    if (cxPageControl1_->widget(i)->objectName() == object_name)
      return qobject_cast<LazyPage*>(cxPageControl1_->widget(i))->content();
  return nullptr;
}

void TMainForm::PageBuilt(QWidget* page) {
  if (page == settings_page_) {
    // The settings feed the run under way: they change only between runs.
    LockDuringActions(page);
  } else {
    // The pages' buttons query, time, write or open dialogs: none of it may
    // run inside another action's pumping. Only their Stop stays usable.
    for (QPushButton* button : page->findChildren<QPushButton*>())
      if (WithoutMnemonic(button->text()) != "Stop") LockDuringActions(button);
  }
  // The start-up binds the pages built before it.
  if (controller_) controller_->Bind(page);
  events_.Placed(page);
  if (shown_once_) AssignMnemonics(this);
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

void TMainForm::SetTabVisible(const QString& object_name, bool visible) {
  for (int i = 0; i < cxPageControl1_->count(); ++i)
    if (cxPageControl1_->widget(i)->objectName() == object_name) cxPageControl1_->setTabVisible(i, visible);
}

void TMainForm::PageChanged(int index) {
  auto* sheet = qobject_cast<LazyPage*>(cxPageControl1_->widget(index));
  if (!sheet) return;
  // Also in a window not shown yet, whose page shows no event.
  sheet->content();
  if (const PageEntry* entry = FindPage(sheet->objectName())) AdvSmoothLabel70_->setText(entry->title);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  FormShow();
  KeepFrameOnScreen(*this);
}

void TMainForm::FormShow() {
  benchmarks_->notes->clear();
  benchmarks_->notes->appendPlainText("Drives : ");
  benchmarks_->notes->appendPlainText("Notes : ");

  ApplyFirstArgument(app_.settings, app_.Arguments());
  const bool developer = app_.settings.DeveloperMode;
  // The current tab goes last: hiding it makes the next visible tab current,
  // which would build that page, and with none left it stays current. Its
  // page is hidden with it all the same, and shows again.
  const int current = cxPageControl1_->currentIndex();
  for (int i = 0; i < cxPageControl1_->count(); ++i)
    if (i != current) cxPageControl1_->setTabVisible(i, developer);
  cxPageControl1_->setTabVisible(current, developer);
  cxPageControl1_->widget(current)->show();
  // A tab bar without tabs would still take the focus, and its arrow keys
  // would open the pages this mode hides.
  cxPageControl1_->tabBar()->setFocusPolicy(developer ? Qt::TabFocus : Qt::NoFocus);
  if (!developer) {
    action_create_testfile_->setVisible(false);
    action_filesystem_info_->setVisible(false);
    action_file_distribution_->setVisible(false);
    action_enterprise_->setVisible(false);
    action_trim_files_->setVisible(false);
    ShowPage("cxTabSheet_SSDBenchmark");
    if (!geometry_remembered_) resize(width(), std::min(kPlainModeHeight, screen()->availableGeometry().height()));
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
    if (settings_page_) settings_page_->ShowValues();
    ShowCompressionCaption();
    action_enterprise_endurance_->setVisible(app_.settings.EnterpriseMode);
    events_.Tell(&PageEvents::settingsLoaded);
    CollectWMIInfo(*db, app_.settings, host_);
    const RunSettings& s = app_.settings;
    host_.SetCaption(Cell::Board, JoinPresent({JoinPresent({s.BoardProduct, s.BiosVersion}, "/"), s.CpuSocket}, ", "));
  }
  DescribeDrive();
  // The drive must be choosable before the first test, or every first run
  // would measure the program's own drive.
  for (QWidget* widget : {static_cast<QWidget*>(drive_caption_), static_cast<QWidget*>(DriveComboBox1_)})
    widget->setEnabled(true);
  // Again for the captions the start-up has just set.
  AssignMnemonics(this);
}

void TMainForm::DescribeDrive() {
  if (SQLite::Database* db = Sql()) SjekkDisk(*db, app_.settings.TestDrive, app_.settings, host_);
  events_.Tell(&PageEvents::driveDescribed);
}

SQLite::Database* TMainForm::Sql() { return app_.database() ? &app_.database()->Sql() : nullptr; }

void TMainForm::LockMenus(bool locked) {
  for (QMenu* menu : {menu_file_, menu_benchmarks_, menu_iometer_, menu_system_info_}) menu->menuAction()->setEnabled(!locked);
  action_settings_->setEnabled(!locked);
  for (QWidget* widget : {static_cast<QWidget*>(test_size_caption_), static_cast<QWidget*>(cxComboBox_TestSize_),
                          static_cast<QWidget*>(drive_caption_), static_cast<QWidget*>(DriveComboBox1_)})
    widget->setEnabled(!locked);
}

bool TMainForm::Busy() const { return lock_->Busy(); }
bool TMainForm::RunLocked(const std::function<void()>& action) { return lock_->Run(action); }
void TMainForm::LockDuringActions(QWidget* control) { lock_->Lock(control); }
void TMainForm::LockDuringActions(QAction* control) { lock_->Lock(control); }

WorkbenchWindow* TMainForm::writeWorkbench() { return controller_->writeWorkbench(); }
WorkbenchWindow* TMainForm::readWorkbench() { return controller_->readWorkbench(); }
WorkbenchWindow* TMainForm::mixedWorkbench() { return controller_->mixedWorkbench(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  if (StopRunning()) {
    // The window closes once neither is going.
    close_pending_ = true;
    event->ignore();
    return;
  }
  SaveGeometry();
  app_.FormClose(host_);
  event->accept();
  // Leaving the main window leaves the program: a browser or chart window
  // left open would keep the process, and its database, alive unseen.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != this && other->isVisible()) other->close();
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
    DriveComboBox1_->addItem(QString::fromStdString(DriveSelectorText(volume)), mount_point);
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
  QLineEdit* staging = qobject_cast<FileSystemPage*>(Page("cxTabSheet_FileSystem"))->Edit4;
  staging->setText(QString::fromStdString(line));
  staging->selectAll();
  staging->copy();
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
  // The figures shown were the old drive's.
  benchmarks_->ClearAllFigures();
  app_.scores = {};
  DescribeDrive();
  RefreshDriveLabels();
  // An open workbench would otherwise describe the old drive while its Start
  // works on the new one.
  for (WorkbenchWindow* window : controller_->Workbenches())
    if (window->isVisible()) window->DescribeDrive();
}

void TMainForm::TestSizeChanged(int index) {
  app_.ChangeTestSize(index + 1);
  benchmarks_->ClearAllFigures();
  app_.scores = {};
  host_.SetCaption(Cell::Edition, app_.settings.EditionCaption);
  host_.SetCaption(Cell::TestfileSize, TestfileSizeLabel(app_.settings));
}

}  // namespace zv::ui
