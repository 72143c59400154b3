// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ui/enterprise_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "bench/catalog.h"
#include "bench/ui/run_progress_view.h"
#include "widgets/note_mark.h"
#include "widgets/qt_strings.h"
#include "widgets/result_cell.h"

namespace zv::ui {
namespace {

// Grey fill shared by the column headings and the 8K row's caption.
constexpr uint32_t kHeadingFill = 0x555555;

// A test's row of cells from the catalog, in grid row `row`.
void AddCells(QGridLayout* grid, int row, const bench::BenchTest& test, QWidget* parent) {
  // Columns 1–4 get the response-time, MB, IOPS and MB/s cells, in that order. Column 5 is left
  // for the 8K button, and column 6 holds the note mark tied to the MB/s cell.
  const RowCells& cells = test.cells;
  int column = 1;
  for (const zv::Cell cell : {cells.response_time, cells.mb, cells.iops, cells.mbs}) {
    auto* result = new ResultCell(ObjectName(cell),
                                  ToQString(cell == cells.response_time ? bench::kNoResponseTime : bench::kNoFigure), parent);
    result->setMinimumWidth(110);
    grid->addWidget(result, row, column++);
  }
  grid->addWidget(new NoteMark(cells.mbs, parent), row, 6);
}

}  // namespace

EnterprisePage::EnterprisePage(QWidget* parent) : QWidget(parent) {
  setObjectName("cxTabSheet_Enterprise");
  auto* layout = new QVBoxLayout(this);
  auto* results = new QFrame(this);
  results->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(results);
  // There are six headings for columns 0–5. The note-mark column 6 has none.
  const QStringList headings = {"Test", "Resp. time", "MB", "IOPS", "MB/s", ""};
  for (int column = 0; column < headings.size(); ++column) {
    auto* heading = new ResultCell("Heading_Enterprise_" + QString::number(column), headings[column], results);
    heading->setFill(kHeadingFill);
    grid->addWidget(heading, 0, column);
  }
  // The 8K row is headed by its caption and started by the button at its
  // end; the 64K row's button is its heading.
  const bench::BenchTest& test_8k = bench::TestById("8k");
  const bench::BenchTest& test_64k = bench::TestById("seq64k");
  // Only the 8K row gets a caption cell in column 0. The 64K row's column 0 is its button.
  auto* label_8k = new ResultCell("AdvSmoothLabel2", ToQString(test_8k.caption), results);
  label_8k->setFill(kHeadingFill);
  grid->addWidget(label_8k, 1, 0);
  AddCells(grid, 1, test_8k, results);
  AddCells(grid, 2, test_64k, results);
  // The button's object name comes from the catalog entry's button field, so it matches the test's
  // catalog record.
  cxButton_8K = new QPushButton("Start " + ToQString(test_8k.caption), results);
  cxButton_8K->setObjectName(ToQString(test_8k.button));
  grid->addWidget(cxButton_8K, 1, 5);
  cxButton11 = new QPushButton(ToQString(test_64k.caption), results);
  cxButton11->setObjectName(ToQString(test_64k.button));
  grid->addWidget(cxButton11, 2, 0);
  layout->addWidget(results);

  progress_text_ = new QLabel(this);
  progress_text_->setObjectName("EnterpriseProgressText");
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName("EnterpriseProgressBar");
  // The range 0–1000 matches the per-mille value ShowRunProgress sets.
  progress_bar_->setRange(0, 1000);
  // The casts give the braced list one element type. Both widgets start hidden until a sequence is
  // active.
  for (QWidget* widget : {static_cast<QWidget*>(progress_text_), static_cast<QWidget*>(progress_bar_)}) {
    widget->hide();
    layout->addWidget(widget);
  }

  // Six panels that carry no results.
  auto* panels = new QHBoxLayout;
  // Object names step AdvPanel1–AdvPanel6 and Label30–Label35, while every label's text stays
  // "Label30".
  for (int i = 0; i < 6; ++i) {
    auto* panel = new QFrame(this);
    panel->setObjectName("AdvPanel" + QString::number(i + 1));
    panel->setFrameShape(QFrame::Box);
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(new QLabel("AAAAAA", panel));
    auto* label = new QLabel("Label30", panel);
    label->setObjectName("Label" + QString::number(30 + i));
    inner->addWidget(label);
    panels->addWidget(panel);
  }
  layout->addLayout(panels);
  // The stretch keeps the grid, progress and panels packed at the top.
  layout->addStretch(1);
}

void EnterprisePage::ShowProgress(const bench::RunProgress& progress, int64_t now_ms) {
  // This uses the same display routine as the other pages, with this page's label and bar.
  ShowRunProgress(*progress_text_, *progress_bar_, progress, now_ms);
}

}  // namespace zv::ui
