// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table view framed as the browsers show their grids: a row of filter
// edits over the columns and a row of footer labels under them, both kept
// over their columns as these are resized, moved, hidden or scrolled, and a
// record navigator that moves the current row. What a filter does and what
// a footer says is the owner's.

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;

namespace zv::ui {

class FilterGrid : public QWidget {
  Q_OBJECT

 public:
  explicit FilterGrid(QWidget* parent = nullptr);
  ~FilterGrid() override;

  QTableView* view() const { return view_; }
  // One filter edit and one footer label for each column of the view's
  // model, as it is now: called once the model is set.
  void AddColumnStrips();
  QLineEdit* filterEdit(int column) const { return filters_.at(size_t(column)); }
  QLabel* footerLabel(int column) const { return footers_.at(size_t(column)); }
  int stripColumns() const { return int(filters_.size()); }
  void SetFooter(int column, const QString& text);

 signals:
  void filterChanged(int column, const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AlignStrips();

  QTableView* view_;
  QWidget* filter_row_;
  QWidget* footer_row_;
  std::vector<QLineEdit*> filters_;
  std::vector<QLabel*> footers_;
};

}  // namespace zv::ui
