// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/benchmarks_page.h"

#include <algorithm>

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "bench/ui/run_progress_view.h"
#include "widgets/elided_label.h"
#include "widgets/qt_strings.h"

namespace zv::ui {
namespace {

// Fills given to ResultCell::setFill: one for every column heading, one shared by the read and
// write scores, and one for the total.
constexpr uint32_t kHeadingFill = 0x555555;
constexpr uint32_t kScoreFill = 0xCC6600;
constexpr uint32_t kTotalFill = 0x04C4FB;

// The system panel's palette: a dark window background with light text, applied in BuildSidePanel.
const QColor kSystemPanelBackground(30, 36, 46);
const QColor kSystemPanelText(232, 236, 242);

// The note MarkSeqWriteFromWorkbench puts on each figure cell of the first write row.
const char kSeqWriteFromWorkbench[] =
    "Measured while opening a workbench window created the test file, not taken from a stored run";

// The system panel: control name and caption before start-up.
const std::pair<Cell, const char*> kSystemLabels[] = {
    {Cell::Processor, "Processor"},     {Cell::OsVersion, "Windows version"},
    {Cell::Memory, "Memory"},           {Cell::Compression, "Compression"},
    {Cell::DriveUnderTest, "Drive"},    {Cell::TestfileSize, "Testfile size"},
    {Cell::DriveFirmware, "Drive/FW"},  {Cell::Alignment, "Alignment"},
    {Cell::Filesystem, "Filesystem"},   {Cell::Board, "MB/...."},
    {Cell::Edition, "Professional Edition"},
};


// Every column heading gets the same fill and a 9-point caption. Names take the form
// "Heading_<title>_<column>", so a heading is unique across both columns.
ResultCell* Heading(const QString& name, const QString& caption, QWidget* parent) {
  auto* cell = new ResultCell(name, caption, parent);
  cell->setFill(kHeadingFill);
  cell->setCaptionPointSize(9);
  return cell;
}

}  // namespace

// The read and write boxes are stacked on the left with stretch 3 against the side panel's 2, so
// the results get about three fifths of the spare width.
BenchmarksPage::BenchmarksPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(12);

  auto* columns = new QVBoxLayout;
  columns->setSpacing(10);
  // BuildColumn fills read_rows and write_rows. TestButtons, ShowTooltips, ClearFigures and
  // SeqWriteCaptions later walk these lists.
  columns->addWidget(BuildColumn("Read", "MB read", bench::Section::Read, read_rows));
  columns->addWidget(BuildColumn("Write", "MB written", bench::Section::Write, write_rows));
  // The stretch keeps both boxes at the top when the page is taller than they need.
  columns->addStretch(1);
  layout->addLayout(columns, 3);
  layout->addWidget(BuildSidePanel(), 2);
}

// Builds one bordered box. Grid row 0 holds five headings; each test of `section` then gets a row
// with its button, four result cells and a note mark in column 5. Each row is appended to `rows`
// in the section's order.
QWidget* BenchmarksPage::BuildColumn(const QString& title, const QString& mb_heading, bench::Section section,
                                     QList<CellRow>& rows) {
  auto* box = new QFrame(this);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  const QStringList captions = {title, "Resp. time", mb_heading, "IOPS", "MB/s"};
  for (int column = 0; column < captions.size(); ++column) {
    auto* heading = Heading("Heading_" + title + "_" + QString::number(column), captions[column], box);
    // Only the abbreviated response-time heading needs its full wording as a tooltip.
    if (column == 1) heading->setToolTip("Response time");
    headings.append(heading);
    grid->addWidget(heading, 0, column);
  }
  int row = 0;
  // `row` counts tests from 0, while the grid places each test at row + 1 because row 0 holds the
  // headings.
  for (const bench::BenchTest& test : bench::SectionTests(section)) {
    auto* button = new QPushButton(ToQString(test.caption), box);
    button->setObjectName(ToQString(test.button));
    button->setMinimumWidth(90);
    const QString none = ToQString(bench::kNoFigure);
    // The row keeps a pointer to the test entry, and ClearFigures matches rows by that pointer,
    // not by content. The cells start with the same placeholders ClearFigures restores.
    CellRow cells{&test,
                  button,
                  new ResultCell(ObjectName(test.cells.response_time), ToQString(bench::kNoResponseTime), box),
                  new ResultCell(ObjectName(test.cells.mb), none, box),
                  new ResultCell(ObjectName(test.cells.iops), none, box),
                  new ResultCell(ObjectName(test.cells.mbs), none, box),
                  new NoteMark(test.cells.mbs, box)};
    grid->addWidget(button, row + 1, 0);
    grid->addWidget(cells.resp, row + 1, 1);
    grid->addWidget(cells.mb, row + 1, 2);
    grid->addWidget(cells.iops, row + 1, 3);
    grid->addWidget(cells.mbs, row + 1, 4);
    grid->addWidget(cells.notes, row + 1, 5);
    rows.append(cells);
    ++row;
  }
  // The button column and the note-mark column keep their natural width; the four figure columns
  // share the spare space equally.
  for (int column = 1; column < 5; ++column) grid->setColumnStretch(column, 1);
  return box;
}

