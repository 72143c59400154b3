// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/ui/iometer_pages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "iometer/iometer_browse.h"
#include "iometer/ui/iometer_grid.h"
#include "store/database.h"
#include "widgets/page_host.h"
#include "widgets/qt_strings.h"

namespace zv::ui {
namespace {

// Turns a fixed table of texts into the item list a combo box takes.
template <size_t N>
QStringList Items(const std::array<std::string_view, N>& items) {
  QStringList list;
  for (std::string_view item : items) list << ToQString(item);
  return list;
}

// For an editable combo this is the typed text, which need not be one of the items.
QString Text(const QComboBox* box) { return box->currentText(); }

// Runs a browser's reading of the store; a store that is not usable or an
// engine error is shown and leaves the grid as it was.
void Reading(PageHost& window, const std::function<void(SQLite::Database&)>& read) {
  store::Database* database = window.database();
  // Without a database the read is skipped silently; no error is shown.
  if (database == nullptr) return;
  try {
    // If read throws, any SetRows inside it is never reached, so the grid keeps its previous rows.
    read(database->Sql());
  } catch (const std::exception& error) {
    window.host().ShowError(error.what());
  }
}

}  // namespace

// ---- Imported-results window ----------------------------------------------

TImportedForm::TImportedForm(PageHost& window, QWidget* parent) : QWidget(parent, Qt::Window), window_(window) {
  // The Qt::Window flag given in the constructor makes this a top-level window of its own.
  setObjectName("TImportedForm");
  setWindowTitle("Imported result");
  resize(1000, 640);
  entries_ = new IometerGrid(new IometerGridModel(iometer::EntryColumns()), "UID");
  entries_->setObjectName("EntriesGrid");
  results_ = new IometerGrid(new IometerGridModel(iometer::EntryResultColumns()), "UID");
  results_->setObjectName("ResultsGrid");
  // The results grid has no edit triggers; only the entries grid accepts edits, through the editor
  // set below.
  results_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

  entries_->model()->SetEditor([this](int row, const std::string& column, const store::GridValue& value) {
    // The key is taken from the first query column of the edited row; when that cell holds no
    // integer, nothing is written and the edit is refused.
    const auto* uid = std::get_if<int64_t>(&entries_->model()->rows().rows[static_cast<size_t>(row)][0]);
    bool stored = false;
    // stored stays false when there is no database or the update throws, and the model then keeps
    // the cell's old value.
    if (uid != nullptr) Reading(window_, [&](SQLite::Database& db) { stored = store::UpdateIometerEntry(db, *uid, column, value); });
    return stored;
  });
  // The signal carries a model row, so ShowResultsOf can read the entry even when the grid is
  // sorted or filtered.
  connect(entries_, &IometerGrid::currentRowChanged, this, &TImportedForm::ShowResultsOf);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(entries_);
  splitter->addWidget(results_);
  auto* side_panel = new QWidget(this);
  side_panel->setObjectName("SidePanel");
  side_panel->setFixedWidth(120);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addWidget(side_panel);
}

void TImportedForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Entries are read only on the first show; later shows keep the grid as it is.
  if (opened_) return;
  opened_ = true;
  Reading(window_, [this](SQLite::Database& db) { entries_->model()->SetRows(iometer::EntriesWithLookups(db)); });
  if (entries_->model()->rowCount() > 0)
    entries_->view()->setCurrentIndex(entries_->filter()->index(0, 1));
  else
    ShowResultsOf(-1);
}

void TImportedForm::ShowResultsOf(int entry_row) {
  const store::GridValue uid = entries_->model()->Value(entry_row, "UID");
  // A row of -1 or a UID that is not an integer makes the key -1, and that key is what the results
  // query receives.
  const int64_t key = std::holds_alternative<int64_t>(uid) ? std::get<int64_t>(uid) : -1;
  Reading(window_, [this, key](SQLite::Database& db) { results_->model()->SetRows(store::IometerEntryResults(db, key)); });
}

// ---- Import page -----------------------------------------------------------

QComboBox* IometerImportPage::Suggesting(const QString& name, const QStringList& items, const QString& text) {
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->setEditable(true);
  // NoInsert keeps typed texts out of the item list; clearing the index first lets the box start
  // with the given text (by default empty, showing the placeholder) instead of the first item.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(text);
  box->lineEdit()->setPlaceholderText("<select>");
  box->setMinimumContentsLength(14);
  return box;
}

