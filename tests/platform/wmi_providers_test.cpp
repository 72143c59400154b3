// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux providers on recorded trees under tests/fixtures:
//   sys-desktop     SATA SSD (partitions at 1 MiB and 4 GiB + 1 MiB), HDD with an
//                   XP-era partition at sector 63 and a compressed btrfs, a USB
//                   stick whose partition holds no filesystem, a blank SSD
//   sys-nvme-lvm    NVMe disk, root on LVM over its second partition
//   sys-vm-nodmi    virtio disk with ext4 on the whole disk, no DMI
//   sys-many-disks  thirteen virtio disks, one partition each, two CPU packages

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/storage_devices.h"
#include "platform/wmi_providers.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

// Builds fresh providers over the root on every call, so each query reads the tree as it stands at
// that moment rather than sharing one scan. A non-empty error is a non-fatal failure tagged with
// the statement, and the answer is still returned so the caller's own checks run and show what
// came back.
WmiAnswer Query(const std::string& root, const std::string& statement) {
  const WmiAnswer answer = WmiQuery(LinuxWmiProviders(root), "", statement);
  EXPECT_EQ(answer.error, "") << statement;
  return answer;
}

// Without brackets round the OR, AND binds tighter. So this keeps every fixed volume (type 3) and
// only those removable volumes (type 2) that have a file system. On sys-desktop that drops just
// the stick's partition, taking six volumes down to five.
constexpr const char* kVolumesStatement = "SELECT * FROM Win32_Volume WHERE (DRIVETYPE = 3) OR (DRIVETYPE = 2) AND (FILESYSTEM IS NOT NULL)";

TEST(WmiDiskDrive, DesktopDisksWithPartitions) {
  // The filter on Partitions keeps three of the tree's four disks. WmiValue rows count instances
  // from 1, in the order of the expected array.
  const WmiAnswer answer = Query(Fixture("sys-desktop"), "SELECT * FROM Win32_DiskDrive WHERE (Partitions > 0)");
  struct Row {
    const char* device;
    const char* model;
    const char* firmware;
    const char* size;
    const char* port;
    const char* index;
    const char* interface_type;
    const char* media;
  } expected[] = {
      {"/dev/sda", "Samsung SSD 860", "RVT04B6Q", "500107862016", "0", "0", "IDE", "Fixed hard disk media"},
      {"/dev/sdb", "WDC WD10EZEX-08W", "01.01A01", "1000204886016", "1", "1", "IDE", "Fixed hard disk media"},
      {"/dev/sdc", "SanDisk Cruzer Blade", "1.00", "15376318464", "6", "2", "USB", "Removable Media"},
  };
  // The blank SSD (sdd) has no partition and is left out.
  ASSERT_EQ(answer.instance_count, 3);
  // Index counts disks in order, while SCSIPort follows the controller port. That is why the stick
  // is Index 2 but port 6.
  for (int row = 1; row <= 3; ++row) {
    const Row& e = expected[row - 1];
    SCOPED_TRACE(e.device);
    EXPECT_EQ(WmiValue(answer.table, "DeviceID", row), e.device);
    EXPECT_EQ(WmiValue(answer.table, "Name", row), e.device);
    EXPECT_EQ(WmiValue(answer.table, "Model", row), e.model);
    EXPECT_EQ(WmiValue(answer.table, "FirmwareRevision", row), e.firmware);
    EXPECT_EQ(WmiValue(answer.table, "Size", row), e.size);
    EXPECT_EQ(WmiValue(answer.table, "SCSIPort", row), e.port);
    // SCSIBus is "0" for every listed disk, whatever its port or interface.
    EXPECT_EQ(WmiValue(answer.table, "SCSIBus", row), "0");
    EXPECT_EQ(WmiValue(answer.table, "Index", row), e.index);
    EXPECT_EQ(WmiValue(answer.table, "InterfaceType", row), e.interface_type);
    EXPECT_EQ(WmiValue(answer.table, "MediaType", row), e.media);
    // Every disk reports 512-byte sectors, including the USB stick. The partition offsets below
    // are sector numbers times this value.
    EXPECT_EQ(WmiValue(answer.table, "BytesPerSector", row), "512");
  }
}

