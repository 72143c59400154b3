// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/log_grid.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "core/text_format.h"
#include "platform/replace_file.h"

namespace zv::endurance {
namespace {

using store::LogRow;
using store::LogValue;

// Each character goes through unsigned char before std::tolower, because a negative char value
// would be undefined behaviour there; only single-byte letters change.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

// Spaces and commas are dropped first, so a thousands-separated display text like "1,234.500"
// parses as 1234.5. The whole remaining text must be consumed: "12abc" and "" both give nullopt.
std::optional<double> ParseNumber(std::string_view text) {
  std::string plain;
  for (char ch : text)
    if (ch != ' ' && ch != ',') plain += ch;
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (plain.empty() || error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

// Null cells show as empty text, and stored text is shown as is. Numbers use the column's fixed
// decimals, or the shortest form when decimals is -1.
std::string TextOf(const LogValue& value, int decimals) {
  if (value.is_null) return "";
  if (value.is_text) return value.text;
  return decimals >= 0 ? FormatFixed(value.number, decimals) : FormatShortest(value.number);
}

// The grid's filter rule, run by SQLite over the stored values.
bool PassesFilter(const LogValue& value, int decimals, std::string_view filter) {
  // A null cell never passes, because only non-empty filters reach this function. A number cell
  // with a numeric filter passes on exact equality alone, with no substring fallback: filter
  // "1,23" means 123, so it does not match a cell shown as "1,234.500".
  if (value.is_null) return false;
  if (!value.is_text)
    if (const auto number = ParseNumber(filter)) return value.number == *number;
  // This is the substring test on the display text, so a number cell is matched against what the
  // grid shows (with its decimals), not its raw value.
  return Lower(TextOf(value, decimals)).find(Lower(std::string(filter))) != std::string::npos;
}

// "#,##0.000" for three decimals: Excel's form of the display format.
std::string ExcelFormat(int decimals) {
  // An empty pattern means the cell gets no number format. For example, 2 decimals gives
  // "#,##0.00".
  if (decimals < 0) return "";
  return decimals == 0 ? "#,##0" : "#,##0." + std::string(static_cast<size_t>(decimals), '0');
}

}  // namespace

const GridLayout& EnduranceLogGridLayout() {
  // Built once on first call and shared by every grid. The entries must stay in the order of the
  // stored row's values, because columns are looked up by index into LogRow. Bare entries keep the
  // defaults: visible, filterable, no footer.
  static const GridLayout layout{"Endurance results browser", 964, 542,
                             {{"UID", "UID"},
                              {"Loop", "Loop#", -1, true, true, Footer::Count},
                              {"TS", "Timestamp", -1, true, false},
                              {"OP", "Description", -1, false},
                              {"NoOfFiles", "# files", -1, true, true, Footer::Sum},
                              {"ElapsedTimeInSeconds", "ElapsedTimeInSeconds", 3, true, true, Footer::Sum},
                              {"MBWritten", "MB written", 3, true, true, Footer::Sum},
                              {"TicksCreateFiles", "TicksCreateFiles (ms)"},
                              {"Hours", "Runtime (Hours)", 3},
                              {"TicksDeleteFiles", "TicksDeleteFiles (ms)"},
                              {"RandomWrite_MB", "RandomWrite_MB", 2, true, true, Footer::Sum},
                              {"RandomWrite_Ticks", "RandomWrite_Ticks (ms)"},
                              {"Compression", "Compression"},
                              {"Deduplication", "Deduplication"}}};
  return layout;
}

const GridLayout& EEnduranceGridLayout() {
  // Only UID (a count) and MB_Written (a sum) have footers here.
  static const GridLayout layout{"Ent_Endurance_Browser", 706, 494,
                             {{"UID", "UID", -1, true, true, Footer::Count},
                              {"TS", "TS"},
                              {"IOS", "IOS"},
                              {"DESCR", "DESCR"},
                              {"Seconds", "Seconds"},
                              {"MB_Written", "MB_Written", -1, true, true, Footer::Sum},
                              {"MBS", "MBS"}}};
  return layout;
}

std::string CellText(const GridColumn& column, const LogValue& value) { return TextOf(value, column.decimals); }

// Each column starts with one empty filter, so every row passes until SetFilter is called.
LogGrid::LogGrid(SQLite::Database& db, const GridLayout& layout, store::LogTable table)
    : db_(&db), layout_(&layout), table_(table), filters_(layout.columns.size()) {}

LogGrid LogGrid::EnduranceLog(SQLite::Database& db) {
  return {db, EnduranceLogGridLayout(), store::LogTable::EnduranceLog};
}
LogGrid LogGrid::EEndurance(SQLite::Database& db) { return {db, EEnduranceGridLayout(), store::LogTable::EEndurance}; }

// An out-of-range or non-filterable column is ignored silently. Otherwise the cached keys, totals
// and pages are dropped, even when the text is unchanged.
void LogGrid::SetFilter(size_t column, std::string text) {
  if (column >= filters_.size() || !layout_->columns[column].filterable) return;
  filters_[column] = std::move(text);
  Changed();
}

// The column index is stored as given; nullopt means the stored order.
void LogGrid::SortBy(std::optional<size_t> column, bool ascending) {
  sort_column_ = column;
  ascending_ = ascending;
  Changed();
}

// reader_ is kept, since it reads single rows by key and does not depend on the filter or the
// order.
void LogGrid::Changed() {
  keys_.reset();
  totals_.reset();
  pages_.clear();
}

// Each filter carries its column's decimals, so PassesFilter, run by SQLite, compares against the
// same text the grid displays.
store::LogQuery LogGrid::Query() const {
  store::LogQuery query;
  query.table = table_;
  query.passes = PassesFilter;
  for (size_t c = 0; c < filters_.size(); ++c)
    if (!filters_[c].empty()) query.filters.push_back({c, layout_->columns[c].decimals, filters_[c]});
  query.sort_column = sort_column_;
  query.ascending = ascending_;
  return query;
}

size_t LogGrid::RowCount() const {
  // The first call runs the filtered, sorted query for every key; later calls reuse keys_ until
  // Changed.
  if (!keys_) keys_ = store::LogRowKeys(*db_, Query());
  return keys_->size();
}

// Rows are read a page at a time around the one asked for; the view asks
// for the rows on screen, which lie in one or two pages.
const store::LogRow& LogGrid::Row(size_t row) const {
  // This gives the start of the page holding the row. With 256 rows a page, row 600 lies in the
  // page starting at 512, at index 88.
  const size_t first = row / kPageRows * kPageRows;
  for (const Page& page : pages_)
    if (page.first == first) return page.rows[row - first];
  if (!reader_) reader_ = std::make_unique<store::LogRowReader>(*db_, table_);
  // The page read earliest is evicted, even if it was used since, because a hit does not move a
  // page. A reference returned earlier stays valid only until its page goes.
  if (pages_.size() >= kPagesKept) pages_.erase(pages_.begin());
  Page& page = pages_.emplace_back();
  page.first = first;
  // RowCount also loads keys_ if needed, which the loop below relies on. The last page may be
  // short: with 600 rows, the page at 512 holds 88.
  const size_t end = std::min(first + kPageRows, RowCount());
  page.rows.reserve(end - first);
  for (size_t r = first; r < end; ++r) page.rows.push_back(reader_->Read((*keys_)[r]));
  return page.rows[row - first];
}

size_t LogGrid::RowsHeld() const {
  size_t held = 0;
  for (const Page& page : pages_) held += page.rows.size();
  return held;
}

// The column index is not checked against the row's size.
const LogValue& LogGrid::Value(size_t row, size_t column) const { return Row(row)[column]; }

std::string LogGrid::Text(size_t row, size_t column) const { return CellText(layout_->columns[column], Value(row, column)); }

size_t LogGrid::ForEachRow(const std::function<bool(const LogRow&)>& each) const {
  // This runs a fresh query over the whole result and bypasses the page cache, so exports do not
  // fill pages_.
  return store::ForEachLogRow(*db_, Query(), each);
}

std::string LogGrid::FooterText(size_t column) const {
  const GridColumn& described = layout_->columns[column];
  if (described.footer == Footer::None) return "";
  // One query computes the row count and every Sum column at once. It is cached until the next
  // Changed.
  if (!totals_) {
    std::vector<size_t> summed;
    for (size_t c = 0; c < layout_->columns.size(); ++c)
      if (layout_->columns[c].footer == Footer::Sum) summed.push_back(c);
    totals_ = store::SumLogRows(*db_, Query(), summed);
    // Sums are kept by column for the lookups below.
    std::vector<long double> by_column(layout_->columns.size(), 0);
    // SumLogRows returns sums in the order of `summed`. If summed is {4,5,6,10}, sums[0] moves to
    // by_column[4], so sums can be indexed by column number.
    for (size_t i = 0; i < summed.size(); ++i) by_column[summed[i]] = totals_->sums[i];
    totals_->sums = std::move(by_column);
  }
  if (described.footer == Footer::Count) return std::to_string(totals_->count);
  // With no rows, the sum shows as "" rather than 0.
  if (totals_->count == 0) return "";
  const long double sum = totals_->sums[column];
  return described.decimals >= 0 ? FormatFixed(sum, described.decimals) : FormatShortest(sum);
}

std::vector<size_t> LogGrid::VisibleColumns() const {
  std::vector<size_t> visible;
  for (size_t i = 0; i < layout_->columns.size(); ++i)
    if (layout_->columns[i].visible) visible.push_back(i);
  return visible;
}

std::string SheetsNote(const ExportOutcome& outcome) {
  return "The workbook has " + std::to_string(outcome.sheets) + " sheets for its " + std::to_string(outcome.rows) +
         " rows, each under the same heading: a sheet holds at most " + FormatFixed(kSheetRows, 0) + " rows.";
}

// One workbook being written, every result of the library checked: a row
// that could not be written ends the export with the library's reason. The
// sheets are written in constant-memory mode, a row at a time, each row
// going to a temporary file in the private folder of the draft.
class LogGrid::Workbook {
 public:
  // sheet_rows is raised to at least 1 so that every sheet can hold a row. tmpdir points into
  // folder_, a member, so the library's temporary files stay in the draft's private folder.
  // numbers_ and totals_ are indexed by position in columns_, not by layout column.
  Workbook(const LogGrid& grid, const std::string& draft, const std::string& path, size_t sheet_rows)
      : grid_(grid), path_(path), sheet_rows_(std::max<size_t>(sheet_rows, 1)), columns_(grid.VisibleColumns()) {
    folder_ = std::filesystem::path(draft).parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder_.data();
    workbook_ = workbook_new_opt(draft.c_str(), &options);
    if (workbook_ == nullptr) throw std::runtime_error("Cannot create the workbook " + path);
    heading_ = NewFormat(true, "");
    time_ = NewFormat(false, "dd-mmm-yyyy hh:mm:ss");
    for (size_t c : columns_) {
      const std::string pattern = ExcelFormat(grid.layout().columns[c].decimals);
      // With no decimals the cell gets no format. The total cell is still bold.
      numbers_.push_back(pattern.empty() ? nullptr : NewFormat(false, pattern));
      totals_.push_back(NewFormat(true, pattern));
    }
  }
  // Close clears workbook_, so only an unclosed workbook is freed here.
  ~Workbook() {
    // Freed without writing: the draft is removed with its folder.
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  void AddRow(const LogRow& row) {
    // NextRow comes before any cell, so a sheet change and its heading happen first.
    const lxw_row_t at = NextRow();
    for (size_t x = 0; x < columns_.size(); ++x) {
      const LogValue& value = row[columns_[x]];
      const auto col = static_cast<lxw_col_t>(x);
      // Null cells are left blank.
      if (value.is_null) continue;
      if (!value.is_text) {
        Check(worksheet_write_number(sheet_, at, col, value.number, numbers_[x]));
      } else if (auto time = TimeOf(grid_.layout().columns[columns_[x]], value.text)) {
        Check(worksheet_write_datetime(sheet_, at, col, &*time, time_));
      } else {
        Check(worksheet_write_string(sheet_, at, col, value.text.c_str(), nullptr));
      }
    }
    // rows_ is counted only after every cell is written, so Check's "row rows_ + 1" names the row
    // that failed.
    ++rows_;
  }

  // The footer totals the browser shows, as numbers under their columns.
  void AddTotals() {
    // The totals row may open a new sheet when the last one is full. It is not counted in rows_.
    const lxw_row_t at = NextRow();
    for (size_t x = 0; x < columns_.size(); ++x) {
      if (grid_.layout().columns[columns_[x]].footer == Footer::None) continue;
      // FooterText is formatted with thousand separators, and ParseNumber strips them: "1,234.500"
      // is written as 1234.5. With no rows the text is "", so the cell is skipped.
      if (const std::optional<double> number = ParseNumber(grid_.FooterText(columns_[x])))
        Check(worksheet_write_number(sheet_, at, static_cast<lxw_col_t>(x), *number, totals_[x]));
    }
  }

  ExportOutcome Close() {
    // The last sheet's temporary file is checked before close, since the library does not check
    // it.
    CheckSheetFile();
    const lxw_error result = workbook_close(workbook_);
    // workbook_close releases the workbook, so the pointer is cleared before any throw and the
    // destructor leaves it alone.
    workbook_ = nullptr;
    if (result != LXW_NO_ERROR) throw std::runtime_error("Cannot write " + path_ + ": " + lxw_strerror(result));
    return {"", rows_, sheets_};
  }

 private:
  lxw_format* NewFormat(bool bold, const std::string& pattern) {
    lxw_format* format = workbook_add_format(workbook_);
    if (format == nullptr) throw std::runtime_error("Cannot write " + path_ + ": out of memory");
    if (bold) format_set_bold(format);
    if (!pattern.empty()) format_set_num_format(format, pattern.c_str());
    return format;
  }

  // The place of the next row, on a new sheet under the heading when the
  // current one is full.
  lxw_row_t NextRow() {
    // Row 0 of each sheet is the heading, and data goes in rows 1 to sheet_rows_. With sheet_rows
    // 3, the fourth row opens sheet 2 at row 1. The finished sheet's temporary file is checked
    // before moving on.
    if (sheet_ == nullptr || on_sheet_ == sheet_rows_) {
      CheckSheetFile();
      sheet_ = workbook_add_worksheet(workbook_, nullptr);
      if (sheet_ == nullptr) throw std::runtime_error("Cannot add a sheet to " + path_);
      ++sheets_;
      on_sheet_ = 0;
      for (size_t x = 0; x < columns_.size(); ++x)
        Check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(x),
                                     grid_.layout().columns[columns_[x]].heading.c_str(), heading_));
    }
    // The pre-increment makes the first data row 1, below the heading.
    return static_cast<lxw_row_t>(++on_sheet_);
  }

  void Check(lxw_error result) const {
    if (result != LXW_NO_ERROR)
      throw std::runtime_error("Cannot write row " + std::to_string(rows_ + 1) + " to " + path_ + ": " +
                               lxw_strerror(result));
  }

  // The library prints a constant-memory sheet's rows to a temporary file
  // without looking at the result: a full disk there would lose rows.
  void CheckSheetFile() const {
    // There is nothing to check before the first sheet or when the sheet has no temporary file.
    if (sheet_ == nullptr || sheet_->optimize_tmpfile == nullptr) return;
    if (std::fflush(sheet_->optimize_tmpfile) != 0 || std::ferror(sheet_->optimize_tmpfile) != 0)
      throw std::runtime_error("Cannot write " + path_ + ": the rows could not be written to a temporary file in " +
                               folder_);
  }

  // TS columns hold local times "yyyy-mm-dd hh:nn:ss.zzz": written as Excel
  // dates. Anything else stays text.
  static std::optional<lxw_datetime> TimeOf(const GridColumn& column, const std::string& text) {
    if (column.field != "TS") return std::nullopt;
    lxw_datetime time{};
    int consumed = 0;
    // %lf allows fractional seconds. %n must equal the text's length, so trailing characters keep
    // the value as text. sec below 61 admits a leap second.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%lf%n", &time.year, &time.month, &time.day, &time.hour,
                    &time.min, &time.sec, &consumed) != 6 ||
        static_cast<size_t>(consumed) != text.size() || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > 31 || time.hour > 23 || time.min > 59 || time.sec < 0 || time.sec >= 61)
      return std::nullopt;
    return time;
  }

