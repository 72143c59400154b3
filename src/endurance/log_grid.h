// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data behind the two endurance log browsers: the columns with their
// headings and display formats, a case-insensitive filter per column,
// sorting, footer totals over the rows that pass the filter, and the export
// of what the grid shows (visible columns, filtered rows in grid order, the
// totals) to an .xlsx workbook.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/endurance_statements.h"

namespace SQLite {
class Database;
}

namespace zv::endurance {

enum class Footer { None, Count, Sum };

struct GridColumn {
  std::string field;
  std::string heading;
  int decimals = -1;  // fixed point with thousand separators; -1 shows the value as stored
  bool visible = true;
  bool filterable = true;
  Footer footer = Footer::None;
};

struct GridLayout {
  std::string caption;
  int width = 0;  // client area
  int height = 0;
  std::vector<GridColumn> columns;  // in the order of the stored row's values
};

// "Endurance results browser" over Endurance_Log and "Ent_Endurance_Browser"
// over EENDURANCE.
const GridLayout& EnduranceLogGridLayout();
const GridLayout& EEnduranceGridLayout();

// What an export wrote.
struct ExportOutcome {
  std::string problem;  // "" when every row is in the workbook
  size_t rows = 0;      // data rows, the totals row not counted
  size_t sheets = 0;
};

// What the user is told of a workbook that has several sheets.
std::string SheetsNote(const ExportOutcome& outcome);

// The most rows below its heading that one sheet of a workbook holds
// (Excel's 1,048,576 rows less the heading).
inline constexpr size_t kSheetRows = 1048575;

// A view of a log kept in the database: filters, order, count and totals
// are SQLite's work, and rows are read a page at a time when asked for, so
// the grid's memory does not grow with the log (the keys of the rows in
// order excepted: 8 bytes a row, read on the first call that needs them).
// The database must outlive the grid.
class LogGrid {
 public:
  LogGrid(SQLite::Database& db, const GridLayout& layout, store::LogTable table);
  // Endurance_Log or EENDURANCE as they are now.
  static LogGrid EnduranceLog(SQLite::Database& db);
  static LogGrid EEndurance(SQLite::Database& db);

  const GridLayout& layout() const { return *layout_; }
  // A text column passes rows whose text contains the filter, any case; a
  // number column rows whose value equals a number typed there (else whose
  // text contains it). Empty filters pass every row.
  void SetFilter(size_t column, std::string text);
  const std::string& Filter(size_t column) const { return filters_[column]; }
  // Numbers by value, texts case-insensitively, empty cells first; stable.
  // No column: the stored order.
  void SortBy(std::optional<size_t> column, bool ascending = true);

  // Rows in grid order (filtered and sorted).
  size_t RowCount() const;
  const store::LogValue& Value(size_t row, size_t column) const;
  std::string Text(size_t row, size_t column) const;
  // The footer under a column: the row count, a sum, or "" (also the sum of
  // no rows).
  std::string FooterText(size_t column) const;
  std::vector<size_t> VisibleColumns() const;
  // The rows read and kept for display now: a few pages, however long the log.
  size_t RowsHeld() const;
  // Every row in grid order, as SQLite returns them, until `each` returns
  // false; how many `each` was given.
  size_t ForEachRow(const std::function<bool(const store::LogRow&)>& each) const;

  // Writes the visible columns' headings, the rows in grid order and a
  // totals row to an .xlsx workbook, a new 0600 file renamed over `path` (a
  // link there is replaced, not followed). Rows past `sheet_rows` go on on a
  // next sheet under the same heading. On any failure nothing is put at
  // `path`.
  ExportOutcome ExportToXlsx(const std::string& path, size_t sheet_rows = kSheetRows) const;

 private:
  class Workbook;
  store::LogQuery Query() const;
  void Changed();
  const store::LogRow& Row(size_t row) const;

  SQLite::Database* db_;
  const GridLayout* layout_;
  store::LogTable table_;
  std::vector<std::string> filters_;
  std::optional<size_t> sort_column_;
  bool ascending_ = true;
  // Read when first needed, dropped when the filters or the order change.
  mutable std::optional<std::vector<int64_t>> keys_;
  mutable std::optional<store::LogTotals> totals_;
  // The pages read last, at most kPagesKept of kPageRows rows each.
  static constexpr size_t kPageRows = 256;
  static constexpr size_t kPagesKept = 8;
  struct Page {
    size_t first = 0;
    std::vector<store::LogRow> rows;
  };
  mutable std::deque<Page> pages_;
  mutable std::unique_ptr<store::LogRowReader> reader_;
};

// The display text of a value in a column.
std::string CellText(const GridColumn& column, const store::LogValue& value);

}  // namespace zv::endurance
