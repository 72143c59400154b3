// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/wmi_providers.h"
#include "sysinfo/wmi_page.h"

namespace zv {
namespace {

// Builds a path to one of the sys-* trees under ZV_FIXTURES_DIR.
std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

TEST(WmiPage, EveryButtonStatementRuns) {
  const WmiProviders providers = LinuxWmiProviders(Fixture("sys-desktop"));
  // The buttons are numbered 0 to 12. Each statement must run without error and find at least one
  // instance on the desktop tree.
  for (int number = 0; number <= 12; ++number) {
    const std::string statement = WmiTestingStatement(number, 1);
    const WmiAnswer answer = WmiQuery(providers, "", statement);
    EXPECT_EQ(answer.error, "") << statement;
    EXPECT_GT(answer.instance_count, 0) << statement;
  }
  // The second argument appears only in statements that take a disk index, as with button 10 and
  // index 7.
  EXPECT_EQ(WmiTestingStatement(10, 7), "SELECT * FROM Win32_DiskPartition WHERE DiskIndex = 7");
  // Numbers past the last button give an empty statement.
  EXPECT_EQ(WmiTestingStatement(13, 0), "");
}

TEST(WmiPage, GridIsTheAnswerOnItsSide) {
  const WmiAnswer answer = WmiQuery(LinuxWmiProviders(Fixture("sys-desktop")), "", "SELECT * FROM Win32_DiskDrive");
  const WmiGrid grid = LayWmiGrid(answer);
  EXPECT_EQ(grid.error_message, "");
  // The answer is laid on its side. Each instance becomes a column after the row-number and name
  // columns, and each property becomes a row below the header.
  EXPECT_EQ(grid.column_count, answer.instance_count + 2);
  EXPECT_EQ(grid.row_count, answer.property_count + 1);
  ASSERT_EQ(grid.cells.size(), static_cast<size_t>(grid.row_count));
  // The header row numbers the instances from 1, so four disks give "1" to "4".
  EXPECT_EQ(grid.cells[0], (std::vector<std::string>{"0", "Instance", "1", "2", "3", "4"}));
  const int device_row = WmiColumn(answer.table, "DeviceID");
  // A property's row is the index WmiColumn reports for it, and the row's first cell repeats that
  // index.
  EXPECT_EQ(grid.cells[static_cast<size_t>(device_row)],
            (std::vector<std::string>{std::to_string(device_row), "DeviceID", "/dev/sda", "/dev/sdb", "/dev/sdc", "/dev/sdd"}));
}

TEST(WmiPage, FailedQueryShowsErrAndLaysNoRow) {
  const WmiGrid grid = LayWmiGrid(WmiQuery(LinuxWmiProviders(Fixture("sys-desktop")), "", "SELECT * FROM Win32_Nothing"));
  // The query's error text appears behind an "err" prefix. With no rows laid, the two fixed
  // columns are still counted.
  EXPECT_EQ(grid.error_message, "errInvalid class \"Win32_Nothing\"");
  EXPECT_EQ(grid.row_count, 0);
  EXPECT_EQ(grid.column_count, 2);
  EXPECT_TRUE(grid.cells.empty());
}

TEST(WmiPage, CheckDrivesAndTestPartitionsTexts) {
  // Each disk gives one message: device, model and disk index.
  EXPECT_EQ(CheckDrivesMessages(LinuxWmiProviders(Fixture("sys-desktop"))),
            (std::vector<std::string>{"/dev/sda Samsung SSD 860 0", "/dev/sdb WDC WD10EZEX-08W 1", "/dev/sdc SanDisk Cruzer Blade 2",
                                      "/dev/sdd INTEL SSDSC2BW12 3"}));
  // Each association class name is followed by its entries. For the first class each entry is a
  // partition then a mount point; for the second it is a drive, a partition and a mount point.
  EXPECT_EQ(TestPartitionsReport(LinuxWmiProviders(Fixture("sys-nvme-lvm"))),
            (std::vector<std::string>{"Win32_LogicalDiskToPartition", "Disk #0, Partition #2", "/", "Disk #0, Partition #1", "/boot",
                                      "Win32_DiskDriveToDiskPartition", "/dev/nvme0n1 Samsung SSD 970 EVO Plus 1TB", "Disk #0, Partition #1",
                                      "/boot", "/dev/nvme0n1 Samsung SSD 970 EVO Plus 1TB", "Disk #0, Partition #2", "/"}));
}

}  // namespace
}  // namespace zv
