// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/wmi_page.h"

#include <algorithm>

#include "sysinfo/inventory.h"

namespace zv {
namespace {

// Returns an empty string for any row or column outside the table, so callers can index past a
// short or failed answer without checks; LayWmiGrid reads table row 0 into grid column 1, the
// header column, so instances start at row 1.
std::string CellAt(const WmiResultTable& table, int row, int column) {
  if (row < 0 || row >= table.RowCount()) return {};
  const auto& cells = table.cells[static_cast<size_t>(row)];
  return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

}  // namespace

// Each button number maps to one fixed statement, and only number 10 uses `disk_index`, appended
// in decimal: disk_index 2 gives "... WHERE DiskIndex = 2".
std::string WmiTestingStatement(int number, int disk_index) {
  switch (number) {
    case 0: return "SELECT * FROM Win32_DiskDrive";
    case 1: return "SELECT * FROM Win32_DiskPartition";
    case 2: return "SELECT * FROM Win32_LogicalDisk";
    // The system volume: the root filesystem here.
    case 3: return "SELECT * FROM Win32_LogicalDisk WHERE Name = \"/\"";
    case 4: return "SELECT * FROM Win32_OperatingSystem";
    case 5: return "SELECT * FROM Win32_BaseBoard";
    case 6: return "SELECT * FROM Win32_BIOS";
    case 7: return "SELECT * FROM Win32_Volume";
    case 8: return "SELECT * FROM Win32_Processor";
    case 9: return "SELECT * FROM Win32_BootConfiguration";
    case 10: return "SELECT * FROM Win32_DiskPartition WHERE DiskIndex = " + std::to_string(disk_index);
    case 11: return "SELECT * FROM Win32_LogicalDiskToPartition";
    case 12: return "SELECT * FROM Win32_DiskDriveToDiskPartition";
    default: return {};
  }
}

WmiGrid LayWmiGrid(const WmiAnswer& answer) {
  WmiGrid grid;
  // An error does not stop the layout: the grid is still sized and filled from the answer's
  // counts, and absent cells come back empty from CellAt.
  if (!answer.error.empty()) grid.error_message = "err" + answer.error;
  // Example: 3 instances and 5 properties give 5 columns (row number, header, three instances) and
  // 6 rows.
  grid.column_count = answer.instance_count + 2;
  grid.row_count = answer.property_count + 1;
  // The max keeps a negative row count from turning into a huge size_t in assign.
  grid.cells.assign(static_cast<size_t>(std::max(grid.row_count, 0)), std::vector<std::string>(static_cast<size_t>(grid.column_count)));
  for (int row = 0; row < grid.row_count; ++row) {
    auto& line = grid.cells[static_cast<size_t>(row)];
    line[0] = std::to_string(row);
    // The table is transposed: table row k becomes grid column 1 + k and table column `row`
    // becomes grid row `row`; k runs up to instance_count inclusive, so the last write lands in
    // column column_count - 1.
    for (int k = 0; k <= answer.instance_count; ++k) line[static_cast<size_t>(1 + k)] = CellAt(answer.table, k, row);
  }
  return grid;
}

std::vector<std::string> CheckDrivesMessages(const WmiProviders& providers) {
  const WmiAnswer disks = WmiQuery(providers, WmiProviders::kDefaultNamespace, "SELECT * FROM Win32_DiskDrive");
  std::vector<std::string> messages;
  // Rows run from 1 to instance_count because table row 0 is the header; each property is looked
  // up by name through WmiValue, one message per disk.
  for (int row = 1; row <= disks.instance_count; ++row)
    messages.push_back(WmiValue(disks.table, "DeviceID", row) + " " + WmiValue(disks.table, "Model", row) + " " + WmiValue(disks.table, "Index", row));
  return messages;
}

std::vector<std::string> TestPartitionsReport(const WmiProviders& providers) {
  // The report is a title line, then the two quoted values of each logical-disk link, then a
  // second title and, per disk-partition link, the disk with its model, the partition and its
  // logical disks.
  std::vector<std::string> lines{"Win32_LogicalDiskToPartition"};
  const WmiAnswer logical = WmiQuery(providers, "", "SELECT * FROM Win32_LogicalDiskToPartition");
  for (int row = 1; row <= logical.instance_count; ++row) {
    // Columns 1 and 2 of each link instance are the two ends of the association, and each is
    // reduced to its quoted part.
    lines.push_back(QuotedValue(CellAt(logical.table, row, 1)));
    lines.push_back(QuotedValue(CellAt(logical.table, row, 2)));
  }
  lines.push_back("Win32_DiskDriveToDiskPartition");
  const WmiAnswer links = WmiQuery(providers, "", "SELECT * FROM Win32_DiskDriveToDiskPartition");
  for (int row = 1; row <= links.instance_count; ++row) {
    const std::string disk = QuotedValue(CellAt(links.table, row, 1));
    // One extra query per link: the quoted disk value goes into the statement still escaped, and
    // is unescaped only for the line shown.
    const WmiAnswer model = WmiQuery(providers, "", "SELECT Model FROM Win32_DiskDrive WHERE DeviceID=\"" + disk + "\"");
    // Column 2 of the first instance holds the model; a disk without a match leaves it empty, so
    // the line ends in a blank.
    lines.push_back(UnescapeDevicePath(disk) + " " + CellAt(model.table, 1, 2));
    const std::string partition = UnescapeDevicePath(QuotedValue(CellAt(links.table, row, 2)));
    lines.push_back(partition);
    // The logical-disk links are scanned again for every partition: each link whose first end
    // matches adds its second end, so a partition with no logical disk adds no line and one with
    // several adds one line each.
    for (int link = 1; link <= logical.instance_count; ++link)
      if (QuotedValue(CellAt(logical.table, link, 1)) == partition) lines.push_back(QuotedValue(CellAt(logical.table, link, 2)));
  }
  return lines;
}

}  // namespace zv