QComboBox* IometerImportPage::List(const QString& name, const QStringList& items, int current) {
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->addItems(items);
  // A non-editable list, starting at item `current`.
  box->setCurrentIndex(current);
  return box;
}

QSpinBox* IometerImportPage::Spin(const QString& name, iometer::SpinRange range, int value) {
  auto* spin = new QSpinBox(this);
  spin->setObjectName(name);
  // The range is set before the value because QSpinBox clamps to its range, which starts as 0 to
  // 99; a default of 3200 set first would become 99.
  spin->setRange(range.min, range.max);
  spin->setValue(value);
  return spin;
}

IometerImportPage::IometerImportPage(PageHost& window, QWidget* parent) : QWidget(parent), window_(window) {
  using namespace iometer;
  setObjectName("cxTabSheet_IOmeter_Import");
  // The starting values come from ImportPage's member defaults.
  const ImportPage defaults;
  UserID_ = Suggesting("UserID", Items(kUserIdSuggestions));
  RaidLevel_ = Suggesting("RAIDLevel", Items(kRaidLevels));
  StorageDriver_ = Suggesting("StorageDriver", Items(kStorageDrivers));
  StripSize_ = List("StripSize", Items(kStripSizes), 0);
  RaidCard_ = Suggesting("RAIDCard", Items(kRaidCards));
  Roc_ = Suggesting("ROC", Items(kRocs));
  Cachesize_ = Suggesting("Cachesize", Items(kCachesizes));
  Model_ = Suggesting("Model", Items(kModels));
  Firmware_ = Suggesting("Firmware", Items(kUserIdSuggestions));
  PcieFrequency_ = Spin("PCIeFrequency", kPcieFrequencyRange, defaults.PcieFrequency);
  NumberOfDrives_ = Spin("NumberOfDrives", kNumberOfDrivesRange, defaults.NumberOfDrives);
  // These maker items are replaced by the store's codes each time the page is shown.
  Cpu_ = List("CPU", Items(kCpuMakers), defaults.Cpu);
  CpuModel_ = Suggesting("CPUModel", Items(kCpuModels));
  CpuCount_ = Spin("CPUCount", kCpuCountRange, defaults.CpuCount);
  CpuCores_ = Spin("CPUCores", kCpuCoresRange, defaults.CpuCores);
  Motherboard_ = List("Motherboard", Items(kMotherboards), defaults.Motherboard);
  MbModel_ = Suggesting("MBModel", Items(kMbModels));
  Chipset_ = Suggesting("Chipset", Items(kChipsets));
  SouthBridge_ = Suggesting("SouthBridge", Items(kSouthBridges));
  CpuFrequency_ = Spin("CPUFrequency", kCpuFrequencyRange, defaults.CpuFrequency);
  Datatype_ = Suggesting("Datatype", Items(kDatatypes), QString::fromStdString(defaults.Datatype));
  DriveMake_ = List("DriveMake", Items(kDriveMakes), defaults.DriveMake);
  Interface_ = List("Interface", Items(kInterfaces), defaults.Interface);

  const auto check = [this](const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    return box;
  };
  WriteBack_ = check("WB", "WB (Write Back Cache)");
  WriteThrough_ = check("WT", "WT (Write Through)");
  ReadAhead_ = check("RA", "RA (Read ahead)");
  FastPath_ = check("FastPath", "FastPath");
  CacheCade_ = check("CacheCade", "CacheCade");
  CachedIo_ = check("CIO", "CIO (Cached IO)");
  DirectIo_ = check("DIO", "DIO (Direct IO)");
  Fresh_ = check("Fresh", "Fresh");
  SteadyState_ = check("SteadyState", "Steady-State");

  auto* storage = new QFormLayout;
  storage->addRow("UserID", UserID_);
  storage->addRow("Model", Model_);
  storage->addRow("Firmware", Firmware_);
  storage->addRow("DRIVE Make", DriveMake_);
  storage->addRow("Interface", Interface_);
  storage->addRow("Number of drives", NumberOfDrives_);
  storage->addRow("RAID level", RaidLevel_);
  storage->addRow("Strip size", StripSize_);
  storage->addRow("Storage driver", StorageDriver_);
  storage->addRow("Datatype", Datatype_);
  auto* controller = new QFormLayout;
  controller->addRow("RAID Card", RaidCard_);
  controller->addRow("ROC", Roc_);
  controller->addRow("Cachesize", Cachesize_);
  controller->addRow("PCIe frequency", PcieFrequency_);
  for (QCheckBox* box : {WriteBack_, WriteThrough_, ReadAhead_, FastPath_, CacheCade_, CachedIo_, DirectIo_, Fresh_,
                         SteadyState_})
    controller->addRow(box);
  auto* system = new QFormLayout;
  system->addRow("CPU", Cpu_);
  system->addRow("CPU (Model)", CpuModel_);
  system->addRow("CPU Count", CpuCount_);
  system->addRow("CPU Cores", CpuCores_);
  system->addRow("CPU Frequency", CpuFrequency_);
  system->addRow("Motherboard", Motherboard_);
  system->addRow("MB (Model)", MbModel_);
  system->addRow("Chipset", Chipset_);
  system->addRow("SouthBridge", SouthBridge_);

  ImportButton = new QPushButton("Import IOmeter resultfile", this);
  ImportButton->setObjectName("ImportButton");
  SelectButton = new QPushButton("Select file for import", this);
  SelectButton->setObjectName("SelectButton");
  ViewButton = new QPushButton("View result", this);
  ViewButton->setObjectName("ViewButton");
  FileLabel = new QLabel("...", this);
  FileLabel->setObjectName("FileLabel");

  auto* inputs = new QHBoxLayout;
  inputs->addLayout(storage);
  inputs->addLayout(controller);
  inputs->addLayout(system);
  inputs->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ImportButton);
  buttons->addWidget(SelectButton);
  buttons->addWidget(FileLabel, 1);
  buttons->addWidget(ViewButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(inputs);
  layout->addLayout(buttons);
  layout->addStretch(1);

  choose_file = [this] {
    // Starts the dialog in the folder of the last chosen file; with none chosen yet QFileInfo
    // gives "." as the path.
    return QFileDialog::getOpenFileName(this, "Open IOmeter result file", QFileInfo(iometer_Filename_).path(),
                                        "iometer (*.csv *.txt)");
  };
  connect(ImportButton, &QPushButton::clicked, this, &IometerImportPage::Import);
  connect(SelectButton, &QPushButton::clicked, this, [this] {
    const QString path = choose_file();
    if (path.isEmpty()) return;
    iometer_Filename_ = path;
    FileLabel->setText(path);
  });
  // Owned by the page through unique_ptr rather than a Qt parent, so it opens as a separate window
  // and is destroyed with the page.
  imported_ = std::make_unique<TImportedForm>(window_);
  connect(ViewButton, &QPushButton::clicked, this, [this] {
    imported_->show();
    imported_->raise();
  });
}