  const LogGrid& grid_;
  std::string path_;
  std::string folder_;
  size_t sheet_rows_;
  std::vector<size_t> columns_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* heading_ = nullptr;
  lxw_format* time_ = nullptr;
  std::vector<lxw_format*> numbers_;
  std::vector<lxw_format*> totals_;
  size_t on_sheet_ = 0;
  size_t sheets_ = 0;
  size_t rows_ = 0;
};

// The library writes by path and would follow a link planted at the
// target: it writes into a private folder of our own, and the finished
// workbook is then put in place by rename.
ExportOutcome LogGrid::ExportToXlsx(const std::string& path, size_t sheet_rows) const {
  ExportOutcome outcome;
  try {
    // The workbook is built at a draft path supplied by ReplaceFileFromWriter. Any exception from
    // it, or from the replacement, is caught below, so nothing is put at `path`.
    ReplaceFileFromWriter(path, [&](const std::string& draft) {
      Workbook workbook(*this, draft, path, sheet_rows);
      // The callback always returns true, so every filtered row is written in grid order.
      ForEachRow([&workbook](const LogRow& row) {
        workbook.AddRow(row);
        return true;
      });
      // Totals follow the rows. They come from FooterText, which sums over the same filter.
      workbook.AddTotals();
      outcome = workbook.Close();
    });
  } catch (const std::exception& error) {
    // On failure the problem text is returned with zero rows and sheets, whatever was written to
    // the draft.
    return {error.what(), 0, 0};
  }
  return outcome;
}

}  // namespace zv::endurance
