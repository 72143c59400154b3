#pragma once
// The data behind the two endurance log browsers: the columns with their
// headings and display formats, a case-insensitive filter per column,
// sorting, footer totals over the rows that pass the filter, and the export
// of what the grid shows (visible columns, filtered rows in grid order) to
// an .xlsx workbook.

#include <cstddef>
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

class LogGrid {
 public:
  LogGrid(const GridLayout& layout, std::vector<store::LogRow> rows);
  // Endurance_Log or EENDURANCE as they are now.
  static LogGrid EnduranceLog(SQLite::Database& db);
  static LogGrid EEndurance(SQLite::Database& db);

  const GridLayout& layout() const { return layout_; }
  // A text column passes rows whose text contains the filter, any case; a
  // number column rows whose value equals a number typed there (else whose
  // text contains it). Empty filters pass every row.
  void SetFilter(size_t column, std::string text);
  const std::string& Filter(size_t column) const { return filters_[column]; }
  // Numbers by value, texts case-insensitively, empty cells first; stable.
  // No column: the stored order.
  void SortBy(std::optional<size_t> column, bool ascending = true);

  // Rows in grid order (filtered and sorted).
  size_t RowCount() const { return order_.size(); }
  const store::LogValue& Value(size_t row, size_t column) const { return rows_[order_[row]][column]; }
  std::string Text(size_t row, size_t column) const;
  // The footer under a column: the row count, a sum, or "" (also the sum of
  // no rows).
  std::string FooterText(size_t column) const;
  std::vector<size_t> VisibleColumns() const;

  // Writes the visible columns' headings and the rows in grid order to one
  // sheet of an .xlsx workbook, a new 0600 file renamed over `path` (a link
  // there is replaced, not followed); "" or the library's message.
  std::string ExportToXlsx(const std::string& path) const;

 private:
  // The workbook at `draft`; throws with a message naming `path`.
  void WriteWorkbook(const std::string& draft, const std::string& path) const;
  bool Passes(const store::LogRow& row) const;
  void Rebuild();

  const GridLayout& layout_;
  std::vector<store::LogRow> rows_;
  std::vector<std::string> filters_;
  std::optional<size_t> sort_column_;
  bool ascending_ = true;
  std::vector<size_t> order_;
};

// The display text of a value in a column.
std::string CellText(const GridColumn& column, const store::LogValue& value);

}  // namespace zv::endurance
