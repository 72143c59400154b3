// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/ui/enterprise_endurance_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "endurance/endurance_loop.h"
#include "endurance/enterprise_endurance.h"
#include "endurance/space_labels.h"
#include "endurance/ui/endurance_page.h"
#include "store/settings_table.h"
#include "widgets/page_host.h"
#include "widgets/qt_strings.h"
#include "widgets/result_cell.h"
#include "widgets/spin_field.h"

namespace zv::ui {

// The page keeps no run state of its own. Its actions, Start, Stop and browsers go through the
// shared EndurancePage, so both pages use one context, one totals set and one window lock.
EnterpriseEndurancePage::EnterpriseEndurancePage(PageHost& window, EndurancePage& endurance)
    : window_(window), endurance_(endurance) {
  setObjectName("cxTabSheet_Enterprise_Endurance");
  auto* layout = new QVBoxLayout(this);

  auto* displays = new QGroupBox("Enterprise endurance", this);
  auto* grid = new QGridLayout(displays);
  const std::pair<Cell, const char*> kDisplays[] = {
      {Cell::EnterpriseGiBFree, "GiB free"},         {Cell::EnterpriseFileSize, "Testfile size GiB"},
      {Cell::EnterpriseMiBs, "MiB/s"},               {Cell::EnterpriseMiBsSeq, "MiB/s avg (Seq)"},
      {Cell::EnterpriseMiBWritten, "MiB written"},   {Cell::EnterpriseElapsed, "Elapsed time (sec)"},
      {Cell::EnterpriseMiBRead, "MiB read"}};
  int index = 0;
  for (const auto& [name, title] : kDisplays) {
    // Four displays per row, each title above its value cell, so the 7 displays use rows 0 to 3.
    grid->addWidget(new QLabel(title, displays), (index / 4) * 2, index % 4);
    grid->addWidget(new ResultCell(ObjectName(name), "0", displays), (index / 4) * 2 + 1, index % 4);
    ++index;
  }
  layout->addWidget(displays);

  auto* fields = new QFormLayout;
  // One spin per kSettings entry on this page, in table order. Each writes back on every text
  // change, as on the Endurance page.
  for (const store::Setting& setting : store::kSettings) {
    if (setting.page != "Enterprise Endurance") continue;
    auto* spin = new SpinField(setting, this);
    RunSettings& run = window_.settings();
    store::SettingsValues& values = window_.settingsValues();
    // The value is set before the connect, so it is not written straight back.
    spin->setValue(store::NumberOf(setting, run, values));
    connect(spin, &SpinField::textChanged, this,
            [spin, &setting, &run, &values] { store::SetNumber(setting, spin->value(), run, values); });
    fields->addRow(ToQString(setting.caption), spin);
  }
  physicalDrive = new QLineEdit(this);
  physicalDrive->setObjectName("Edit_PhysicalDrive");
  fields->addRow("Physical drive", physicalDrive);
  auto* directory = new QLabel("Test Directory", this);
  directory->setObjectName(ObjectName(Cell::EnterpriseTestDirectory));
  fields->addRow(directory);
  fields->addRow(new QLabel("128KB, 1MB (win 64KB 128KB 4MB)", this));
  layout->addLayout(fields);

  auto* buttons = new QGridLayout;
  const auto add_button = [&](const char* name, const char* caption, int row, int column) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    buttons->addWidget(button, row, column);
    return button;
  };
  cxButton37 = add_button("cxButton37", "Fill drive (4MB block size)", 0, 0);
  cxButton38 = add_button("cxButton38", "Delete testfile", 0, 1);
  cxButton39 = add_button("cxButton39", "Perform random write", 1, 0);
  cxButton41 = add_button("cxButton41", "Perform random read (full drive)", 1, 1);
  cxButton_StartEndurance_Enterprise = add_button("cxButton_StartEndurance_Enterprise", "Start", 2, 0);
  cxButton35 = add_button("cxButton35", "Stop", 2, 1);
  cxButton40 = add_button("cxButton40", "Browse Ent results", 3, 0);
  cxButton6_Enterprise = add_button("cxButton6_Enterprise", "Browse Endurance log", 3, 1);
  cxButton42 = add_button("cxButton42", "4K QD1 PHY", 4, 0);
  cxButton43 = add_button("cxButton43", "4K QD4 PHY", 4, 1);
  layout->addLayout(buttons);
  layout->addStretch(1);

  // Wraps a callable as a click handler that runs it through EndurancePage::RunAction. This gives
  // it the shared context and refuses it while another action holds the window lock.
  const auto action = [this](auto run) {
    return [this, run] {
      endurance_.RunAction([&](endurance::EnduranceContext& context) { run(context); });
    };
  };
  connect(cxButton37, &QPushButton::clicked, this, action([](auto& c) { endurance::FillDriveAction(c); }));
  connect(cxButton38, &QPushButton::clicked, this, action([](auto& c) { endurance::DeleteBigFile(c); }));
  connect(cxButton39, &QPushButton::clicked, this,
          action([](auto& c) { endurance::EnterpriseRandomWrite(c); }));
  // The drive name is read and trimmed at click time, so edits made after opening the page are
  // used.
  connect(cxButton41, &QPushButton::clicked, this, action([this](auto& c) {
            endurance::EnterpriseRandomRead(c, physicalDrive->text().trimmed().toStdString());
          }));
  // Start and Stop go straight to the Endurance page's slots, so a run started here locks that
  // page's controls too.
  connect(cxButton_StartEndurance_Enterprise, &QPushButton::clicked, &endurance_, &EndurancePage::Start);
  connect(cxButton35, &QPushButton::clicked, &endurance_, &EndurancePage::Stop);
  connect(cxButton40, &QPushButton::clicked, &endurance_, &EndurancePage::BrowseEnterpriseLog);
  connect(cxButton6_Enterprise, &QPushButton::clicked, &endurance_, &EndurancePage::BrowseEnduranceLog);
  // EndurancePage::Start disables only its own Start button; this keeps the Enterprise Start
  // button in step with it.
  connect(&endurance_, &EndurancePage::runningChanged, this,
          [this](bool running) { cxButton_StartEndurance_Enterprise->setEnabled(!running); });
  window_.events().Follow(this, &PageEvents::driveDescribed, [this] { DriveDescribed(); });
}

void EnterpriseEndurancePage::DriveDescribed() {
  // Only the test directory text is used, although EnduranceSpaceLabels also queries the volume
  // for its free-space texts.
  window_.host().SetCaption(Cell::EnterpriseTestDirectory, endurance::EnduranceSpaceLabels(window_.settings()).test_directory);
  PresetPhysicalDrive();
}

void EnterpriseEndurancePage::PresetPhysicalDrive() {
  // The disk of the drive under test until the user names another.
  if (physicalDrive->isModified()) return;
  // Empty where the drive has no disk below it (tmpfs): no other disk is
  // offered in its place.
  physicalDrive->setText(QString::fromStdString(window_.settings().PhysicalDriveName));
}

// Shows the page, clears any pending stop request, then presets the drive field.
// OpenEnterprisePage runs only when a context can be made; otherwise MakeContext has already shown
// the error.
void EnterpriseEndurancePage::Open() {
  window_.ShowPage("cxTabSheet_Enterprise_Endurance");
  window_.ClearStop();
  PresetPhysicalDrive();
  std::optional<endurance::EnduranceContext> context;
  if (endurance_.MakeContext(context)) endurance::OpenEnterprisePage(*context);
}

}  // namespace zv::ui
