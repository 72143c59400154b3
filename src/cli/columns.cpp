// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/columns.h"

#include <algorithm>
#include <iostream>

namespace zv::cli {

// Grows the stored widths to the longest row measured so far; a newly added column starts at 0, so
// the max below takes that text's length.
void ColumnWidths::Measure(const std::vector<std::string>& row) {
  if (widths_.size() < row.size()) widths_.resize(row.size(), 0);
  for (size_t c = 0; c < row.size(); ++c) widths_[c] = std::max(widths_[c], row[c].size());
}

bool ColumnWidths::Print(const std::vector<std::string>& row) const {
  std::string line;
  for (size_t c = 0; c < row.size(); ++c) {
    line += row[c];
    // A row stored between the two passes may be wider than measured.
    const size_t width = c < widths_.size() ? std::max(widths_[c], row[c].size()) : row[c].size();
    // Pads to the column width plus two blanks. For example, width 5 and text "ab" give 5 spaces.
    // The last text of a row gets no padding, and width is never below the text's size, so the
    // subtraction cannot wrap.
    if (c + 1 < row.size()) line += std::string(width - row[c].size() + 2, ' ');
  }
  std::cout << line << '\n';
  return std::cout.good();
}

void PrintColumns(const std::vector<std::vector<std::string>>& rows) {
  ColumnWidths widths;
  for (const auto& row : rows) widths.Measure(row);
  // Every row is measured before the first one is printed, so all lines share the final widths.
  for (const auto& row : rows) widths.Print(row);
}

}  // namespace zv::cli