// Defined here, where TImportedForm is a complete type, so unique_ptr can destroy it.
IometerImportPage::~IometerImportPage() = default;

void IometerImportPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The processor makers are the store's codes, read when the page is entered.
  Reading(window_, [this](SQLite::Database& db) {
    // Code category 10 holds the processor makers.
    const std::vector<store::CodeRow> makers = store::CodesOfCategory(db, 10);
    // An empty result, or a list of the same length, leaves the box untouched.
    if (makers.empty() || Cpu_->count() == static_cast<int>(makers.size())) return;
    const int current = Cpu_->currentIndex();
    Cpu_->clear();
    for (const store::CodeRow& maker : makers) Cpu_->addItem(QString::fromStdString(maker.DESCRIPTION));
    // Keeps the earlier choice where it fits: index 5 with three new makers becomes 2. makers is
    // non-empty here, so the upper bound is at least 0.
    Cpu_->setCurrentIndex(std::clamp(current, 0, Cpu_->count() - 1));
  });
}

// Free-text combos and the strip size are read as text; the other lists (processor maker,
// motherboard, drive make, interface) as their item index.
iometer::ImportPage IometerImportPage::Inputs() const {
  iometer::ImportPage page;
  page.UserID = Text(UserID_).toStdString();
  page.RaidLevel = Text(RaidLevel_).toStdString();
  page.StorageDriver = Text(StorageDriver_).toStdString();
  page.StripSize = Text(StripSize_).toStdString();
  page.RaidCard = Text(RaidCard_).toStdString();
  page.Roc = Text(Roc_).toStdString();
  page.Cachesize = Text(Cachesize_).toStdString();
  page.Model = Text(Model_).toStdString();
  page.Firmware = Text(Firmware_).toStdString();
  page.PcieFrequency = PcieFrequency_->value();
  page.NumberOfDrives = NumberOfDrives_->value();
  page.Cpu = Cpu_->currentIndex();
  page.CpuModel = Text(CpuModel_).toStdString();
  page.CpuCount = CpuCount_->value();
  page.CpuCores = CpuCores_->value();
  page.Motherboard = Motherboard_->currentIndex();
  page.MbModel = Text(MbModel_).toStdString();
  page.Chipset = Text(Chipset_).toStdString();
  page.SouthBridge = Text(SouthBridge_).toStdString();
  page.CpuFrequency = CpuFrequency_->value();
  page.Datatype = Text(Datatype_).toStdString();
  page.DriveMake = DriveMake_->currentIndex();
  page.Interface = Interface_->currentIndex();
  page.WriteBack = WriteBack_->isChecked();
  page.WriteThrough = WriteThrough_->isChecked();
  page.ReadAhead = ReadAhead_->isChecked();
  page.FastPath = FastPath_->isChecked();
  page.CacheCade = CacheCade_->isChecked();
  page.CachedIo = CachedIo_->isChecked();
  page.DirectIo = DirectIo_->isChecked();
  page.Fresh = Fresh_->isChecked();
  page.SteadyState = SteadyState_->isChecked();
  return page;
}

