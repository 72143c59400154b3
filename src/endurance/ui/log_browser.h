// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two modal log browsers: a read-only grid over Endurance_Log or
// EENDURANCE in the filter grid's frame, sorting by a click on a heading,
// footer totals of the rows that pass the filter, and "Export to Excel" of
// what the grid shows.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <vector>

#include "endurance/log_grid.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace SQLite {
class Database;
}

namespace zv::ui {

class FilterGrid;

// The grid's rows and visible columns as a table model.
class LogGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit LogGridModel(endurance::LogGrid grid, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  void SetFilter(int column, const QString& text);
  QString FooterText(int column) const;
  bool Filterable(int column) const;
  const endurance::LogGrid& grid() const { return grid_; }

 private:
  endurance::LogGrid grid_;
  std::vector<size_t> columns_;  // the grid columns that are shown
};

class LogBrowser : public QDialog {
  Q_OBJECT

 public:
  LogBrowser(endurance::LogGrid grid, QWidget* parent = nullptr);

  LogGridModel* model() const { return model_; }
  QTableView* view() const;
  QLineEdit* filterEdit(int column) const;
  QLabel* footerLabel(int column) const;
  // Writes the workbook to `path`; an empty path (a cancelled dialog)
  // exports nothing. False when nothing was written.
  bool ExportTo(const QString& path);
  // Asks for the file name; the save dialog unless a test replaces it.
  std::function<QString()> ask_file_name;

  QPushButton* cxButton1 = nullptr;  // "Export to Excel"
  QPushButton* cxButton2 = nullptr;  // "Close"

 private:
  QString AskFileName();
  void ShowFooters();

  LogGridModel* model_ = nullptr;
  FilterGrid* grid_ = nullptr;
};

enum class LogKind { Endurance, Enterprise };
// The browser of a log, fresh from the database, shown modally.
void ShowLogBrowser(LogKind kind, SQLite::Database& db, QWidget* parent);

}  // namespace zv::ui
