#include "shell/ui/benchmarks_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/elided_label.h"

namespace zv::ui {
namespace {

constexpr uint32_t kHeadingFill = 0x555555;
constexpr uint32_t kScoreFill = 0xCC6600;
constexpr uint32_t kTotalFill = 0x04C4FB;

const QColor kSystemPanelBackground(30, 36, 46);
const QColor kSystemPanelText(232, 236, 242);

const char kSeqWriteFromWorkbench[] =
    "Measured while opening a workbench window created the test file, not taken from a stored run";

// Control names of each row: button, response time, MB, IOPS, MB/s.
const QList<QStringList> kReadNames = {
    {"cxButton_SeqRead", "AdvSmoothLabel10", "AdvSmoothLabel24", "AdvSmoothLabel25", "AdvSmoothLabel31"},
    {"cxButton_4KRead", "AdvSmoothLabel6", "AdvSmoothLabel17", "AdvSmoothLabel16", "AdvSmoothLabel27"},
    {"cxButton_4KQD4Read", "AdvSmoothLabel34", "AdvSmoothLabel35", "AdvSmoothLabel36", "AdvSmoothLabel37"},
    {"cxButton_4KQD16Read", "AdvSmoothLabel39", "AdvSmoothLabel40", "AdvSmoothLabel41", "AdvSmoothLabel42"},
    {"cxButton_32KRead", "AdvSmoothLabel8", "AdvSmoothLabel15", "AdvSmoothLabel21", "AdvSmoothLabel29"},
    {"cxButton_128KRead", "AdvSmoothLabel9", "AdvSmoothLabel22", "AdvSmoothLabel23", "AdvSmoothLabel30"},
};
const QList<QStringList> kWriteNames = {
    {"cxButton8", "AdvSmoothLabel44", "AdvSmoothLabel45", "AdvSmoothLabel46", "AdvSmoothLabel47"},
    {"cxButton10", "AdvSmoothLabel49", "AdvSmoothLabel50", "AdvSmoothLabel51", "AdvSmoothLabel52"},
    {"cxButton12", "AdvSmoothLabel59", "AdvSmoothLabel60", "AdvSmoothLabel61", "AdvSmoothLabel62"},
    {"cxButton13", "AdvSmoothLabel64", "AdvSmoothLabel65", "AdvSmoothLabel66", "AdvSmoothLabel67"},
};

// The system panel: control name and caption before start-up.
const QList<QStringList> kSystemLabels = {
    {"AeroLabel1", "Processor"},  {"AeroLabel6", "Windows version"}, {"AeroLabel2", "Memory"},
    {"AeroLabel4", "Compression"}, {"AeroLabel5", "Drive"},          {"AeroLabel3", "Testfile size"},
    {"Label11", "Drive/FW"},      {"Label27", "Alignment"},          {"Label28", "Filesystem"},
    {"Label29", "MB/...."},       {"AdvSmoothLabel26", "Professional Edition"},
};

ResultCell* Heading(const QString& name, const QString& caption, QWidget* parent) {
  auto* cell = new ResultCell(name, caption, parent);
  cell->setFill(kHeadingFill);
  cell->setCaptionPointSize(9);
  return cell;
}

}  // namespace

BenchmarksPage::BenchmarksPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(12);

  auto* columns = new QVBoxLayout;
  columns->setSpacing(10);
  columns->addWidget(BuildColumn("Read", "MB read", {"Seq 4MB", "4K", "4K QD4", "4K QD16", "32K", "128K"},
                                 kReadNames, read_rows));
  columns->addWidget(BuildColumn("Write", "MB written", {"Seq 4MB", "4K", "4K QD4", "4K QD16"}, kWriteNames,
                                 write_rows));
  columns->addStretch(1);
  layout->addLayout(columns, 3);
  layout->addWidget(BuildSidePanel(), 2);
}