TEST(StorageDriver, IsTheKernelDriverOfTheController) {
  struct Case {
    const char* fixture;
    int port;
    const char* driver;
  } cases[] = {
      {"sys-desktop", 0, "ahci"},         {"sys-desktop", 1, "ahci"},    {"sys-desktop", 6, "usb-storage"},
      {"sys-desktop", 3, "MSAHCI?"},      {"sys-nvme-lvm", 0, "nvme"},   {"sys-vm-nodmi", 0, "virtio_blk"},
      {"sys-many-disks", 12, "virtio_blk"}, {"sys-many-disks", 13, "MSAHCI?"},
  };
  // Ports 0, 1 and 6 on sys-desktop hold the listed disks and give the controller's kernel driver.
  // Port 3 there, and port 13 on the thirteen-disk tree (whose disks use 0 to 12), give the text
  // "MSAHCI?" instead.
  for (const Case& c : cases) EXPECT_EQ(StorageDriverName(ScanStorage(Fixture(c.fixture)), c.port), c.driver) << c.fixture << " port " << c.port;
}

// StartingOffset is the start sector times 512. Sector 2048 gives 1048576 (1 MiB). Sector 63 gives
// 32256. The second SSD partition at 4 GiB + 1 MiB gives 4294967296 + 1048576 = 4296015872. On sdb
// the second partition starts right after the first: 32256 + 104857600000 = 104857632256.
TEST(WmiDiskPartition, OffsetsAndSizesInBytes) {
  const WmiAnswer answer = Query(Fixture("sys-desktop"), "SELECT * FROM Win32_DiskPartition");
  struct Row {
    const char* id;
    const char* disk;
    const char* index;
    const char* start;
    const char* size;
  } expected[] = {
      {"Disk #0, Partition #1", "0", "1", "1048576", "536870912"},
      {"Disk #0, Partition #2", "0", "2", "4296015872", "204800000000"},
      {"Disk #1, Partition #1", "1", "1", "32256", "104857600000"},
      {"Disk #1, Partition #2", "1", "2", "104857632256", "209715200000"},
      {"Disk #2, Partition #1", "2", "1", "1048576", "15375269888"},
  };
  // Five rows: two on sda, two on sdb, one on the stick, none on the blank SSD.
  ASSERT_EQ(answer.instance_count, 5);
  for (int row = 1; row <= 5; ++row) {
    const Row& e = expected[row - 1];
    EXPECT_EQ(WmiValue(answer.table, "DeviceID", row), e.id);
    EXPECT_EQ(WmiValue(answer.table, "Name", row), e.id);
    EXPECT_EQ(WmiValue(answer.table, "DiskIndex", row), e.disk);
    EXPECT_EQ(WmiValue(answer.table, "Index", row), e.index);
    EXPECT_EQ(WmiValue(answer.table, "StartingOffset", row), e.start);
    EXPECT_EQ(WmiValue(answer.table, "Size", row), e.size);
  }
  // A WHERE on DiskIndex filters the same rows, leaving sdb's two partitions.
  EXPECT_EQ(Query(Fixture("sys-desktop"), "SELECT * FROM Win32_DiskPartition WHERE DiskIndex = 1").instance_count, 2);
}

