// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "sysinfo/drive_description.h"

namespace zv {
namespace {

TEST(Alignment, FiveHundredTwelveKibRule) {
  struct Case {
    int64_t offset;
    const char* text;
    uint32_t color;
  } cases[] = {
      {1048576, "Alignment 1024KB OK", kColorSilver},
      {32256, "Alignment 31.5KB NOT OK", kColorOrange},  // 63 sectors of 512 bytes
      {65536, "Alignment 64KB NOT OK", kColorOrange},
      {4296015872, "Alignment 4195328KB OK", kColorSilver},  // 4 GiB + 1 MiB
      {0, "Alignment 0KB OK", kColorSilver},
      {524288, "Alignment 512KB OK", kColorSilver},
      {512, "Alignment 0.5KB NOT OK", kColorOrange},
      {524288000000, "Alignment 512000000KB OK", kColorSilver},  // never in exponent form
      {1099511628288, "Alignment 1073741824.5KB NOT OK", kColorOrange},
  };
  for (const Case& c : cases) {
    store::DriveDescriptionRow row;
    row.StartingAddress = c.offset;
    const DriveDescription d = DescribeDrive(row);
    EXPECT_EQ(d.alignment, c.text) << c.offset;
    EXPECT_EQ(d.alignment_color, c.color) << c.offset;
  }
}

// Model, size with "GB", "/" and firmware are joined into one text; a compressed volume gets the
// word prefixed and turns orange.
TEST(DriveDescriptionTexts, DriveFirmwareAndFilesystem) {
  store::DriveDescriptionRow row;
  row.Model = "Samsung SSD 860";
  row.Size = 500;
  row.Firmware = "RVT04B6Q";
  row.FileSystem = "NTFS";
  row.BlockSize = 4096;
  row.Compressed = true;
  row.Driver = "ahci";
  DriveDescription d = DescribeDrive(row);
  EXPECT_EQ(d.drive_fw, "Samsung SSD 860 500GB/RVT04B6Q");
  EXPECT_EQ(d.filesystem, "Compressed NTFS - Cluster size 4096B");
  EXPECT_EQ(d.filesystem_color, kColorOrange);
  EXPECT_EQ(d.driver, "ahci");

  row.Compressed = false;
  row.FileSystem = "ext4";
  d = DescribeDrive(row);
  EXPECT_EQ(d.filesystem, "ext4 - Cluster size 4096B");
  EXPECT_EQ(d.filesystem_color, kColorSilver);

  // With no row, every field is empty or zero, which leaves the bare separators " - Cluster size
  // B" and a zero alignment that reads OK.
  const DriveDescription none = DescribeDrive(std::nullopt);
  EXPECT_EQ(none.drive_fw, "");
  EXPECT_EQ(none.alignment, "Alignment 0KB OK");
  EXPECT_EQ(none.filesystem, " - Cluster size B");
}

TEST(DriveInfo, WholeMibOfRealVolumesAndZeroForTheRest) {
  struct statvfs info {};
  ASSERT_EQ(statvfs("/dev/shm", &info), 0);
  const DriveSpaceMiB shm = DriveInfo("/dev/shm");
  // The expected total is f_blocks × f_frsize bytes divided in integer arithmetic, so part-MiB
  // remainders are dropped.
  EXPECT_EQ(shm.total, static_cast<long double>(static_cast<int64_t>(info.f_blocks * info.f_frsize) / 1048576));
  EXPECT_GT(shm.total, 0);
  // Each of these must give zero for both total and free rather than an error.
  for (const char* absent : {"/proc", "/no/such/folder", ""}) {
    const DriveSpaceMiB space = DriveInfo(absent);
    EXPECT_EQ(space.total, 0) << absent;
    EXPECT_EQ(space.free, 0) << absent;
  }
}

// 256060514304 bytes = 244198 × 1048576 + 352256, so the extra 352256 bytes are truncated; on a
// fresh tmpfs, free equals total.
TEST(DriveInfo, DriveOf256060514304BytesHas244198Mib) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a size-limited tmpfs needs root";
  testing::TempDir dir("zv-driveinfo");
  if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256060514304") != 0) GTEST_SKIP() << "tmpfs mount refused here";
  const DriveSpaceMiB space = DriveInfo(dir.path());
  // Unmounted right after the reading, before the checks, so a failed expectation does not leave
  // the mount in place.
  umount2(dir.path().c_str(), MNT_DETACH);
  EXPECT_EQ(space.total, 244198);
  EXPECT_EQ(space.free, 244198);
}

TEST(DriveSelector, LocalFilesystemsMountedOnFolders) {
  // The fixture has folders for every mount point but /dev/shm.
  EXPECT_EQ(DriveSelectorVolumes(std::string(ZV_FIXTURES_DIR) + "/sys-desktop"),
            (std::vector<std::string>{"/", "/boot/efi", "/mnt/old", "/data"}));
  // On the running machine, "/" must be offered and /proc must not.
  const std::vector<std::string> here = DriveSelectorVolumes();
  EXPECT_NE(std::find(here.begin(), here.end(), "/"), here.end());
  EXPECT_EQ(std::find(here.begin(), here.end(), "/proc"), here.end());
}

}  // namespace
}  // namespace zv