void IometerImportPage::Import() {
  // Import asks for the file itself instead of using the one picked with the select button, and
  // records it as the last chosen path.
  const QString path = choose_file();
  if (path.isEmpty()) return;
  iometer_Filename_ = path;
  store::Database* database = window_.database();
  if (database == nullptr) return;
  // The page's inputs are converted and checked first; a conversion error is shown and nothing is
  // imported.
  const iometer::PageConversion conversion = iometer::ConvertImportPage(Inputs());
  if (!conversion.error.empty()) {
    window_.host().ShowError(conversion.error);
    return;
  }
  window_.RunLocked([&] {
    const iometer::ImportOutcome outcome = iometer::ImportIometerFile(*database, path.toStdString(), conversion.system);
    // The already-imported outcome is shown as a plain message, other failures as errors; a
    // successful import shows nothing.
    if (outcome.message == iometer::kAlreadyImportedMessage)
      window_.host().ShowMessage(outcome.message);
    else if (!outcome.ok)
      window_.host().ShowError(outcome.message);
  });
}

// ---- Results page ----------------------------------------------------------

IometerResultsPage::IometerResultsPage(PageHost& window, QWidget* parent) : QWidget(parent), window_(window) {
  setObjectName("cxTabSheet_IOmeterResults");
  auto* model = new IometerGridModel(iometer::ResultListColumns());
  // The row count shows under the USERID column.
  grid_ = new IometerGrid(model, "USERID", this);
  grid_->setObjectName("ResultsGrid");
  grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
  OpenButton = new QPushButton("Open", this);
  OpenButton->setObjectName("OpenButton");
  auto* panel = new QHBoxLayout;
  panel->addWidget(OpenButton);
  panel->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panel);
  layout->addWidget(grid_, 1);
  // The list shows what was stored when "Open" was last pressed.
  connect(OpenButton, &QPushButton::clicked, this, &IometerResultsPage::OpenList);
  DeleteEntryAction = new QAction("Delete imported entry with its results", this);
  DeleteEntryAction->setObjectName("DeleteEntryAction");
  // Right-clicking the grid shows its actions, here the delete action, as a context menu.
  grid_->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid_->view()->addAction(DeleteEntryAction);
  connect(DeleteEntryAction, &QAction::triggered, this, &IometerResultsPage::DeleteCurrentEntry);
}

void IometerResultsPage::OpenList() {
  // The list changes only when this runs: on "Open" and after a deletion.
  Reading(window_, [this](SQLite::Database& db) { grid_->model()->SetRows(store::IometerResultList(db)); });
}

void IometerResultsPage::DeleteCurrentEntry() {
  // With no current row this gives monostate and the method returns without asking anything.
  const store::GridValue entry = grid_->model()->Value(grid_->CurrentRow(), "ENTRY_ID");
  const auto* uid = std::get_if<int64_t>(&entry);
  if (uid == nullptr) return;
  const std::string question = "Delete imported entry " + std::to_string(*uid) + " with all its results?";
  if (!window_.host().AskYesNo("Delete imported entry", question)) return;
  bool deleted = false;
  // deleted stays false when there is no database, the delete throws, or the store returns no
  // value; each of these leads to the no-such-entry error.
  Reading(window_, [&](SQLite::Database& db) { deleted = store::DeleteIometerEntry(db, *uid).has_value(); });
  if (!deleted) window_.host().ShowError(iometer::NoSuchEntryMessage(*uid));
  // Read again, so the deleted rows leave the list at once.
  OpenList();
}

}  // namespace zv::ui