// Lays out, top to bottom: scores, run buttons, the hidden progress widgets, the system panel and
// the notes memo. Only the memo has stretch 1, so it takes the remaining height.
QWidget* BenchmarksPage::BuildSidePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* scores = new QGridLayout;
  // A score cell reads "SCORE" until a score arrives. Its shadow caption names the part, and it
  // shows a pointing-hand cursor.
  const auto score_cell = [panel](const QString& name, const QString& shadow, uint32_t fill) {
    auto* cell = new ResultCell(name, "SCORE", panel);
    cell->setShadowCaption(shadow);
    cell->setFill(fill);
    cell->setCaptionPointSize(14);
    cell->setCursor(Qt::PointingHandCursor);
    return cell;
  };
  read_score = score_cell(ObjectName(Cell::ReadScore), "Read", kScoreFill);
  write_score = score_cell(ObjectName(Cell::WriteScore), "Write", kScoreFill);
  total_score = score_cell(ObjectName(Cell::TotalScore), "TOTAL", kTotalFill);
  // The total spans both grid columns of row 1 and gets an 18-point caption against the part
  // scores' 14.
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
  stop = new QPushButton("Stop", panel);
  stop->setObjectName("cxButton_Stop");
  // Stop starts disabled; nothing on this page enables it.
  stop->setEnabled(false);
  for (QPushButton* button : {run_all, run_read, run_write, stop}) {
    button->setMinimumHeight(28);
    buttons->addWidget(button);
  }
  QFont bold = run_all->font();
  bold.setBold(true);
  run_all->setFont(bold);
  layout->addLayout(buttons);

  progress_text = new QLabel(panel);
  progress_text->setObjectName("RunProgressText");
  progress_bar = new QProgressBar(panel);
  progress_bar->setObjectName("ProgressBar_Run");
  // A range of 0 to 1000 gives steps of a tenth of a percent. ShowProgress passes this bar to
  // ShowRunProgress.
  progress_bar->setRange(0, 1000);
  // Both widgets start hidden. The casts give the initializer list a single element type.
  for (QWidget* widget : {static_cast<QWidget*>(progress_text), static_cast<QWidget*>(progress_bar)}) {
    widget->hide();
    layout->addWidget(widget);
  }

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
  // Each label shows its placeholder caption and takes its object name from its Cell, which is how
  // SystemLabel finds it. The Ignored horizontal policy lets long drive texts narrow the label
  // instead of widening the panel.
  for (const auto& [cell, caption] : kSystemLabels) {
    auto* label = new ElidedLabel(caption, system);
    label->setObjectName(ObjectName(cell));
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

// Returns Run, Run read and Run write, then each read row's button and each write row's button in
// build order. Stop is not included.
QList<QPushButton*> BenchmarksPage::TestButtons() const {
  QList<QPushButton*> buttons{run_all, run_read, run_write};
  for (const CellRow& row : read_rows) buttons.append(row.button);
  for (const CellRow& row : write_rows) buttons.append(row.button);
  return buttons;
}

// A test's button tooltip and its MB/s cell description get the same WhatTestMeasures text. That
// text is built from `settings` as they stand at the call.
void BenchmarksPage::ShowTooltips(const RunSettings& settings) {
  for (const QList<CellRow>* rows : {&read_rows, &write_rows}) {
    for (const CellRow& row : *rows) {
      const QString text = ToQString(bench::WhatTestMeasures(*row.test, settings));
      row.button->setToolTip(text);
      row.mbs->setDescription(text);
    }
  }
  read_score->setDescription(ToQString(bench::ScoreWeights(bench::ScorePart::Read)));
  write_score->setDescription(ToQString(bench::ScoreWeights(bench::ScorePart::Write)));
  total_score->setDescription(ToQString(bench::ScoreWeights(bench::ScorePart::Total)));
}

void BenchmarksPage::ShowProgress(const bench::RunProgress& progress, int64_t now_ms) {
  ShowRunProgress(*progress_text, *progress_bar, progress, now_ms);
}

// Reads the first write row, the same row that MarkSeqWriteFromWorkbench marks; the response-time
// caption comes first.
QStringList BenchmarksPage::SeqWriteCaptions() const {
  const CellRow& row = write_rows.first();
  return {row.resp->caption(), row.mb->caption(), row.iops->caption(), row.mbs->caption()};
}

// Each row whose test is in `tests` goes back to its build-time placeholders, and its cell notes
// and note marks are cleared. Unlisted rows and the three scores keep their values.
void BenchmarksPage::ClearFigures(const std::vector<const bench::BenchTest*>& tests) {
  const QString none = ToQString(bench::kNoFigure);
  for (const QList<CellRow>* rows : {&read_rows, &write_rows}) {
    for (const CellRow& row : *rows) {
      if (std::find(tests.begin(), tests.end(), row.test) == tests.end()) continue;
      row.resp->setCaption(ToQString(bench::kNoResponseTime));
      for (ResultCell* cell : {row.mb, row.iops, row.mbs}) cell->setCaption(none);
      for (ResultCell* cell : {row.resp, row.mb, row.iops, row.mbs}) cell->setNote({});
      row.notes->setTexts({});
    }
  }
}

// Collects every row's test so ClearFigures resets all rows, then resets the scores, which
// ClearFigures leaves alone.
void BenchmarksPage::ClearAllFigures() {
  std::vector<const bench::BenchTest*> every;
  for (const QList<CellRow>* rows : {&read_rows, &write_rows})
    for (const CellRow& row : *rows) every.push_back(row.test);
  ClearFigures(every);
  for (ResultCell* score : {read_score, write_score, total_score}) score->setCaption(ToQString(bench::kNoScore));
}

void BenchmarksPage::MarkSeqWriteFromWorkbench() {
  const CellRow& row = write_rows.first();
  // The note covers the four figure cells but not the button; ClearFigures removes it.
  for (ResultCell* cell : {row.resp, row.mb, row.iops, row.mbs}) cell->setNote(kSeqWriteFromWorkbench);
}

// The base handler runs first. shown() is then emitted on every show, not only the first one.
void BenchmarksPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit shown();
}

// Searches all descendants by object name and returns null when no QLabel has that name.
QLabel* BenchmarksPage::SystemLabel(const QString& name) const { return findChild<QLabel*>(name); }

}  // namespace zv::ui