TEST(WmiVolume, MountedFilesystemsAndTheStickWithoutOne) {
  const std::string root = Fixture("sys-desktop");
  // The unfiltered class shows all six volumes, so the stick's volume without a file system can be
  // checked at row 6.
  const WmiAnswer all = Query(root, "SELECT * FROM Win32_Volume");
  const WmiAnswer stored = Query(root, kVolumesStatement);
  // The stick's partition is a removable volume without a file system.
  ASSERT_EQ(all.instance_count, 6);
  EXPECT_EQ(WmiValue(all.table, "DeviceID", 6), "/dev/sdc1");
  EXPECT_EQ(WmiValue(all.table, "DriveType", 6), "2");
  // A volume with no file system reads "NULL" both for FileSystem and for DriveLetter, which here
  // holds a mount point.
  EXPECT_EQ(WmiValue(all.table, "FileSystem", 6), "NULL");
  EXPECT_EQ(WmiValue(all.table, "DriveLetter", 6), "NULL");
  ASSERT_EQ(stored.instance_count, 5);
  struct Row {
    const char* letter;
    const char* device;
    const char* filesystem;
    const char* compressed;
    const char* boot;
    const char* system;
    const char* page_file;
  } expected[] = {
      {"/", "/dev/sda2", "ext4", "False", "True", "False", "False"},
      {"/boot/efi", "/dev/sda1", "vfat", "False", "False", "True", "False"},
      {"/mnt/old", "/dev/sdb1", "ntfs3", "False", "False", "False", "False"},
      {"/data", "/dev/sdb2", "btrfs", "True", "False", "False", "True"},  // holds a swap file
      {"/dev/shm", "tmpfs:/dev/shm", "tmpfs", "False", "False", "False", "False"},
  };
  // DriveLetter and Name carry the mount point, and every kept row is a fixed volume. The root
  // mount is the boot volume and the EFI mount the system volume. A non-block mount such as tmpfs
  // gets a DeviceID of source and mount point joined by a colon.
  for (int row = 1; row <= 5; ++row) {
    const Row& e = expected[row - 1];
    SCOPED_TRACE(e.letter);
    EXPECT_EQ(WmiValue(stored.table, "DriveLetter", row), e.letter);
    EXPECT_EQ(WmiValue(stored.table, "Name", row), e.letter);
    EXPECT_EQ(WmiValue(stored.table, "DeviceID", row), e.device);
    EXPECT_EQ(WmiValue(stored.table, "DriveType", row), "3");
    EXPECT_EQ(WmiValue(stored.table, "FileSystem", row), e.filesystem);
    EXPECT_EQ(WmiValue(stored.table, "Compressed", row), e.compressed);
    EXPECT_EQ(WmiValue(stored.table, "BootVolume", row), e.boot);
    EXPECT_EQ(WmiValue(stored.table, "SystemVolume", row), e.system);
    EXPECT_EQ(WmiValue(stored.table, "PageFilePresent", row), e.page_file);
  }
  // The fixture's own folders stand in for the mount points, so statvfs answers.
  EXPECT_NE(WmiValue(stored.table, "BlockSize", 1), "NULL");
}

