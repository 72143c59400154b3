// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A grid over one query of the IOmeter browsers: a table model over the
// query's rows showing the chosen columns with their captions and display
// formats, in the filter grid's frame: conditions apply as they are typed,
// and the footer counts the rows.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "iometer/iometer_browse.h"
#include "store/iometer_statements.h"
#include "widgets/filter_grid.h"

class QLabel;
class QLineEdit;

namespace zv::ui {

class IometerGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Called with the row, the query's column name and the typed value; true
  // when the edit was stored. Without it the grid is read-only.
  using Editor = std::function<bool(int row, const std::string& column, const store::GridValue& value)>;

  IometerGridModel(std::vector<iometer::GridColumn> columns, QObject* parent = nullptr);

  void SetRows(store::GridRows rows);
  void SetEditor(Editor editor) { editor_ = std::move(editor); }
  const store::GridRows& rows() const { return rows_; }
  // The value of query column `name` in `row`; monostate when there is none.
  store::GridValue Value(int row, std::string_view name) const;
  const std::vector<iometer::GridColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  std::vector<iometer::GridColumn> columns_;
  std::vector<int> source_;  // each shown column's place in rows_.columns, -1 when absent
  store::GridRows rows_;
  Editor editor_;
};

// Rows whose shown texts contain every column's filter text (any case).
class IometerRowFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetColumnFilter(int column, const QString& text);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  QMap<int, QString> filters_;
};

class IometerGrid : public FilterGrid {
  Q_OBJECT

 public:
  // `footer_column`: the query column under which the row count shows.
  IometerGrid(IometerGridModel* model, const QString& footer_column, QWidget* parent = nullptr);

  IometerGridModel* model() const { return model_; }
  IometerRowFilter* filter() const { return filter_; }
  QLineEdit* FilterEdit(const QString& column) const;
  QLabel* footer() const { return footerLabel(footer_column_); }
  // The model row of the current row of the view; -1 when none.
  int CurrentRow() const;

 signals:
  void currentRowChanged(int model_row);

 private:
  void ShowCount();

  IometerGridModel* model_;
  IometerRowFilter* filter_;
  int footer_column_ = 0;
};

}  // namespace zv::ui
