// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The developer WMI page without its widgets: the statements behind its
// buttons, the sideways grid an answer is laid into, and the texts of
// "Check drives" and "Test partitions".

#include <string>
#include <vector>

#include "platform/wmi_query.h"

namespace zv {

// The statement of button `number` (0..12) of the page; `disk_index` is the
// number box's value for "PartForDisk". Empty for any other number.
std::string WmiTestingStatement(int number, int disk_index);

// The answer turned on its side: instance count + 2 columns, property
// count + 1 rows (none when the query failed). Column 0 holds the row
// numbers, column 1 the header, column 1 + k instance k.
struct WmiGrid {
  std::string error_message;  // "err" + the error text, or empty
  int column_count = 0;
  int row_count = 0;
  std::vector<std::vector<std::string>> cells;  // [row][column]
};
WmiGrid LayWmiGrid(const WmiAnswer& answer);

// One message per disk: DeviceID, Model and Index separated by blanks.
std::vector<std::string> CheckDrivesMessages(const WmiProviders& providers);
// The lines "Test partitions" writes into the Filesystem page's memo.
std::vector<std::string> TestPartitionsReport(const WmiProviders& providers);

}  // namespace zv