TEST(WmiLinks, DiskToPartitionAndLogicalDiskToPartition) {
  const std::string root = Fixture("sys-desktop");
  // One link per partition. The rows run disk by disk, so row 3 is sdb's first partition.
  const WmiAnswer disk_links = Query(root, "SELECT * FROM Win32_DiskDriveToDiskPartition");
  ASSERT_EQ(disk_links.instance_count, 5);
  // Both ends are full object paths naming the machine, the namespace, the class and the key in
  // double quotes.
  EXPECT_EQ(WmiValue(disk_links.table, "Antecedent", 3), "\\\\desktop\\root\\cimv2:Win32_DiskDrive.DeviceID=\"/dev/sdb\"");
  EXPECT_EQ(WmiValue(disk_links.table, "Dependent", 3), "\\\\desktop\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #1, Partition #1\"");

  // The logical-disk side uses the mount point as its DeviceID.
  const WmiAnswer links = Query(root, "SELECT * FROM Win32_LogicalDiskToPartition");
  struct Row {
    const char* partition;
    const char* mount;
    const char* start;
  } expected[] = {
      {"Disk #0, Partition #2", "/", "4296015872"},
      {"Disk #0, Partition #1", "/boot/efi", "1048576"},
      {"Disk #1, Partition #1", "/mnt/old", "32256"},
      {"Disk #1, Partition #2", "/data", "104857632256"},
  };
  // tmpfs lies on no partition and has no link.
  ASSERT_EQ(links.instance_count, 4);
  // StartingAddress repeats the StartingOffset of the partition the mount lies on. The rows follow
  // the volume order, not the partition order.
  for (int row = 1; row <= 4; ++row) {
    const Row& e = expected[row - 1];
    EXPECT_EQ(WmiValue(links.table, "Antecedent", row), std::string("\\\\desktop\\root\\cimv2:Win32_DiskPartition.DeviceID=\"") + e.partition + "\"");
    EXPECT_EQ(WmiValue(links.table, "Dependent", row), std::string("\\\\desktop\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"") + e.mount + "\"");
    EXPECT_EQ(WmiValue(links.table, "StartingAddress", row), e.start);
  }
}

TEST(WmiLinks, LvmRootResolvesToThePartitionBelowIt) {
  const std::string root = Fixture("sys-nvme-lvm");
  const WmiAnswer disks = Query(root, "SELECT * FROM Win32_DiskDrive");
  // Win32_DiskDrive lists only the NVMe disk; the logical volume is not counted as a disk.
  ASSERT_EQ(disks.instance_count, 1);  // the logical volume is no disk of its own
  EXPECT_EQ(WmiValue(disks.table, "Model", 1), "Samsung SSD 970 EVO Plus 1TB");
  EXPECT_EQ(WmiValue(disks.table, "FirmwareRevision", 1), "2B2QEXM7");
  EXPECT_EQ(WmiValue(disks.table, "SerialNumber", 1), "S4EWNX0R123456");
  EXPECT_EQ(WmiValue(disks.table, "DeviceID", 1), "/dev/nvme0n1");

  // The LIKE pattern ends in DeviceID="/" so only the root mount's link matches, not a mount point
  // that merely contains a slash.
  const WmiAnswer links = Query(root, "SELECT * FROM Win32_LogicalDiskToPartition WHERE Dependent LIKE '%DeviceID=\"/\"'");
  ASSERT_EQ(links.instance_count, 1);
  EXPECT_NE(WmiValue(links.table, "Antecedent", 1).find("\"Disk #0, Partition #2\""), std::string::npos);
  // The root logical volume is traced down to the partition under it. 1074790400 = 1025 × 1048576,
  // so that partition starts at 1 GiB + 1 MiB.
  EXPECT_EQ(WmiValue(links.table, "StartingAddress", 1), "1074790400");

  const WmiAnswer volumes = Query(root, kVolumesStatement);
  // Two volumes pass the filter, and the root volume answers with its device-mapper path.
  ASSERT_EQ(volumes.instance_count, 2);  // the partition under LVM is no volume
  EXPECT_EQ(WmiValue(volumes.table, "DeviceID", 1), "/dev/mapper/vg-root");
}

TEST(WmiWholeDisk, FilesystemOnTheWholeDiskIsPartitionZero) {
  const std::string root = Fixture("sys-vm-nodmi");
  const WmiAnswer disks = Query(root, "SELECT * FROM Win32_DiskDrive WHERE (Partitions > 0)");
  ASSERT_EQ(disks.instance_count, 1);
  // With ext4 on the whole disk and no partition table, the disk still reports one partition, so
  // the Partitions > 0 filter keeps it.
  EXPECT_EQ(WmiValue(disks.table, "Partitions", 1), "1");
  EXPECT_EQ(WmiValue(disks.table, "Model", 1), "");  // virtio disks report no model
  const WmiAnswer partitions = Query(root, "SELECT * FROM Win32_DiskPartition");
  ASSERT_EQ(partitions.instance_count, 1);
  // The whole disk becomes partition #0, starting at offset 0, with the full disk size of
  // 274877906944 bytes (256 GiB).
  EXPECT_EQ(WmiValue(partitions.table, "DeviceID", 1), "Disk #0, Partition #0");
  EXPECT_EQ(WmiValue(partitions.table, "StartingOffset", 1), "0");
  EXPECT_EQ(WmiValue(partitions.table, "Size", 1), "274877906944");
  const WmiAnswer links = Query(root, "SELECT * FROM Win32_LogicalDiskToPartition");
  ASSERT_EQ(links.instance_count, 1);
  // The mount's link carries the same zero offset.
  EXPECT_EQ(WmiValue(links.table, "StartingAddress", 1), "0");
}

TEST(WmiSystemClasses, BoardBiosProcessorAndOperatingSystem) {
  const std::string root = Fixture("sys-desktop");
  const WmiAnswer board = Query(root, "SELECT * FROM Win32_BaseBoard");
  // The board, BIOS and processor values come from the DMI data recorded in the tree.
  EXPECT_EQ(WmiValue(board.table, "Product", 1), "PRIME Z390-A");
  EXPECT_EQ(WmiValue(board.table, "SerialNumber", 1), "NULL");  // root-only on a real machine
  const WmiAnswer bios = Query(root, "SELECT * FROM Win32_BIOS");
  EXPECT_EQ(WmiValue(bios.table, "SMBIOSBIOSVersion", 1), "2417");
  // The firmware date is turned into CIM datetime form, with zero time and a +000 offset.
  EXPECT_EQ(WmiValue(bios.table, "ReleaseDate", 1), "20190814000000.000000+000");
  const WmiAnswer cpu = Query(root, "SELECT * FROM Win32_Processor");
  // One CPU package gives one Win32_Processor instance.
  ASSERT_EQ(cpu.instance_count, 1);
  EXPECT_EQ(WmiValue(cpu.table, "SocketDesignation", 1), "LGA1151");
  EXPECT_EQ(WmiValue(cpu.table, "NumberOfCores", 1), "8");
  EXPECT_EQ(WmiValue(cpu.table, "NumberOfLogicalProcessors", 1), "8");
  EXPECT_EQ(WmiValue(cpu.table, "Name", 1), "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz");
  const WmiAnswer os = Query(root, "SELECT * FROM Win32_OperatingSystem");
  EXPECT_EQ(WmiValue(os.table, "Caption", 1), "Debian GNU/Linux 12 (bookworm)");
  // BuildNumber carries the kernel release string.
  EXPECT_EQ(WmiValue(os.table, "BuildNumber", 1), "6.1.0-18-amd64");

  // Two packages give two instances, each with its own counts. The second package has no socket
  // name and reads "NULL".
  const WmiAnswer packages = Query(Fixture("sys-many-disks"), "SELECT * FROM Win32_Processor");
  ASSERT_EQ(packages.instance_count, 2);
  EXPECT_EQ(WmiValue(packages.table, "NumberOfCores", 2), "2");
  EXPECT_EQ(WmiValue(packages.table, "NumberOfLogicalProcessors", 2), "2");
  EXPECT_EQ(WmiValue(packages.table, "SocketDesignation", 2), "NULL");
}

TEST(WmiSystemClasses, VmWithoutDmiHasNoBoardAndNoBios) {
  const std::string root = Fixture("sys-vm-nodmi");
  for (const char* statement : {"SELECT * FROM Win32_BaseBoard", "SELECT * FROM Win32_BIOS"}) {
    const WmiAnswer answer = Query(root, statement);
    // Without DMI there are no instances, and property_count is 0 rather than the -1 of a failed
    // query.
    EXPECT_EQ(answer.instance_count, 0) << statement;
    EXPECT_EQ(answer.property_count, 0) << statement;
  }
  // The processor class still answers without DMI, with a "NULL" socket name.
  EXPECT_EQ(WmiValue(Query(root, "SELECT * FROM Win32_Processor").table, "SocketDesignation", 1), "NULL");
}

TEST(WmiManyDisks, DiskTwelveIsNumberedTwelve) {
  const std::string root = Fixture("sys-many-disks");
  const WmiAnswer disks = Query(root, "SELECT * FROM Win32_DiskDrive WHERE Index = 12");
  ASSERT_EQ(disks.instance_count, 1);
  // Disks vda to vdm are thirteen names, so vdm is Index 12. The numbering keeps going past single
  // digits.
  EXPECT_EQ(WmiValue(disks.table, "DeviceID", 1), "/dev/vdm");
  const WmiAnswer links = Query(root, "SELECT * FROM Win32_LogicalDiskToPartition WHERE Dependent LIKE '%/mnt/disk12\"'");
  ASSERT_EQ(links.instance_count, 1);
  EXPECT_NE(WmiValue(links.table, "Antecedent", 1).find("\"Disk #12, Partition #1\""), std::string::npos);
  // The expected offset is computed in sectors: 13 × 2048 × 512 = 13631488 bytes.
  EXPECT_EQ(WmiValue(links.table, "StartingAddress", 1), std::to_string(13 * 2048 * 512));
}

TEST(StorageScan, DisksAreNumberedInKernelNameOrder) {
  // The test builds a bare /sys/block tree by hand. Each size file holds a sector count: 8 makes a
  // device with media, 0 makes an empty one.
  testing::TempDir root("zv-kernel-order");
  // Device nodes, in the order a directory listing might give them; sr0 and
  // zram0 are no drives, the empty loop device has no media.
  const std::pair<const char*, const char*> devices[] = {{"sdaa", "8"}, {"sr0", "8"}, {"sdb", "8"}, {"nvme0n10", "8"}, {"sda", "8"},
                                                         {"zram0", "8"}, {"nvme0n2", "8"}, {"sdz", "8"}, {"loop3", "0"}};
  for (const auto& [name, size] : devices) {
    const std::filesystem::path folder = std::filesystem::path(root.path()) / "sys/block" / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "size") << size << "\n";
  }
  std::vector<std::string> order;
  for (const StorageDisk& disk : ScanStorage(root.path()).disks) order.push_back(disk.kernel_name);
  // The order is not the listing order. nvme sorts before sd, numeric suffixes compare as numbers
  // (n2 before n10), and a shorter sd name comes first (sdz before sdaa). sr0, zram0 and the empty
  // loop3 are left out.
  EXPECT_EQ(order, (std::vector<std::string>{"nvme0n2", "nvme0n10", "sda", "sdb", "sdz", "sdaa"}));
}

