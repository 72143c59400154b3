// SPDX-License-Identifier: GPL-3.0-or-later
// A disk's model, firmware and serial as ScanStorage reads them from a
// recorded tree: whole from the udev database where it has the disk, cut
// from sysfs where it has not (a container has no udev).

#include <gtest/gtest.h>

#include <string>

#include "platform/storage_devices.h"
#include "platform/wmi_providers.h"
#include "platform/wmi_query.h"

namespace zv {
namespace {

std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

TEST(DriveIdentity, UdevGivesTheWholeTextsAndSysfsTheCutOnesWithoutIt) {
  const StorageInventory storage = ScanStorage(Fixture("sys-ata-udev"));
  ASSERT_EQ(storage.disks.size(), 2u);
  const StorageDisk& with_udev = storage.disks[0];
  EXPECT_EQ(with_udev.model, "Samsung SSD 860 EVO 500GB") << "sysfs has only its first 16 characters";
  EXPECT_EQ(with_udev.firmware, "RVT04B6Q") << "sysfs has only its last 4 characters";
  EXPECT_EQ(with_udev.serial, "S3Z1NB0K123456X");

  const StorageDisk& sysfs_only = storage.disks[1];
  EXPECT_EQ(sysfs_only.model, "WDC WD10EZEX-08W");
  EXPECT_EQ(sysfs_only.firmware, "1A01");
  EXPECT_FALSE(sysfs_only.serial.has_value());
}

TEST(DriveIdentity, TheInventoryDiskClassCarriesTheWholeModel) {
  const WmiAnswer answer =
      WmiQuery(LinuxWmiProviders(Fixture("sys-ata-udev")), "", "SELECT Model, FirmwareRevision FROM Win32_DiskDrive");
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(WmiValue(answer.table, "Model", 1), "Samsung SSD 860 EVO 500GB");
  EXPECT_EQ(WmiValue(answer.table, "FirmwareRevision", 1), "RVT04B6Q");
}

TEST(DriveIdentity, EscapesOfEncodedValuesBecomeTheirBytes) {
  struct Case {
    const char* encoded;
    const char* decoded;
  };
  const Case cases[] = {
      {"Samsung\\x20SSD\\x20860", "Samsung SSD 860"},
      {"plain", "plain"},
      {"\\x2fdev\\x5c", "/dev\\"},
      {"cut\\x2", "cut\\x2"},    // too short to be an escape
      {"bad\\xZZ", "bad\\xZZ"},  // no hex digits
      {"\\x", "\\x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUdevText(c.encoded), c.decoded) << c.encoded;
}

}  // namespace
}  // namespace zv
