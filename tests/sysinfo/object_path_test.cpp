// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/wmi_providers.h"
#include "sysinfo/inventory.h"

namespace zv {
namespace {

// Each case pairs an object path with the disk and partition numbers expected from it. A "#"
// followed by no digits must give nullopt, not zero, and so must a path with no key at all.
// Two-digit numbers check that the whole run of digits after "#" is read.
TEST(ObjectPaths, DiskAndPartitionNumbersAreWholeNumbers) {
  struct Case {
    const char* path;
    std::optional<int> disk, partition;
  } cases[] = {
      {"\\\\pc\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #0, Partition #1\"", 0, 1},
      // Regression: a single character after "#" stored disk 12 as 1 and described the wrong disk.
      {"\\\\pc\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #12, Partition #10\"", 12, 10},
      {"\\\\pc\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #3, Partition #0\"", 3, 0},
      {"Win32_DiskPartition.DeviceID=\"Disk #, Partition #\"", std::nullopt, std::nullopt},
      {"no key at all", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The path is streamed into each failure message, so a failing row names itself.
    EXPECT_EQ(DiskNumberFromPath(c.path), c.disk) << c.path;
    EXPECT_EQ(PartitionNumberFromPath(c.path), c.partition) << c.path;
  }
}

// Building a path from a mount point and reading the logical disk back must return the mount point
// unchanged. A double quote or backslash inside the quoted key value has to survive that round
// trip.
TEST(ObjectPaths, LogicalDiskKeyIsTheWholeMountPoint) {
  struct Case {
    const char* mount_point;
  } cases[] = {{"/"}, {"C:"}, {"/media/user/USB STICK"}, {"/mnt/with\"quote"}, {"/mnt/back\\slash"}};
  for (const Case& c : cases)
    EXPECT_EQ(LogicalDiskFromPath(WmiObjectPath("host", "Win32_LogicalDisk", "DeviceID", c.mount_point)), c.mount_point);
}

// With no quote at all QuotedValue gives an empty string. For a"b"c" the expected result is "bc".
TEST(ObjectPaths, QuotedValueAndDevicePathUnescaping) {
  EXPECT_EQ(QuotedValue("\\\\pc\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #0, Partition #1\""), "Disk #0, Partition #1");
  EXPECT_EQ(QuotedValue("no quote"), "");
  EXPECT_EQ(QuotedValue("a\"b\"c\""), "bc");
  // In source form the input is four backslashes, a dot and two backslashes. Each doubled
  // backslash collapses to one, leaving two, a dot and one; text with no backslashes passes
  // unchanged.
  EXPECT_EQ(UnescapeDevicePath("\\\\\\\\.\\\\PHYSICALDRIVE0"), "\\\\.\\PHYSICALDRIVE0");
  EXPECT_EQ(UnescapeDevicePath("/dev/sda"), "/dev/sda");
}

}  // namespace
}  // namespace zv