// Collects one property from every instance of a class in row order, rows 1 to instance_count. An
// empty class gives an empty vector.
std::vector<std::string> Column(const WmiProviders& providers, const std::string& class_name, const std::string& property) {
  const WmiAnswer answer = WmiQuery(providers, "", "SELECT * FROM " + class_name);
  std::vector<std::string> values;
  for (int row = 1; row <= answer.instance_count; ++row) values.push_back(WmiValue(answer.table, property, row));
  return values;
}

// A loop device set up in the middle of an inventory pass (a snap being
// mounted, a scratch image) sorts before sda and moves every disk number up.
TEST(WmiStorageSnapshot, AllClassesOfAPassAnswerFromOneScanWhileADeviceAppears) {
  namespace fs = std::filesystem;
  // The fixture is copied so the test can add a device without touching the recorded tree.
  // Symlinks are copied as links so the sysfs layout stays the same.
  testing::TempDir root("zv-wmi-snapshot");
  fs::copy(Fixture("sys-desktop"), root.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // pass holds one inventory scanned now. live has none and rescans the tree on each query, so
  // only live sees later changes.
  const WmiProviders pass = LinuxWmiProviders(root.path(), std::make_shared<const StorageInventory>(ScanStorage(root.path())));
  const WmiProviders live = LinuxWmiProviders(root.path());
  const std::vector<std::string> keys = Column(pass, "Win32_DiskPartition", "DeviceID");
  ASSERT_FALSE(keys.empty());
  // Before any change, both providers must agree, so any later difference comes from the new
  // device alone.
  ASSERT_EQ(keys, Column(live, "Win32_DiskPartition", "DeviceID"));

  const fs::path loop = fs::path(root.path()) / "sys/block/loop0";
  fs::create_directories(loop / "loop");
  // A loop device node with a dev number and a size file of 2097152 sectors (1 GiB at 512 bytes).
  // The loop folder marks it as a loop device.
  std::ofstream(loop / "dev") << "7:0\n";
  std::ofstream(loop / "size") << "2097152\n";
  // This guards the test itself. If the new device did not renumber the disks, the checks on pass
  // below would prove nothing.
  ASSERT_NE(Column(live, "Win32_DiskPartition", "DeviceID"), keys) << "the new device should have moved the disk numbers";

  // The snapshot keeps the old partition keys, the old four disks and links that point only at
  // those keys. So every class in one pass stays consistent with the others.
  EXPECT_EQ(Column(pass, "Win32_DiskPartition", "DeviceID"), keys);
  EXPECT_EQ(Column(pass, "Win32_DiskDrive", "DeviceID"), (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdc", "/dev/sdd"}));
  const std::vector<std::string> links = Column(pass, "Win32_LogicalDiskToPartition", "Antecedent");
  ASSERT_FALSE(links.empty());
  for (const std::string& link : links)
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return link.find("\"" + key + "\"") != std::string::npos; }))
        << link << " names no partition of the pass";
}

