#include "bench/ui/enterprise_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/result_cell.h"

namespace zv::ui {
namespace {

constexpr uint32_t kHeadingFill = 0x555555;

ResultCell* Cell(const QString& name, const QString& caption, QWidget* parent) {
  auto* cell = new ResultCell(name, caption, parent);
  cell->setMinimumWidth(110);
  return cell;
}

}  // namespace

EnterprisePage::EnterprisePage(QWidget* parent) : QWidget(parent) {
  setObjectName("cxTabSheet_Enterprise");
  auto* layout = new QVBoxLayout(this);
  auto* results = new QFrame(this);
  results->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(results);
  const QStringList headings = {"Test", "Resp. time", "MB", "IOPS", "MB/s", ""};
  for (int column = 0; column < headings.size(); ++column) {
    auto* heading = new ResultCell("Heading_Enterprise_" + QString::number(column), headings[column], results);
    heading->setFill(kHeadingFill);
    grid->addWidget(heading, 0, column);
  }
  auto* label_8k = new ResultCell("AdvSmoothLabel2", "8K", results);
  label_8k->setFill(kHeadingFill);
  grid->addWidget(label_8k, 1, 0);
  const QStringList row_8k = {"AdvSmoothLabel7", "AdvSmoothLabel19", "AdvSmoothLabel20", "AdvSmoothLabel28"};
  const QStringList row_64k = {"AdvSmoothLabel79", "AdvSmoothLabel80", "AdvSmoothLabel81", "AdvSmoothLabel82"};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(Cell(row_8k[i], i == 0 ? "-.-- ms" : "--", results), 1, i + 1);
    grid->addWidget(Cell(row_64k[i], i == 0 ? "-.-- ms" : "--", results), 2, i + 1);
  }
  cxButton_8K = new QPushButton("Start 8K", results);
  cxButton_8K->setObjectName("cxButton_8K");
  grid->addWidget(cxButton_8K, 1, 5);
  cxButton11 = new QPushButton("Seq 64K", results);
  cxButton11->setObjectName("cxButton11");
  grid->addWidget(cxButton11, 2, 0);
  layout->addWidget(results);

  // Six panels that carry no results.
  auto* panels = new QHBoxLayout;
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
  layout->addStretch(1);
}

}  // namespace zv::ui
