// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/developer_pages.h"

#include "sysinfo/wmi_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/wmi_query.h"

namespace zv::ui {
namespace {

// No wrapping: each line keeps to one row and the memo scrolls sideways for long ones.
QPlainTextEdit* Memo(const QString& name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  return memo;
}

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// Selectable by mouse, so the shown text can be copied.
QLabel* Label(const QString& name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Button captions of the WMI page in the order of their statement numbers.
const QStringList kQueryButtons = {"DiskDrive", "DiskPartition", "LogicalDisk", "Logical C", "OS",
                                   "BaseBoard", "BIOS",          "Volumes",     "CPU",       "Boot",
                                   "PartForDisk", "Logical2Part", "Disk2Part"};

}  // namespace

// Tools stack in a left column pushed to the top by a stretch; the three memos share a grid that
// takes all remaining width (stretch 1): Memo2 and Memo4 side by side, Memo3 below spanning both
// columns.
FileSystemPage::FileSystemPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  auto* tools = new QVBoxLayout;
  cxButton9 = Button("cxButton9", "Timer check", this);
  Button5 = Button("Button5", "Write 4K testfile", this);
  CheckDrives = Button("cxButton_CheckDrives", "Check drives", this);
  SystemInfo = Button("cxButton_SystemInfo", "System Info", this);
  TestSmart = Button("cxButton_TestSmart", "test SMART", this);
  for (QPushButton* button : {cxButton9, Button5, CheckDrives, SystemInfo, TestSmart}) tools->addWidget(button);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  // Editable so "[drives]" can stand as its text while it holds no items.
  ComboBox1->setEditText("[drives]");
  tools->addWidget(ComboBox1);
  Label8 = Label("Label8", "WinVersion", this);
  Label9 = Label("Label9", "Computer/User info", this);
  Label10 = Label("Label10", "RAM", this);
  for (QLabel* label : {Label8, Label9, Label10}) tools->addWidget(label);
  Edit4 = new QLineEdit(this);
  Edit4->setObjectName("Edit4");
  // Hidden and in no layout: it is a child of the page only, and never shows.
  Edit4->hide();
  tools->addStretch(1);
  layout->addLayout(tools);

  auto* memos = new QGridLayout;
  Memo2 = Memo("Memo2", this);
  Memo3 = Memo("Memo3", this);
  Memo4 = Memo("Memo4", this);
  memos->addWidget(Memo2, 0, 0);
  memos->addWidget(Memo4, 0, 1);
  memos->addWidget(Memo3, 1, 0, 1, 2);
  layout->addLayout(memos, 1);
}

WmiPage::WmiPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  auto* side = new QVBoxLayout;
  auto* disk = new QGroupBox("Disk", this);
  auto* disk_layout = new QGridLayout(disk);
  auto* system = new QGroupBox("System", this);
  auto* system_layout = new QGridLayout(system);
  // Statements 0..3 and 10..12 concern disks; the rest the system.
  int disk_cells = 0, system_cells = 0;
  for (int i = 0; i < kQueryButtons.size(); ++i) {
    // Object names drop the caption's spaces, e.g. "Logical C" becomes "WmiButton_LogicalC"; the
    // button's place in query_buttons is its statement number.
    QPushButton* button = Button("WmiButton_" + QString(kQueryButtons[i]).remove(' '), kQueryButtons[i], this);
    query_buttons.append(button);
    const bool about_disks = i <= 3 || i >= 10;
    QGridLayout* target = about_disks ? disk_layout : system_layout;
    int& cell = about_disks ? disk_cells : system_cells;
    // Each box fills two columns row by row from its own counter: the seven disk buttons (0..3,
    // 10..12) take rows 0 to 3, the last alone at row 3, column 0; the six system buttons take
    // rows 0 to 2.
    target->addWidget(button, cell / 2, cell % 2);
    ++cell;
  }
  Test320 = Button("WmiButton_320Test", "320 test", system);
  // A counter halved plus one is always a row below the last button, odd count or even: six system
  // buttons give row 4, and seven disk buttons also give row 4 for the pair below.
  system_layout->addWidget(Test320, system_cells / 2 + 1, 0);
  CheckDrives = Button("WmiButton_CheckDrives", "Check drives", disk);
  TestPartitions = Button("WmiButton_TestPartitions", "Test partitions", disk);
  disk_layout->addWidget(CheckDrives, disk_cells / 2 + 1, 0);
  disk_layout->addWidget(TestPartitions, disk_cells / 2 + 1, 1);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(0, 255);
  side->addWidget(disk);
  side->addWidget(new QLabel("Disk index (PartForDisk)", this));
  side->addWidget(SpinEdit1);
  side->addWidget(system);
  side->addStretch(1);
  layout->addLayout(side);

  // Read-only and without headers: ShowSideways writes the row numbers and header row into
  // ordinary cells.
  StringGrid1 = new QTableWidget(this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(StringGrid1, 1);
}

// Each call replaces the whole table: clear drops the earlier items, the sizes come from the grid,
// and one item is made per cell, owned by the table; grid.cells must hold row_count rows of
// column_count entries each.
void WmiPage::ShowSideways(const WmiGrid& grid) {
  StringGrid1->clear();
  StringGrid1->setColumnCount(grid.column_count);
  StringGrid1->setRowCount(grid.row_count);
  for (int r = 0; r < grid.row_count; ++r)
    for (int c = 0; c < grid.column_count; ++c)
      StringGrid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(grid.cells[r][c])));
  // Columns are fitted after filling so each shows its longest entry.
  StringGrid1->resizeColumnsToContents();
}

}  // namespace zv::ui
