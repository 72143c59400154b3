// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table of texts on stdout for a reader at a terminal.

#include <string>
#include <vector>

namespace zv::cli {

// Rows of texts in left-aligned columns as wide as their widest text, two
// blanks apart; the last text of a row gets no padding.
void PrintColumns(const std::vector<std::vector<std::string>>& rows);

// The same layout for rows too many to keep: each row is measured in a first
// pass and printed in a second.
class ColumnWidths {
 public:
  void Measure(const std::vector<std::string>& row);
  // False when stdout refused the line.
  bool Print(const std::vector<std::string>& row) const;

 private:
  std::vector<size_t> widths_;
};

}  // namespace zv::cli
