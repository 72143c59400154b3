// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the IOmeter browsers show: the columns of each grid in their order
// with captions and display formats, the entries' looked-up code texts, and
// the value texts. The window's grids and the command line share them.

#include <string>
#include <string_view>
#include <vector>

#include "store/iometer_statements.h"

namespace SQLite {
class Database;
}

namespace zv::iometer {

enum class DisplayFormat {
  Plain,
  Fixed2,                 // "#####0.00"
  Fixed4,                 // "###0.0000"
  Fixed2NoLeadingZero,    // "######.00": 0.5 shows as ".50"
};

struct GridColumn {
  std::string_view name;     // the query's column
  std::string_view caption;  // the grid's heading
  DisplayFormat format = DisplayFormat::Plain;
  bool hidden = false;
};

// The "IOmeter results" page's grid.
const std::vector<GridColumn>& ResultListColumns();
// The imported-results window's upper grid (entries) and lower grid.
const std::vector<GridColumn>& EntryColumns();
const std::vector<GridColumn>& EntryResultColumns();

// Every entry with four looked-up texts appended: l_CPU (CODES category 10
// under CPU), l_DMAKE (2, DRIVE_MAKE), I_DRIVE_INTERFACE (12, INTERFACE) and
// l_DRIVE_TYPE (1, STORAGE_TYPE); null where no code matches.
store::GridRows EntriesWithLookups(SQLite::Database& db);
// The same, a row at a time.
void ForEachEntryWithLookups(SQLite::Database& db, const store::GridStream& stream);
// Whether `column` of the entries grid is a looked-up text (not stored).
bool IsLookupColumn(std::string_view column);

// A value as its grid shows it: NULL empty, numbers in `format`, texts whole.
std::string DisplayText(const store::GridValue& value, DisplayFormat format);

// Where `name` is among `columns`; -1 when it is not.
int ColumnIndex(const std::vector<std::string>& columns, std::string_view name);

}  // namespace zv::iometer
