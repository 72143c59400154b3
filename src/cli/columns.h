#pragma once
// A table of texts on stdout for a reader at a terminal.

#include <string>
#include <vector>

namespace zv::cli {

// Rows of texts in left-aligned columns as wide as their widest text, two
// blanks apart; the last text of a row gets no padding.
void PrintColumns(const std::vector<std::vector<std::string>>& rows);

}  // namespace zv::cli