// A swap file marks the volume the mount table shows it on: of two mounts
// over one point the later, and the longest mount point above it.
TEST(WmiVolume, PageFileIsOnTheLaterOfTwoMountsOverOnePoint) {
  // The inventory is built by hand, so only these four volumes exist. The sys-desktop root passed
  // below still answers everything outside storage.
  StorageInventory inventory;
  const auto mounted = [&inventory](const std::string& device, const std::string& mount_point) {
    StorageVolume v;
    v.device_path = device;
    v.mount = MountEntry{};
    v.mount->mount_point = mount_point;
    v.mount->source = device;
    // With disk set, the volume is treated as a block device.
    v.disk = 0;  // a block device: DeviceID is the device path
    inventory.volumes.push_back(v);
  };
  mounted("/dev/sda2", "/");
  mounted("/dev/sdb1", "/srv");
  mounted("/dev/sdc1", "/srv");
  mounted("/dev/sdd1", "/srv/deep");
  // /srv/swapfile lies under two mounts on /srv, and only the later one, sdc1, is marked.
  // /srv/deep/swap lies under both /srv and /srv/deep, and the longer mount point, sdd1, wins.
  inventory.swap_files = {"/srv/swapfile", "/srv/deep/swap"};
  const WmiProviders providers = LinuxWmiProviders(Fixture("sys-desktop"), std::make_shared<const StorageInventory>(inventory));
  const WmiAnswer answer = WmiQuery(providers, "", "SELECT DeviceID, PageFilePresent FROM Win32_Volume");
  ASSERT_EQ(answer.instance_count, 4);
  std::map<std::string, std::string> page_file;
  for (int row = 1; row <= 4; ++row) page_file[WmiValue(answer.table, "DeviceID", row)] = WmiValue(answer.table, "PageFilePresent", row);
  EXPECT_EQ(page_file, (std::map<std::string, std::string>{
                           {"/dev/sda2", "False"}, {"/dev/sdb1", "False"}, {"/dev/sdc1", "True"}, {"/dev/sdd1", "True"}}));
}

