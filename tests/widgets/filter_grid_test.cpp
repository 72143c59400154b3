// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>
#include <utility>
#include <vector>

#include "widgets/filter_grid.h"

namespace zv::testing {
namespace {

// A grid of `rows` rows over four columns, shown, its strips built.
struct Grid {
  explicit Grid(int rows) : model(rows, 4) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 4; ++c) model.setItem(r, c, new QStandardItem(QString("%1/%2").arg(r).arg(c)));
    grid.view()->setModel(&model);
    grid.view()->setSelectionBehavior(QAbstractItemView::SelectRows);  // as every owner has it
    grid.AddColumnStrips();
    grid.resize(420, 300);
    grid.show();
  }
  // Where column `c`'s heading starts and ends, in the grid's coordinates.
  std::pair<int, int> Heading(int c) const {
    QHeaderView* header = grid.view()->horizontalHeader();
    const int x = header->mapTo(&grid, QPoint(header->sectionViewportPosition(c), 0)).x();
    return {x, x + header->sectionSize(c)};
  }
  int Left(QWidget* strip) const { return strip->mapTo(&grid, QPoint(0, 0)).x(); }

  QStandardItemModel model;
  ui::FilterGrid grid;
};

// The edits and footers stay over their own columns whatever the user does
// to the columns, and a hidden column takes its edit and footer with it.
TEST(FilterGrid, FiltersAndFootersFollowTheirColumns) {
  Grid g(30);
  QTableView* view = g.grid.view();
  const std::function<void()> changes[] = {
      [] {},
      [&] { view->horizontalHeader()->resizeSection(0, 170); },
      [&] { view->horizontalHeader()->moveSection(3, 0); },
      [&] { view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum()); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    for (int c = 0; c < 4; ++c) {
      const auto [start, end] = g.Heading(c);
      EXPECT_EQ(g.Left(g.grid.filterEdit(c)), start) << "change " << i << ", column " << c;
      EXPECT_EQ(g.Left(g.grid.filterEdit(c)) + g.grid.filterEdit(c)->width(), end) << "change " << i;
      EXPECT_EQ(g.Left(g.grid.footerLabel(c)), start) << "change " << i << ", column " << c;
    }
  }
  view->setColumnHidden(2, true);
  QCoreApplication::processEvents();  // the header lays itself out again
  EXPECT_FALSE(g.grid.filterEdit(2)->isVisible());
  EXPECT_FALSE(g.grid.footerLabel(2)->isVisible());
  EXPECT_TRUE(g.grid.filterEdit(1)->isVisible());
}

TEST(FilterGrid, ATypedFilterNamesItsColumn) {
  Grid g(3);
  std::vector<std::pair<int, QString>> seen;
  QObject::connect(&g.grid, &ui::FilterGrid::filterChanged,
                   [&](int column, const QString& text) { seen.emplace_back(column, text); });
  g.grid.filterEdit(2)->setText("7");
  g.grid.filterEdit(0)->clear();  // already empty: no change
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(2, QString("7")));
}

// A footer wider than its column shows whole.
TEST(FilterGrid, AWideFooterIsNotCut) {
  Grid g(3);
  g.grid.view()->horizontalHeader()->resizeSection(1, 20);
  g.grid.SetFooter(1, "1,234,567.890");
  QLabel* footer = g.grid.footerLabel(1);
  EXPECT_EQ(footer->text(), "1,234,567.890");
  EXPECT_GE(footer->width(), footer->sizeHint().width());
}

TEST(FilterGrid, TheNavigatorMovesTheCurrentRowWithinTheRows) {
  struct Case {
    int from;  // -1: no current row
    const char* button;
    int to;
  };
  const Case cases[] = {
      {-1, "NavigatorNext", 0}, {-1, "NavigatorPrior", 0}, {-1, "NavigatorLast", 4}, {2, "NavigatorFirst", 0},
      {2, "NavigatorNext", 3},  {2, "NavigatorPrior", 1},  {4, "NavigatorNext", 4},  {0, "NavigatorPrior", 0},
  };
  for (const Case& c : cases) {
    Grid g(5);
    QTableView* view = g.grid.view();
    view->setCurrentIndex(c.from < 0 ? QModelIndex() : g.model.index(c.from, 1));
    g.grid.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(view->currentIndex().row(), c.to) << c.button << " from " << c.from;
    EXPECT_TRUE(view->selectionModel()->isRowSelected(c.to, {})) << c.button << " from " << c.from;
  }
  Grid empty(0);
  empty.grid.findChild<QPushButton*>("NavigatorLast")->click();
  EXPECT_FALSE(empty.grid.view()->currentIndex().isValid());
}

}  // namespace
}  // namespace zv::testing