QWidget* BenchmarksPage::BuildColumn(const QString& title, const QString& mb_heading, const QStringList& tests,
                                     const QList<QStringList>& names, QList<CellRow>& rows) {
  auto* box = new QFrame(this);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  const QStringList captions = {title, "Resp. time", mb_heading, "IOPS", "MB/s"};
  for (int column = 0; column < captions.size(); ++column) {
    auto* heading = Heading("Heading_" + title + "_" + QString::number(column), captions[column], box);
    if (column == 1) heading->setToolTip("Response time");
    headings.append(heading);
    grid->addWidget(heading, 0, column);
  }
  for (int row = 0; row < tests.size(); ++row) {
    const QStringList& n = names[row];
    auto* button = new QPushButton(tests[row], box);
    button->setObjectName(n[0]);
    button->setMinimumWidth(90);
    CellRow cells{button, new ResultCell(n[1], "-.-- ms", box), new ResultCell(n[2], "--", box),
                  new ResultCell(n[3], "--", box), new ResultCell(n[4], "--", box)};
    grid->addWidget(button, row + 1, 0);
    grid->addWidget(cells.resp, row + 1, 1);
    grid->addWidget(cells.mb, row + 1, 2);
    grid->addWidget(cells.iops, row + 1, 3);
    grid->addWidget(cells.mbs, row + 1, 4);
    rows.append(cells);
  }
  for (int column = 1; column < 5; ++column) grid->setColumnStretch(column, 1);
  return box;
}

QWidget* BenchmarksPage::BuildSidePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* scores = new QGridLayout;
  const auto score_cell = [panel](const QString& name, const QString& shadow, uint32_t fill) {
    auto* cell = new ResultCell(name, "SCORE", panel);
    cell->setShadowCaption(shadow);
    cell->setFill(fill);
    cell->setCaptionPointSize(14);
    cell->setCursor(Qt::PointingHandCursor);
    return cell;
  };
  read_score = score_cell("AdvSmoothLabel32", "Read", kScoreFill);
  write_score = score_cell("AdvSmoothLabel68", "Write", kScoreFill);
  total_score = score_cell("AdvSmoothLabel69", "TOTAL", kTotalFill);
  total_score->setCaptionPointSize(18);
  scores->addWidget(read_score, 0, 0);
  scores->addWidget(write_score, 0, 1);
  scores->addWidget(total_score, 1, 0, 1, 2);
  layout->addLayout(scores);

  auto* buttons = new QHBoxLayout;
  run_all = new QPushButton("Run", panel);
  run_all->setObjectName("cxButton_RunAll");
  run_read = new QPushButton("Run read", panel);
  run_read->setObjectName("cxButton_All");
  run_write = new QPushButton("Run write", panel);
  run_write->setObjectName("cxButton_StartWriteAll");
  for (QPushButton* button : {run_all, run_read, run_write}) {
    button->setMinimumHeight(28);
    buttons->addWidget(button);
  }
  QFont bold = run_all->font();
  bold.setBold(true);
  run_all->setFont(bold);
  layout->addLayout(buttons);

  auto* system = new QGroupBox("System", panel);
  system->setObjectName("SystemPanel");
  // The drive description's texts come in fixed colours (silver, orange,
  // blue); on this dark box each of them, and the plain text, reads.
  system->setAutoFillBackground(true);
  QPalette colours = system->palette();
  colours.setColor(QPalette::Window, kSystemPanelBackground);
  colours.setColor(QPalette::WindowText, kSystemPanelText);
  system->setPalette(colours);
  system_panel_ = system;
  auto* system_layout = new QVBoxLayout(system);
  system_layout->setSpacing(0);
  for (const QStringList& entry : kSystemLabels) {
    auto* label = new ElidedLabel(entry[1], system);
    label->setObjectName(entry[0]);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    system_layout->addWidget(label);
  }
  layout->addWidget(system);

  notes = new QPlainTextEdit(panel);
  notes->setObjectName("CurvyMemo1");
  notes->setMinimumHeight(24);
  notes->setTabChangesFocus(true);
  layout->addWidget(notes, 1);
  return panel;
}

QList<QPushButton*> BenchmarksPage::TestButtons() const {
  QList<QPushButton*> buttons{run_all, run_read, run_write};
  for (const CellRow& row : read_rows) buttons.append(row.button);
  for (const CellRow& row : write_rows) buttons.append(row.button);
  return buttons;
}

QStringList BenchmarksPage::SeqWriteCaptions() const {
  const CellRow& row = write_rows.first();
  return {row.resp->caption(), row.mb->caption(), row.iops->caption(), row.mbs->caption()};
}

void BenchmarksPage::MarkSeqWriteFromWorkbench() {
  const CellRow& row = write_rows.first();
  for (ResultCell* cell : {row.resp, row.mb, row.iops, row.mbs}) cell->setNote(kSeqWriteFromWorkbench);
}

QLabel* BenchmarksPage::SystemLabel(const QString& name) const { return findChild<QLabel*>(name); }

}  // namespace zv::ui
