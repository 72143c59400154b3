// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/cells.h"

namespace zv {
namespace {

// Front ends find a cell by its control name on its page: two cells of one
// name would catch each other's texts (as three Enterprise Endurance cells
// once showed their figures in the Seq 64K row), so every name is taken once
// in the whole window, not only on its page.
TEST(Cells, EveryCellHasAControlNameOfItsOwn) {
  std::map<std::string_view, Cell> owner;
  for (const CellName& entry : CellNames()) {
    EXPECT_FALSE(entry.control.empty()) << static_cast<int>(entry.cell);
    const auto [it, fresh] = owner.emplace(entry.control, entry.cell);
    EXPECT_TRUE(fresh) << entry.control << " names cell " << static_cast<int>(it->second) << " and cell "
                       << static_cast<int>(entry.cell);
    EXPECT_EQ(ControlName(entry.cell), entry.control);
    EXPECT_EQ(PageOf(entry.cell), entry.page);
  }
}

}  // namespace
}  // namespace zv
