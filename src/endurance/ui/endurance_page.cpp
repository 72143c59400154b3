// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/ui/endurance_page.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "endurance/endurance_loop.h"
#include "endurance/md5_verify.h"
#include "endurance/space_labels.h"
#include "endurance/ui/log_browser.h"
#include "store/database.h"
#include "store/settings_table.h"
#include "widgets/page_host.h"
#include "widgets/qt_strings.h"
#include "widgets/result_cell.h"
#include "widgets/spin_field.h"

namespace zv::ui {
namespace {


// Searches store::kSettings linearly by control name. A name with no entry throws logic_error,
// which would abort building the page.
const store::Setting& SettingOf(std::string_view control) {
  for (const store::Setting& setting : store::kSettings)
    if (setting.control == control) return setting;
  throw std::logic_error("no setting " + std::string(control));
}

// The object name comes from the cell, so the label can be found under the cell's name.
QLabel* NamedLabel(Cell cell, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(ObjectName(cell));
  return label;
}

}  // namespace

EndurancePage::EndurancePage(PageHost& window) : window_(window) {
  setObjectName("cxTabSheet_Endurance");
  auto* layout = new QVBoxLayout(this);

  auto* controls = new QGroupBox("Endurance test", this);
  auto* form = new QFormLayout(controls);
  RunSettings& run = window_.settings();
  store::SettingsValues& values = window_.settingsValues();
  // Each spin writes back through SetNumber on every text change. The lambda keeps references to
  // the kSettings entry and to the window's settings, so those must outlive the field.
  for (std::string_view control : {"AdvSpinEdit8", "AdvSpinEdit7", "AdvSpinEdit6"}) {
    const store::Setting& setting = SettingOf(control);
    auto* spin = new SpinField(setting, controls);
    // The value is set before the connect, so this first value is not written back through
    // SetNumber.
    spin->setValue(store::NumberOf(setting, run, values));
    connect(spin, &SpinField::textChanged, this,
            [spin, &setting, &run, &values] { store::SetNumber(setting, spin->value(), run, values); });
    form->addRow(ToQString(setting.caption), spin);
    // Only these two spins are kept, because Start disables them during a run; AdvSpinEdit6 gets
    // no member.
    if (control == "AdvSpinEdit8") loops = spin;
    if (control == "AdvSpinEdit7") maxFiles = spin;
  }
  auto* buttons = new QHBoxLayout;
  const auto add_button = [&](const char* name, const char* caption) {
    auto* button = new QPushButton(caption, controls);
    button->setObjectName(name);
    buttons->addWidget(button);
    return button;
  };
  cxButton_StartEndurance = add_button("cxButton_StartEndurance", "Start");
  cxButton32 = add_button("cxButton32", "Stop");
  cxButton30 = add_button("cxButton30", "MD5 test");
  cxButton6 = add_button("cxButton6", "Browse results");
  form->addRow(buttons);
  layout->addWidget(controls);

  auto* displays = new QGroupBox("Results", this);
  auto* grid = new QGridLayout(displays);
  const std::pair<Cell, const char*> kDisplays[] = {
      {Cell::EnduranceGiBWritten, "GiB written"},     {Cell::EnduranceTiBWritten, "TiB written"},
      {Cell::EnduranceMiBs, "MiB/s"},                 {Cell::EnduranceGiBHour, "GiB/hour"},
      {Cell::EnduranceTiBDay, "TiB/day"},             {Cell::EnduranceGiBFree, "GiB free"},
      {Cell::EnduranceFilesCreated, "Files created"}, {Cell::EnduranceMiBRandomWrites, "MiB Random writes"},
      {Cell::EnduranceAvgMBs, "Avg MB/s"},            {Cell::EnduranceAvgMBsLastLoop, "Avg MB/s last loop"},
      {Cell::EnduranceMD5Runs, "MD5 runs/mismatches"}};
  int index = 0;
  for (const auto& [name, title] : kDisplays) {
    auto* cell = new ResultCell(ObjectName(name), name == Cell::EnduranceMD5Runs ? "<na>/<na>" : "0", displays);
    // Four displays per row, each title directly above its value cell. For example, index 5 lands
    // its title at row 2, column 1 and its cell at row 3. The 11 displays fill rows 0 to 5, which
    // leaves row 6 for the hidden entry field.
    grid->addWidget(new QLabel(title, displays), (index / 4) * 2, index % 4);
    grid->addWidget(cell, (index / 4) * 2 + 1, index % 4);
    // Double-clicking "GiB written" starts the running-totals path in AccumulateTotals.
    if (name == Cell::EnduranceGiBWritten) connect(cell, &ResultCell::doubleClicked, this, &EndurancePage::AccumulateTotals);
    ++index;
  }
  enterGiBWritten = new QLineEdit(displays);
  enterGiBWritten->setObjectName("Edit_EnterGiBWritten");
  enterGiBWritten->setPlaceholderText("Enter GiB written");
  // Accepts 0 to 1e12 with up to two decimals. QLineEdit emits returnPressed only for acceptable
  // input, so ConfirmGiBWritten never sees out-of-range text.
  enterGiBWritten->setValidator(new QDoubleValidator(0, 1e12, 2, enterGiBWritten));
  // Hidden until AccumulateTotals shows it, and hidden again once a number is confirmed.
  enterGiBWritten->hide();
  grid->addWidget(enterGiBWritten, 6, 0);
  connect(enterGiBWritten, &QLineEdit::returnPressed, this, &EndurancePage::ConfirmGiBWritten);
  layout->addWidget(displays);

  auto* labels = new QGridLayout;
  labels->addWidget(NamedLabel(Cell::EnduranceStartLabel, "Test started", this), 0, 0);
  labels->addWidget(NamedLabel(Cell::EnduranceStartTime, "<not started>", this), 0, 1);
  labels->addWidget(NamedLabel(Cell::EnduranceEndLabel, "Test stopped", this), 1, 0);
  labels->addWidget(NamedLabel(Cell::EnduranceEndTime, "<>", this), 1, 1);
  labels->addWidget(NamedLabel(Cell::EnduranceLoop, "Loop <not active>", this), 2, 0);
  labels->addWidget(NamedLabel(Cell::EnduranceElapsed, "Elapsed time", this), 2, 1);
  labels->addWidget(new QLabel("# of files active", this), 3, 0);
  auto* files_active = new QLineEdit("<#>", this);
  files_active->setObjectName(ObjectName(Cell::EnduranceFilesActive));
  files_active->setReadOnly(true);
  labels->addWidget(files_active, 3, 1);
  labels->addWidget(NamedLabel(Cell::EnduranceSpaceFree, "Space free", this), 4, 0, 1, 2);
  labels->addWidget(NamedLabel(Cell::EnduranceTestDirectory, "Test Directory", this), 5, 0, 1, 2);
  labels->addWidget(NamedLabel(Cell::EnduranceSettingsSummary, "Settings:", this), 6, 0, 1, 2);
  layout->addLayout(labels);

  layout->addWidget(new QLabel("Error log", this));
  errorLog = new QPlainTextEdit(this);
  errorLog->setObjectName("AdvMemo_ErrorLog");
  errorLog->setReadOnly(true);
  layout->addWidget(errorLog, 1);

  connect(cxButton_StartEndurance, &QPushButton::clicked, this, &EndurancePage::Start);
  connect(cxButton32, &QPushButton::clicked, this, &EndurancePage::Stop);
  connect(cxButton30, &QPushButton::clicked, this, &EndurancePage::RunMD5Test);
  connect(cxButton6, &QPushButton::clicked, this, &EndurancePage::BrowseEnduranceLog);
  // Reloaded settings refresh the loops spin, the summary and, if enabled, the running totals.
  // Each drive description re-queries the free space.
  window_.events().Follow(this, &PageEvents::settingsLoaded, [this] { SettingsLoaded(); });
  window_.events().Follow(this, &PageEvents::driveDescribed, [this] { ShowSpace(); });
}

// The context holds references to the window's settings, host and database, to this page's
// totals_, and a logger that appends lines to the error log. All actions of both pages therefore
// share the same totals and log.
bool EndurancePage::MakeContext(std::optional<endurance::EnduranceContext>& context) {
  store::Database* database = window_.database();
  if (database == nullptr) {
    window_.host().ShowError("The database is not usable");
    return false;
  }
  context.emplace(endurance::EnduranceContext{window_.settings(), window_.settingsValues(), window_.host(),
                                              *database, totals_,
                                              [this](const std::string& line) {
                                                errorLog->appendPlainText(QString::fromStdString(line));
                                              }});
  return true;
}

// The context lives on this stack frame and the locked call captures it by reference, so it stays
// valid for the whole action. An unusable database ends here, with the error already shown by
// MakeContext.
void EndurancePage::RunAction(const std::function<void(endurance::EnduranceContext&)>& action) {
  std::optional<endurance::EnduranceContext> context;
  if (!MakeContext(context)) return;
  window_.RunLocked([&] { action(*context); });
}

// Stop is left out of the locked list so it stays usable during the run. The widgets are
// re-enabled and runningChanged(false) is emitted once RunAction returns, including when the
// database was unusable.
void EndurancePage::Start() {
  const QList<QWidget*> locked = {cxButton6, cxButton30, loops, maxFiles, cxButton_StartEndurance};
  for (QWidget* widget : locked) widget->setEnabled(false);
  emit runningChanged(true);
  // Focus moves to Stop only while that button is visible.
  if (cxButton32->isVisible()) cxButton32->setFocus();
  RunAction([](endurance::EnduranceContext& context) { endurance::RunEndurance(context); });
  for (QWidget* widget : locked) widget->setEnabled(true);
  emit runningChanged(false);
}

// Only asks the window to stop; the running action is expected to notice the request.
void EndurancePage::Stop() { window_.RequestStop(); }

void EndurancePage::RunMD5Test() {
  RunAction([](endurance::EnduranceContext& context) { endurance::RunMD5Test(context); });
}

void EndurancePage::BrowseEnduranceLog() {
  if (store::Database* database = window_.database()) ShowLogBrowser(LogKind::Endurance, database->Sql(), this);
}

void EndurancePage::BrowseEnterpriseLog() {
  if (store::Database* database = window_.database()) ShowLogBrowser(LogKind::Enterprise, database->Sql(), this);
}

void EndurancePage::ShowSpace() {
  // Queries the volume on every call, so the figures are as current as the last drive description.
  const endurance::EnduranceSpaceTexts texts = endurance::EnduranceSpaceLabels(window_.settings());
  window_.host().SetCaption(Cell::EnduranceSpaceFree, texts.space_free);
  window_.host().SetCaption(Cell::EnduranceTestDirectory, texts.test_directory);
  window_.host().SetCaption(Cell::EnduranceGiBFree, texts.gib_free);
}

void EndurancePage::SettingsLoaded() {
  loops->setValue(window_.settingsValues().Loops);
  ShowSummary();
  // Running totals are loaded only when the endurance_running_total setting is on. A load failure
  // is reported, not propagated.
  if (!window_.settingsValues().endurance_running_total) return;
  std::optional<endurance::EnduranceContext> context;
  if (!MakeContext(context)) return;
  try {
    endurance::LoadRunningTotals(*context);
  } catch (const std::exception& error) {
    window_.host().ShowError(error.what());
  }
}

void EndurancePage::showEvent(QShowEvent* event) {
  // The summary is rebuilt on every show, on top of the refresh done after settings load.
  QWidget::showEvent(event);
  ShowSummary();
}

void EndurancePage::ShowSummary() {
  window_.host().SetCaption(Cell::EnduranceSettingsSummary, store::UpdateSettingsLabel(window_.settings()));
}

// When AccumulateRunningTotals returns true the work is done. Otherwise the user is asked for the
// GiB written, prefilled with the current total. An exception shows the error and keeps the field
// hidden.
void EndurancePage::AccumulateTotals() {
  std::optional<endurance::EnduranceContext> context;
  if (!MakeContext(context)) return;
  try {
    if (endurance::AccumulateRunningTotals(*context)) return;
  } catch (const std::exception& error) {
    window_.host().ShowError(error.what());
    return;
  }
  // Two decimals, matching the validator; for example, a total of 1234.5 shows as "1234.50".
  enterGiBWritten->setText(QString::number(double(totals_.endurance_GB_written), 'f', 2));
  enterGiBWritten->show();
  enterGiBWritten->setFocus();
  // Typing replaces the total shown; appended to "0.00" it would be refused.
  enterGiBWritten->selectAll();
}

void EndurancePage::ConfirmGiBWritten() {
  bool ok = false;
  const double gib = enterGiBWritten->text().toDouble(&ok);
  // Text that does not parse leaves the field visible for another try.
  if (!ok) return;
  enterGiBWritten->hide();
  std::optional<endurance::EnduranceContext> context;
  // The field is already hidden, so if the database is unusable the typed value is dropped and
  // only the error is shown.
  if (MakeContext(context)) endurance::EnterGiBWritten(*context, gib);
}

}  // namespace zv::ui
