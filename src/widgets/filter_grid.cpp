// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/filter_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace zv::ui {

FilterGrid::FilterGrid(QWidget* parent) : QWidget(parent) {
  filter_row_ = new QWidget(this);
  filter_row_->setObjectName("FilterRow");
  // Both strips start at height 0 and take no space until AddColumnStrips gives them the height of
  // a line edit.
  filter_row_->setFixedHeight(0);
  view_ = new QTableView(this);
  footer_row_ = new QWidget(this);
  footer_row_->setObjectName("FooterRow");
  footer_row_->setFixedHeight(0);

  // The record navigator: movement only; rows are never inserted or deleted here.
  auto* navigator = new QHBoxLayout;
  const std::pair<const char*, const char*> kNames[] = {
      {"|<", "NavigatorFirst"}, {"<", "NavigatorPrior"}, {">", "NavigatorNext"}, {">|", "NavigatorLast"}};
  // Each move maps the current row and the row count to a target row, and index i pairs with
  // kNames[i]; with no current row, row() is -1, so Next gives 0 and Prior gives -2, which the
  // clamp turns into 0.
  const std::function<int(int, int)> kMoves[] = {[](int, int) { return 0; },
                                                 [](int row, int) { return row - 1; },
                                                 [](int row, int) { return row + 1; },
                                                 [](int, int rows) { return rows - 1; }};
  for (size_t i = 0; i < std::size(kMoves); ++i) {
    auto* button = new QPushButton(kNames[i].first, this);
    button->setObjectName(kNames[i].second);
    button->setMaximumWidth(40);
    connect(button, &QPushButton::clicked, this, [this, target = kMoves[i]] {
      const int rows = view_->model() ? view_->model()->rowCount() : 0;
      if (rows == 0) return;
      // Clamped into 0..rows-1, so Prior on the first row and Next on the last stay put; the
      // column is kept, or is 0 when there is no current cell.
      const int row = std::clamp(target(view_->currentIndex().row(), rows), 0, rows - 1);
      view_->setCurrentIndex(view_->model()->index(row, std::max(0, view_->currentIndex().column())));
    });
    navigator->addWidget(button);
  }
  navigator->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(filter_row_);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_row_);
  layout->addLayout(navigator);

  QHeaderView* header = view_->horizontalHeader();
  // Any change to where a column sits on screen (a resize, a drag, a header relayout or a
  // horizontal scroll) places the filter and footer cells over it again.
  connect(header, &QHeaderView::sectionResized, this, &FilterGrid::AlignStrips);
  connect(header, &QHeaderView::sectionMoved, this, &FilterGrid::AlignStrips);
  connect(header, &QHeaderView::geometriesChanged, this, &FilterGrid::AlignStrips);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterGrid::AlignStrips);
}

// The view goes after the strips, and its last scroll or resize must not
// reach them.
FilterGrid::~FilterGrid() {
  disconnect(view_->horizontalHeader(), nullptr, this, nullptr);
  disconnect(view_->horizontalScrollBar(), nullptr, this, nullptr);
}

void FilterGrid::AddColumnStrips() {
  const int columns = view_->model() ? view_->model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    auto* edit = new QLineEdit(filter_row_);
    // The column index is captured per edit, so the signal says whose filter changed.
    connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) { emit filterChanged(c, text); });
    filters_.push_back(edit);
    footers_.push_back(new QLabel(footer_row_));
  }
  // With no model or no columns, the strips keep height 0.
  const int height = filters_.empty() ? 0 : filters_.front()->sizeHint().height();
  filter_row_->setFixedHeight(height);
  footer_row_->setFixedHeight(height);
  AlignStrips();
}

void FilterGrid::SetFooter(int column, const QString& text) {
  footerLabel(column)->setText(text);
  AlignStrips();
}

void FilterGrid::AlignStrips() {
  QHeaderView* header = view_->horizontalHeader();
  // Section positions are relative to the viewport, which starts after the frame and the row
  // header; sectionViewportPosition already includes the horizontal scroll, so a scrolled column
  // carries its cells along.
  const int left = view_->frameWidth() + view_->verticalHeader()->width();
  for (int c = 0; c < stripColumns(); ++c) {
    const bool shown = !header->isSectionHidden(c);
    const int x = left + header->sectionViewportPosition(c);
    const int width = header->sectionSize(c);
    QLineEdit* edit = filters_[size_t(c)];
    edit->setVisible(shown);
    edit->setGeometry(x, 0, width, filter_row_->height());
    // A footer wider than its column runs on to the right rather than
    // being cut.
    QLabel* footer = footers_[size_t(c)];
    footer->setVisible(shown);
    // Example: a column 60 px wide gives a 56 px footer, unless its text needs 80 px, which then
    // overlaps the next column.
    footer->setGeometry(x, 0, std::max(width - 4, footer->sizeHint().width()), footer_row_->height());
  }
}

void FilterGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignStrips();
}

// Header section sizes often settle only once the widget is shown, so the strips are aligned again
// then.
void FilterGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AlignStrips();
}

}  // namespace zv::ui
