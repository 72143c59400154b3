#include "endurance/log_grid.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#include "core/text_format.h"
#include "platform/replace_file.h"

namespace zv::endurance {
namespace {

using store::LogRow;
using store::LogValue;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

std::optional<double> ParseNumber(const std::string& text) {
  std::string plain;
  for (char ch : text)
    if (ch != ' ' && ch != ',') plain += ch;
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (plain.empty() || error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

// "#,##0.000" for three decimals: Excel's form of the display format.
std::string ExcelFormat(int decimals) {
  if (decimals < 0) return "";
  return decimals == 0 ? "#,##0" : "#,##0." + std::string(static_cast<size_t>(decimals), '0');
}

}  // namespace

const GridLayout& EnduranceLogGridLayout() {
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

std::string CellText(const GridColumn& column, const LogValue& value) {
  if (value.is_null) return "";
  if (value.is_text) return value.text;
  return column.decimals >= 0 ? FormatFixed(value.number, column.decimals) : FormatShortest(value.number);
}

LogGrid::LogGrid(const GridLayout& layout, std::vector<LogRow> rows)
    : layout_(layout), rows_(std::move(rows)), filters_(layout.columns.size()) {
  Rebuild();
}

LogGrid LogGrid::EnduranceLog(SQLite::Database& db) { return {EnduranceLogGridLayout(), store::ListEnduranceLog(db)}; }
LogGrid LogGrid::EEndurance(SQLite::Database& db) { return {EEnduranceGridLayout(), store::ListEEndurance(db)}; }

void LogGrid::SetFilter(size_t column, std::string text) {
  if (column >= filters_.size() || !layout_.columns[column].filterable) return;
  filters_[column] = std::move(text);
  Rebuild();
}

void LogGrid::SortBy(std::optional<size_t> column, bool ascending) {
  sort_column_ = column;
  ascending_ = ascending;
  Rebuild();
}

bool LogGrid::Passes(const LogRow& row) const {
  for (size_t i = 0; i < filters_.size(); ++i) {
    if (filters_[i].empty()) continue;
    const LogValue& value = row[i];
    if (value.is_null) return false;
    if (!value.is_text) {
      if (const auto number = ParseNumber(filters_[i])) {
        if (value.number != *number) return false;
        continue;
      }
    }
    if (Lower(CellText(layout_.columns[i], value)).find(Lower(filters_[i])) == std::string::npos) return false;
  }
  return true;
}

void LogGrid::Rebuild() {
  order_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (Passes(rows_[i])) order_.push_back(i);
  if (!sort_column_) return;
  const size_t c = *sort_column_;
  const auto less = [&](size_t a, size_t b) {
    const LogValue& x = rows_[a][c];
    const LogValue& y = rows_[b][c];
    if (x.is_null || y.is_null) return x.is_null && !y.is_null;
    if (x.is_text != y.is_text) return !x.is_text;
    return x.is_text ? Lower(x.text) < Lower(y.text) : x.number < y.number;
  };
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return ascending_ ? less(a, b) : less(b, a); });
}

std::string LogGrid::Text(size_t row, size_t column) const { return CellText(layout_.columns[column], Value(row, column)); }

std::string LogGrid::FooterText(size_t column) const {
  const GridColumn& described = layout_.columns[column];
  switch (described.footer) {
    case Footer::None: return "";
    case Footer::Count: return std::to_string(order_.size());
    case Footer::Sum: {
      if (order_.empty()) return "";
      long double sum = 0;
      for (size_t row : order_) {
        const LogValue& value = rows_[row][column];
        if (!value.is_null && !value.is_text) sum += value.number;
      }
      return described.decimals >= 0 ? FormatFixed(sum, described.decimals) : FormatShortest(sum);
    }
  }
  return "";
}

std::vector<size_t> LogGrid::VisibleColumns() const {
  std::vector<size_t> visible;
  for (size_t i = 0; i < layout_.columns.size(); ++i)
    if (layout_.columns[i].visible) visible.push_back(i);
  return visible;
}

// The library writes by path and would follow a link planted at the
// target: it writes into a private folder of our own, and the finished
// workbook is then put in place by rename.
std::string LogGrid::ExportToXlsx(const std::string& path) const {
  try {
    ReplaceFileFromWriter(path, [&](const std::string& draft) { WriteWorkbook(draft, path); });
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

void LogGrid::WriteWorkbook(const std::string& draft, const std::string& path) const {
  std::string scratch_path = std::filesystem::path(draft).parent_path().string();
  lxw_workbook_options options{};
  options.tmpdir = scratch_path.data();
  lxw_workbook* workbook = workbook_new_opt(draft.c_str(), &options);
  if (workbook == nullptr) throw std::runtime_error("Cannot create the workbook " + path);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  const std::vector<size_t> columns = VisibleColumns();
  std::vector<lxw_format*> formats;
  for (size_t c : columns) {
    const std::string pattern = ExcelFormat(layout_.columns[c].decimals);
    lxw_format* format = nullptr;
    if (!pattern.empty()) {
      format = workbook_add_format(workbook);
      format_set_num_format(format, pattern.c_str());
    }
    formats.push_back(format);
  }
  for (size_t x = 0; x < columns.size(); ++x)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(x), layout_.columns[columns[x]].heading.c_str(), bold);
  for (size_t row = 0; row < order_.size(); ++row) {
    const auto sheet_row = static_cast<lxw_row_t>(row + 1);
    for (size_t x = 0; x < columns.size(); ++x) {
      const LogValue& value = Value(row, columns[x]);
      const auto col = static_cast<lxw_col_t>(x);
      if (value.is_null) continue;
      if (value.is_text)
        worksheet_write_string(sheet, sheet_row, col, value.text.c_str(), nullptr);
      else
        worksheet_write_number(sheet, sheet_row, col, value.number, formats[x]);
    }
  }
  const lxw_error result = workbook_close(workbook);
  if (result != LXW_NO_ERROR) throw std::runtime_error("Cannot write " + path + ": " + lxw_strerror(result));
}

}  // namespace zv::endurance
