// SPDX-License-Identifier: GPL-3.0-or-later
// The link speeds and loop-device facts ScanStorage reads from recorded
// sysfs trees; the ceilings are worked out here from the line codes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage_devices.h"

namespace zv {
namespace {

// ZV_FIXTURES_DIR is a build-time macro naming the folder of recorded trees.
std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

// Linear search by kernel name. It returns nullptr when the inventory has no such disk, and the
// callers turn that into an assertion failure.
const StorageDisk* DiskNamed(const StorageInventory& inventory, const std::string& name) {
  for (const StorageDisk& disk : inventory.disks)
    if (disk.kernel_name == name) return &disk;
  return nullptr;
}

TEST(DriveLink, CeilingsFollowTheLinkSpeedAndItsLineCode) {
  struct Case {
    const char* fixture;
    const char* disk;
    std::optional<std::string> name;  // unset: no link speed is known
    int64_t ceiling;
  };
  // Worked for the rows without a note: SATA 3.0 Gbps gives 3e9 x 8/10 / 8 = 300,000,000 bytes per
  // second. USB 480 Mbps with no line code gives 480e6 / 8 = 60,000,000.
  const Case cases[] = {
      {"sys-nvme-lvm", "nvme0n1", "PCIe 8.0 GT/s x4", 3'938'461'538},  // 8e9 x 4 x 128/130 / 8
      {"sys-desktop", "sda", "SATA 6.0 Gbps", 600'000'000},             // 6e9 x 8/10 / 8
      {"sys-desktop", "sdb", "SATA 3.0 Gbps", 300'000'000},
      {"sys-desktop", "sdd", std::nullopt, 0},                          // "<unknown>"
      {"sys-desktop", "sdc", "USB 480 Mbps", 60'000'000},               // no line code on USB 2
      {"sys-vm-nodmi", "vda", std::nullopt, 0},
      {"drives-memory-loop", "loop0", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const StorageInventory inventory = ScanStorage(Fixture(c.fixture));
    const StorageDisk* disk = DiskNamed(inventory, c.disk);
    ASSERT_NE(disk, nullptr) << c.fixture << " " << c.disk;
    // A disk with no known speed must carry no link at all, rather than a link with a zero
    // ceiling.
    ASSERT_EQ(disk->link.has_value(), c.name.has_value()) << c.fixture << " " << c.disk;
    if (!c.name) continue;
    EXPECT_EQ(disk->link->name, *c.name);
    // A one-byte tolerance absorbs the rounding of the fractional 128/130 result.
    EXPECT_NEAR(static_cast<double>(disk->link->ceiling_bytes_per_second), static_cast<double>(c.ceiling), 1.0)
        << c.fixture << " " << c.disk;
  }
}

TEST(DriveLink, SpeedTextsGiveTheirFirstNumberOrNothing) {
  const struct {
    const char* text;
    std::optional<double> value;
    const char* word;
  } cases[] = {
      {"8.0 GT/s PCIe", 8.0, "8.0"}, {"2.5 GT/s", 2.5, "2.5"}, {"6.0 Gbps", 6.0, "6.0"}, {"480", 480, "480"},
      {"1.5", 1.5, "1.5"},           {"Unknown", {}, ""},      {"<unknown>", {}, ""},    {"", {}, ""},
      {"0", {}, ""},                 {"-1 Gbps", {}, ""},      {"nan", {}, ""},          {"inf", {}, ""},
      {"1e300 GT/s", {}, ""},        {"8.0GT/s", {}, ""},
  };
  for (const auto& c : cases) {
    // Only the first word counts, and only if it is a positive, finite, not too large number
    // standing apart from its unit. So "8.0GT/s", "0", "-1", "nan", "inf" and "1e300" all give
    // nothing.
    const std::optional<SysfsSpeed> speed = ParseSysfsSpeed(c.text);
    ASSERT_EQ(speed.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (!speed) continue;
    // Exact comparison holds because the parsed value and the literal come from the same decimal
    // text. The word keeps that text as written, such as "8.0".
    EXPECT_EQ(speed->value, *c.value) << c.text;
    EXPECT_EQ(speed->word, c.word);
  }
}

TEST(DriveLink, LoopDevicesTellTheirBackingFileAndDirectIo) {
  const StorageInventory inventory = ScanStorage(Fixture("drives-memory-loop"));
  const struct {
    const char* disk;
    const char* backing_file;
    bool direct_io;
  } cases[] = {{"loop0", "/var/lib/images/cached.img", false},
               {"loop1", "/srv/images/direct.img", true},
               {"loop2", "/mnt/ram/disk.img", true}};
  for (const auto& c : cases) {
    const StorageDisk* disk = DiskNamed(inventory, c.disk);
    ASSERT_NE(disk, nullptr) << c.disk;
    EXPECT_EQ(disk->driver, "loop");
    // Comparing an optional string with a C string is true only when the optional is set and
    // equal.
    EXPECT_EQ(disk->loop_backing_file, c.backing_file);
    EXPECT_EQ(disk->loop_direct_io, c.direct_io) << c.disk;
  }
  // Other disks have neither.
  const StorageInventory desktop = ScanStorage(Fixture("sys-desktop"));
  const StorageDisk* sda = DiskNamed(desktop, "sda");
  ASSERT_NE(sda, nullptr);
  // A disk that is not a loop device leaves both fields unset, not empty or false.
  EXPECT_FALSE(sda->loop_backing_file.has_value());
  EXPECT_FALSE(sda->loop_direct_io.has_value());
}

}  // namespace
}  // namespace zv