TEST(UdevDatabase, PropertiesAreTheELinesAndTheLastOneWins) {
  const auto properties = ParseUdevProperties(
      "S:disk/by-label/data\nW:12\nE:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=a=b\nE:ID_FS_UUID=\nE:NO_VALUE\n"
      "E:=nameless\nX:ID_FS_TYPE=vfat\nE:ID_FS_TYPE=xfs");
  // Only E: lines count, split at the first '=', so "a=b" stays whole in the value. An empty value
  // is kept, a line with no '=' is dropped and an empty name is kept. S:, W: and X: lines are
  // skipped. The repeated ID_FS_TYPE ends as xfs, the last E: line.
  EXPECT_EQ(properties, (std::map<std::string, std::string>{{"ID_FS_TYPE", "xfs"}, {"ID_FS_LABEL", "a=b"}, {"ID_FS_UUID", ""}, {"", "nameless"}}));
  EXPECT_TRUE(ParseUdevProperties("").empty());
  // A bare "E:" has no '=' and gives no entry.
  EXPECT_TRUE(ParseUdevProperties("E:").empty());
}

TEST(WmiMissingSources, EmptyRootAnswersEveryClassWithoutFailing) {
  testing::TempDir empty("zv-wmi-empty");
  const WmiProviders providers = LinuxWmiProviders(empty.path());
  for (const char* class_name : {"Win32_DiskDrive", "Win32_DiskPartition", "Win32_Volume", "Win32_LogicalDisk", "Win32_DiskDriveToDiskPartition",
                                 "Win32_LogicalDiskToPartition", "Win32_OperatingSystem", "Win32_BaseBoard", "Win32_BIOS", "Win32_Processor",
                                 "Win32_BootConfiguration"}) {
    // Every class answers without error on an empty root. property_count >= 0 rules out the -1
    // that marks a failed query.
    const WmiAnswer answer = WmiQuery(providers, "", std::string("SELECT * FROM ") + class_name);
    EXPECT_EQ(answer.error, "") << class_name;
    EXPECT_GE(answer.property_count, 0) << class_name;
  }
  const WmiAnswer os = WmiQuery(providers, "", "SELECT * FROM Win32_OperatingSystem");
  // The OS name falls back to "Linux", and the build number reads "NULL".
  EXPECT_EQ(WmiValue(os.table, "Caption", 1), "Linux");
  EXPECT_EQ(WmiValue(os.table, "BuildNumber", 1), "NULL");
}

// A virtio disk takes no ATA commands: the SMART class knows it has none.
TEST(WmiNamespaces, StorageNamespaceHasNoSmartDataOfAVirtioDisk) {
  const WmiProviders providers = LinuxWmiProviders(Fixture("sys-vm-nodmi"));
  // The namespace name matches regardless of case: "ROOT\\cimv2" here, "root\\cimv2" elsewhere.
  EXPECT_EQ(WmiQuery(providers, "ROOT\\cimv2", "SELECT * FROM Win32_DiskDrive").instance_count, 1);
  const WmiAnswer storage = WmiQuery(providers, kWmiStorageNamespace, "SELECT * FROM MSStorageDriver_ATAPISmartData");
  EXPECT_EQ(storage.error, "");
  // The SMART class exists, since there is no error, but a virtio disk gives it no instances.
  EXPECT_EQ(storage.property_count, 0);
  // An unknown class inside a known namespace and an unknown namespace give different error texts.
  EXPECT_NE(WmiQuery(providers, kWmiStorageNamespace, "SELECT * FROM MSStorage_Other").error.find("Invalid class"), std::string::npos);
  EXPECT_NE(WmiQuery(providers, "root\\none", "SELECT * FROM Win32_DiskDrive").error.find("Invalid namespace"), std::string::npos);
}

}  // namespace
}  // namespace zv
