// SPDX-License-Identifier: GPL-3.0-or-later
// The inventory pass and the drive description on recorded sysfs trees (see
// tests/platform/wmi_providers_test.cpp for what each fixture holds), into a
// real database made by the start-up statements.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <utility>
#include <vector>

#include "platform/wmi_providers.h"
#include "store/database.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"

namespace zv {
namespace {

// ZV_FIXTURES_DIR comes from the build and holds the recorded sysfs trees.
std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

// RecordingHost keeps no per-cell text colour, so the last "color" call aimed at the label wins; 0
// when it was never coloured.
uint32_t LastColor(const testing::RecordingHost& host, const std::string& label) {
  uint32_t color = 0;
  for (const auto& call : host.calls)
    if (call.kind == "color" && call.target == label) color = call.color;
  return color;
}

// Expected cluster texts are built from a live statvfs, so they hold on whatever filesystem the
// path sits on; "" when statvfs fails.
std::string BlockSizeOf(const std::string& path) {
  struct statvfs info {};
  return statvfs(path.c_str(), &info) == 0 ? std::to_string(info.f_bsize) : "";
}

class Inventory : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir_ exists before db_ uses its path, and db_
  // closes before dir_ removes the folder. EXPECT rather than ASSERT, because ASSERT cannot be
  // used in a constructor.
  Inventory() : db_(dir_.File("database.sqlite3")) { EXPECT_TRUE(db_.CreateDataFiles(host_)); }

  SQLite::Database& sql() { return db_.Sql(); }
  // The table text is pasted into the SQL, so a caller may append a WHERE clause, as the /dev/sdc1
  // check does.
  int64_t Count(const std::string& table) { return sql().execAndGet("SELECT COUNT(*) FROM " + table).getInt64(); }

  testing::TempDir dir_{"zv-inventory"};
  testing::RecordingHost host_;
  store::Database db_;
  RunSettings settings_;
};

TEST_F(Inventory, DesktopTablesAndSystemTexts) {
  CollectWMIInfo(sql(), settings_, host_, Fixture("sys-desktop"));
  // No message box means none of the queries of the pass failed.
  EXPECT_TRUE(host_.Messages().empty());

  // The blank disk has no partition and stays out.
  EXPECT_EQ(Count("_Drives"), 3);
  // Rows come back in UID order, which is the order the pass inserted them.
  SQLite::Statement drives(sql(), "SELECT Model, Firmware, \"Name\", Partitions, \"Index\", SCSIPort, SCSIBus, SCSITargetID, \"Driver\", OROM, "
                                  "\"Size\", DriveSizeInt FROM _Drives ORDER BY UID");
  // size_gb is the byte count / 10^9, truncated: 500107862016 gives 500 and 15376318464 gives 15.
  struct Drive {
    const char* model;
    const char* name;
    int partitions, index, port;
    const char* driver;
    int64_t size_gb, bytes;
  } expected[] = {
      {"Samsung SSD 860", "/dev/sda", 2, 0, 0, "ahci", 500, 500107862016},
      {"WDC WD10EZEX-08W", "/dev/sdb", 2, 1, 1, "ahci", 1000, 1000204886016},
      {"SanDisk Cruzer Blade", "/dev/sdc", 1, 2, 6, "usb-storage", 15, 15376318464},
  };
  for (const Drive& e : expected) {
    ASSERT_TRUE(drives.executeStep());
    SCOPED_TRACE(e.name);
    EXPECT_EQ(drives.getColumn(0).getString(), e.model);
    EXPECT_EQ(drives.getColumn(2).getString(), e.name);
    EXPECT_EQ(drives.getColumn(3).getInt(), e.partitions);
    EXPECT_EQ(drives.getColumn(4).getInt(), e.index);
    EXPECT_EQ(drives.getColumn(5).getInt(), e.port);
    EXPECT_EQ(drives.getColumn(6).getInt(), 0);
    EXPECT_EQ(drives.getColumn(7).getInt(), 0);
    EXPECT_EQ(drives.getColumn(8).getString(), e.driver);
    EXPECT_TRUE(drives.getColumn(9).isNull());
    EXPECT_EQ(drives.getColumn(10).getInt64(), e.size_gb);
    EXPECT_EQ(drives.getColumn(11).getInt64(), e.bytes);
  }

  // Two partitions on each of the two fixed disks plus one on the stick make 5; each partition
  // gets one link row.
  EXPECT_EQ(Count("_Partitions"), 5);
  EXPECT_EQ(Count("_DD2DP"), 5);
  EXPECT_EQ(Count("_LogicalDisk"), 5);
  // The stick's partition without a file system is no stored volume.
  EXPECT_EQ(Count("_Volumes"), 5);
  EXPECT_EQ(Count("_Volumes WHERE DeviceID = '/dev/sdc1'"), 0);
  EXPECT_EQ(sql().execAndGet("SELECT Compressed FROM _Volumes WHERE DriveLetter = '/data'").getInt(), 1);
  EXPECT_EQ(sql().execAndGet("SELECT BootVolume FROM _Volumes WHERE DriveLetter = '/'").getInt(), 1);
  EXPECT_EQ(sql().execAndGet("SELECT \"BlockSize\" FROM _Volumes WHERE DriveLetter = '/dev/shm'").getInt(), 0);  // no statvfs answer: 0

  // Only four logical disks are linked to a partition; tmpfs at /dev/shm has none.
  SQLite::Statement links(sql(), "SELECT DeviceID, Disk, \"Partition\", StartingAddress FROM _LD2P ORDER BY UID");
  struct Link {
    const char* mount;
    int disk, partition;
    int64_t start;
  } expected_links[] = {{"/", 0, 2, 4296015872}, {"/boot/efi", 0, 1, 1048576}, {"/mnt/old", 1, 1, 32256}, {"/data", 1, 2, 104857632256}};
  for (const Link& e : expected_links) {
    ASSERT_TRUE(links.executeStep());
    EXPECT_EQ(links.getColumn(0).getString(), e.mount);
    EXPECT_EQ(links.getColumn(1).getInt(), e.disk);
    EXPECT_EQ(links.getColumn(2).getInt(), e.partition);
    EXPECT_EQ(links.getColumn(3).getInt64(), e.start);
  }
  // No fifth link row may follow.
  EXPECT_FALSE(links.executeStep());

  utsname uts{};
  ASSERT_EQ(uname(&uts), 0);
  // The architecture word comes from the running machine's uname, because the pass takes it from
  // there and not from the fixture.
  const std::string architecture = std::string(uts.machine).find("64") != std::string::npos ? "64-bit" : "32-bit";
  EXPECT_EQ(settings_.OsDescription, "Debian GNU/Linux 12 (bookworm) " + architecture + " Build (6.1.0-18-amd64)");
  // The pass also puts the OS text on the host's control.
  EXPECT_EQ(host_.Caption("AeroLabel6"), settings_.OsDescription);
  EXPECT_EQ(settings_.BoardProduct, "PRIME Z390-A");
  EXPECT_EQ(settings_.BiosVersion, "2417");
  EXPECT_EQ(settings_.CpuSocket, "LGA1151");
  EXPECT_EQ(settings_.CpuCores, "8/8");
}

// A report that stores nothing (the CLI's sysinfo) reads the same system
// texts as the inventory pass, on every recorded machine.
TEST_F(Inventory, SystemTextsAloneAreThoseOfThePass) {
  for (const char* fixture : {"sys-desktop", "sys-vm-nodmi", "sys-nvme-lvm", "sysinfo-arm"}) {
    SCOPED_TRACE(fixture);
    // Fresh settings for each fixture, so no text carries over from an earlier machine.
    RunSettings pass;
    CollectWMIInfo(sql(), pass, host_, Fixture(fixture));
    RunSettings alone;
    // The providers are built directly from the fixture, without a database, which is the CLI's
    // path.
    ReadSystemTexts(alone, host_, LinuxWmiProviders(Fixture(fixture)));
    EXPECT_EQ(alone.OsDescription, pass.OsDescription);
    EXPECT_EQ(alone.BoardProduct, pass.BoardProduct);
    EXPECT_EQ(alone.BiosVersion, pass.BiosVersion);
    EXPECT_EQ(alone.CpuSocket, pass.CpuSocket);
    EXPECT_EQ(alone.CpuCores, pass.CpuCores);
    for (const std::string* text : {&alone.OsDescription, &alone.BoardProduct, &alone.BiosVersion, &alone.CpuSocket, &alone.CpuCores})
      EXPECT_NE(*text, "N/A");
  }
}

TEST_F(Inventory, DesktopDescriptions) {
  const std::string root = Fixture("sys-desktop");
  CollectWMIInfo(sql(), settings_, host_, root);
  // The expected cluster size for recorded volumes is the block size of the filesystem holding the
  // fixture tree.
  const std::string cluster = BlockSizeOf(root);
  struct Case {
    const char* drive;
    const char* drive_fw;
    const char* alignment;
    uint32_t alignment_color;
    std::string filesystem;
    uint32_t filesystem_color;
    const char* driver;
    int index;
    const char* device;
  } cases[] = {
      {"/", "Samsung SSD 860 500GB/RVT04B6Q", "Alignment 4195328KB OK", kColorSilver, "ext4 - Cluster size " + cluster + "B", kColorSilver, "ahci", 0,
       "/dev/sda"},
      {"/boot/efi", "Samsung SSD 860 500GB/RVT04B6Q", "Alignment 1024KB OK", kColorSilver, "vfat - Cluster size " + cluster + "B", kColorSilver,
       "ahci", 0, "/dev/sda"},
      {"/mnt/old", "WDC WD10EZEX-08W 1000GB/01.01A01", "Alignment 31.5KB NOT OK", kColorOrange, "ntfs3 - Cluster size " + cluster + "B",
       kColorSilver, "ahci", 1, "/dev/sdb"},
      {"/data", "WDC WD10EZEX-08W 1000GB/01.01A01", "Alignment 102400031.5KB NOT OK", kColorOrange,
       "Compressed btrfs - Cluster size " + cluster + "B", kColorOrange, "ahci", 1, "/dev/sdb"},
      // tmpfs has no link row, only its volume row (no statvfs answer in a recorded tree: 0).
      {"/dev/shm", "", "Alignment 0KB OK", kColorSilver, "tmpfs - Cluster size 0B", kColorSilver, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    // host_ keeps only the latest caption per control, so the empty expectations for /dev/shm hold
    // only if SjekkDisk sets every caption on each call rather than leaving earlier values.
    SjekkDisk(sql(), c.drive, settings_, host_);
    EXPECT_EQ(host_.Caption("Label11"), c.drive_fw);
    EXPECT_EQ(host_.Caption("AdvSmoothLabel1"), c.drive_fw);
    EXPECT_EQ(host_.Caption("Label27"), c.alignment);
    EXPECT_EQ(LastColor(host_, "Label27"), c.alignment_color);
    EXPECT_EQ(host_.Caption("Label28"), c.filesystem);
    EXPECT_EQ(LastColor(host_, "Label28"), c.filesystem_color);
    EXPECT_EQ(host_.Caption("Label37"), c.driver);
    EXPECT_EQ(settings_.StorageDriver, c.driver);
    EXPECT_EQ(settings_.DriveIndex, c.index);
    EXPECT_EQ(host_.Caption("SpinEdit3"), std::to_string(c.index));
    EXPECT_EQ(settings_.PhysicalDriveName, c.device);
    EXPECT_EQ(host_.Caption("Label43"), c.device);
    EXPECT_EQ(settings_.DriveOrom, "");
  }
  // Described again after the loop, so the settings checked next belong to /data and not to the
  // last case.
  SjekkDisk(sql(), "/data", settings_, host_);
  EXPECT_TRUE(settings_.VolumeCompressed);
  EXPECT_EQ(settings_.DriveModel, "WDC WD10EZEX-08W");
  EXPECT_EQ(settings_.DriveSizeText, "1000GB");
  EXPECT_EQ(settings_.DriveFirmware, "01.01A01");
  // The exact byte count, also shown as text on Label44, unlike DriveSizeText, which is in whole
  // GB.
  EXPECT_EQ(settings_.PhysicalDriveSize, 1000204886016);
  EXPECT_EQ(host_.Caption("Label44"), "1000204886016");

  // Describing a volume without a disk clears the compression flag, model and size left by /data.
  SjekkDisk(sql(), "/dev/shm", settings_, host_);
  EXPECT_FALSE(settings_.VolumeCompressed);
  EXPECT_EQ(settings_.DriveModel, "");
  EXPECT_EQ(settings_.PhysicalDriveSize, 0);
}

TEST_F(Inventory, OtherMachines) {
  struct Case {
    const char* fixture;
    const char* drive;
    const char* alignment;
    const char* driver;
    int index;
    const char* device;
    const char* size_text;
  } cases[] = {
      {"sys-nvme-lvm", "/", "Alignment 1049600KB OK", "nvme", 0, "/dev/nvme0n1", "1000GB"},
      {"sys-nvme-lvm", "/boot", "Alignment 1024KB OK", "nvme", 0, "/dev/nvme0n1", "1000GB"},
      {"sys-vm-nodmi", "/", "Alignment 0KB OK", "virtio_blk", 0, "/dev/vda", "274GB"},
      // Disk 12 is described as disk 12, not as disk 1.
      {"sys-many-disks", "/mnt/disk12", "Alignment 13312KB OK", "virtio_blk", 12, "/dev/vdm", "13GB"},
      {"sys-many-disks", "/mnt/disk1", "Alignment 2048KB OK", "virtio_blk", 1, "/dev/vdb", "2GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.drive);
    // Each case reruns the pass on its own fixture, replacing the previous machine's inventory
    // before the lookup.
    CollectWMIInfo(sql(), settings_, host_, Fixture(c.fixture));
    SjekkDisk(sql(), c.drive, settings_, host_);
    // 1049600KB is 1025 MiB and 13312KB is 13 MiB; both are whole multiples of 512 KiB, hence OK.
    EXPECT_EQ(host_.Caption("Label27"), c.alignment);
    EXPECT_EQ(settings_.StorageDriver, c.driver);
    EXPECT_EQ(settings_.DriveIndex, c.index);
    EXPECT_EQ(settings_.PhysicalDriveName, c.device);
    EXPECT_EQ(settings_.DriveSizeText, c.size_text);
  }
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(Inventory, VmWithoutDmiHasEmptyBoardAndBios) {
  CollectWMIInfo(sql(), settings_, host_, Fixture("sys-vm-nodmi"));
  EXPECT_EQ(settings_.BoardProduct, "");
  EXPECT_EQ(settings_.BiosVersion, "");
  EXPECT_EQ(settings_.CpuSocket, "");
  // CPU cores are still read even though the DMI-based board, BIOS and socket are empty.
  EXPECT_EQ(settings_.CpuCores, "2/2");
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(Inventory, LinkWithoutVolumeOrDiskDescribesWhatIsKnown) {
  store::InventoryRows rows;
  // One hand-made link row with no volume or drive behind it; the apostrophe in the mount path
  // checks that the path is quoted in the lookup.
  rows.logical_disk_links = {{"\\\\h\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #5, Partition #1\"",
                              "\\\\h\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"/mnt/o'brien\"", 65536, "/mnt/o'brien", 5, 1}};
  store::ReplaceInventory(sql(), rows);
  SjekkDisk(sql(), "/mnt/o'brien", settings_, host_);
  // Without a volume row, the file system reads "Filesystem <na>" and the cluster size stays
  // empty; 65536 is 64 KiB, not a multiple of 512 KiB.
  EXPECT_EQ(host_.Caption("Label28"), "Filesystem <na> - Cluster size B");
  EXPECT_EQ(host_.Caption("Label27"), "Alignment 64KB NOT OK");
  EXPECT_EQ(host_.Caption("Label11"), "");
  EXPECT_EQ(settings_.DriveSizeText, "") << "a size without a figure";
}

// Providers that answer only what a test gives them, to reach the failure rules.
TEST_F(Inventory, FailedQueriesShowTheirMessagesAndLeaveTablesEmpty) {
  // A full pass comes first, so the later failure can be shown to leave the earlier volume rows in
  // place.
  CollectWMIInfo(sql(), settings_, host_, Fixture("sys-desktop"));
  ASSERT_EQ(Count("_Volumes"), 5);
  // Calls are cleared so Messages holds only what the failing pass shows.
  host_.calls.clear();

  WmiProviders wmi;
  wmi.AddNamespace(WmiProviders::kDefaultNamespace);
  using V = WmiVariant;
  // Only a disk drive and an operating system class are registered, so every other class the pass
  // asks for is unknown; PNPDeviceID and SCSIPort are given as empty variants.
  wmi.Register(WmiProviders::kDefaultNamespace, "Win32_DiskDrive",
               {{"FirmwareRevision", "Index", "Model", "Name", "Partitions", "PNPDeviceID", "SCSIBus", "SCSIPort", "SCSITargetID", "Size"},
                {"Name"},
                [] {
                  return std::vector<WmiInstance>{{{"FirmwareRevision", V::String("1.0")}, {"Index", V::Unsigned(0)}, {"Model", V::String("Disk")},
                                                   {"Name", V::String("/dev/sdz")}, {"Partitions", V::Unsigned(1)}, {"PNPDeviceID", V()},
                                                   {"SCSIBus", V::Unsigned(0)}, {"SCSIPort", V()}, {"SCSITargetID", V::Unsigned(0)},
                                                   {"Size", V::Unsigned(500107862016)}}};
                }});
  // A class without OSArchitecture reads the row number in its place.
  wmi.Register(WmiProviders::kDefaultNamespace, "Win32_OperatingSystem",
               {{"BuildNumber", "Caption"}, {"Caption"}, [] {
                  return std::vector<WmiInstance>{{{"BuildNumber", V::String("7601")}, {"Caption", V::String("Old OS")}}};
                }});
  // An empty StorageInventory provides no extra storage details for the pass.
  CollectWMIInfo(sql(), settings_, host_, wmi, StorageInventory{});

  // The two partition and logical-disk queries name their class before the text; the others carry
  // an "err" prefix instead.
  EXPECT_EQ(host_.Messages(), (std::vector<std::string>{
                                  "Win32_DiskPartition Invalid class \"Win32_DiskPartition\"",
                                  "Win32_LogicalDisk Invalid class \"Win32_LogicalDisk\"",
                                  "errInvalid class \"Win32_DiskDriveToDiskPartition\"",
                                  "errInvalid class \"Win32_LogicalDiskToPartition\"",
                                  "errInvalid class \"Win32_BaseBoard\"",
                                  "errInvalid class \"Win32_BIOS\"",
                                  "errInvalid class \"Win32_Processor\"",
                              }));
  EXPECT_EQ(Count("_Partitions"), 0);
  EXPECT_EQ(Count("_LogicalDisk"), 0);
  EXPECT_EQ(Count("_DD2DP"), 0);
  EXPECT_EQ(Count("_LD2P"), 0);
  EXPECT_EQ(Count("_Volumes"), 5);  // a failed volume query leaves the table as it was

  SQLite::Statement drive(sql(), "SELECT SCSIPort, SCSIBus, SCSITargetID, \"Driver\", OROM, \"Size\", DriveSizeInt FROM _Drives");
  ASSERT_TRUE(drive.executeStep());
  // SCSIPort, SCSIBus, SCSITargetID, Driver and OROM are all stored as NULL.
  for (int column = 0; column < 5; ++column) EXPECT_TRUE(drive.getColumn(column).isNull()) << column;
  // 500107862016 bytes / 10^9 truncated gives 500.
  EXPECT_EQ(drive.getColumn(5).getInt64(), 500);
  EXPECT_EQ(drive.getColumn(6).getInt64(), 500107862016);

  EXPECT_EQ(settings_.OsDescription, "Old OS 1 Build (7601)");
  EXPECT_EQ(settings_.BoardProduct, "");
  // With the processor query failed, both core counts are empty around the slash.
  EXPECT_EQ(settings_.CpuCores, "/");
}

using Counts = std::pair<int64_t, int64_t>;  // rows of _Drives and _Volumes

// Takes any connection, so the same counts can be read from the reader and from the writer.
Counts DrivesAndVolumes(SQLite::Database& db) {
  return {db.execAndGet("SELECT COUNT(*) FROM _Drives").getInt64(), db.execAndGet("SELECT COUNT(*) FROM _Volumes").getInt64()};
}

// The window and the command line beside it: two connections to one WAL
// database file. The reader finds the previous inventory at every row the
// pass writes and the new one once the pass is done, never an empty one; a
// start that takes no inventory leaves it as it is.
TEST_F(Inventory, ReaderBesideThePassSeesTheOldOrTheNewInventoryNeverNone) {
  ASSERT_TRUE(CollectWMIInfo(sql(), settings_, host_, Fixture("sys-desktop")));
  // A second, read-only connection to the same file stands for the other process.
  SQLite::Database reader(dir_.File("database.sqlite3"), SQLite::OPEN_READONLY);
  // In WAL mode a reader keeps seeing the last committed state while the writer's changes are
  // still uncommitted.
  ASSERT_EQ(reader.execAndGet("PRAGMA journal_mode").getString(), "wal");
  const Counts before = DrivesAndVolumes(reader);
  ASSERT_EQ(before, Counts(3, 5));

  {
    testing::RecordingHost other_host;
    // A second start-up on the same file must leave the stored inventory unchanged; the block
    // closes that connection before the watch begins.
    store::Database other_start(dir_.File("database.sqlite3"));
    ASSERT_TRUE(other_start.CreateDataFiles(other_host));
  }
  EXPECT_EQ(DrivesAndVolumes(reader), before);

  struct Watch {
    SQLite::Database* reader;
    std::vector<Counts> at_each_row;
  } watch{&reader, {}};
  // The hook fires for each row the writer inserts, updates or deletes, and at each of them the
  // reader's counts are recorded; equal counts every time show nothing the pass writes is visible
  // before it ends.
  sqlite3_update_hook(
      sql().getHandle(),
      [](void* context, int, const char*, const char*, sqlite3_int64) {
        auto* w = static_cast<Watch*>(context);
        w->at_each_row.push_back(DrivesAndVolumes(*w->reader));
      },
      &watch);
  const bool stored = CollectWMIInfo(sql(), settings_, host_, Fixture("sys-many-disks"));
  // The hook is cleared before anything else writes through sql(), since it points at the local
  // watch.
  sqlite3_update_hook(sql().getHandle(), nullptr, nullptr);
  ASSERT_TRUE(stored);

  // More than 13 rows proves the watch saw a real rewrite, not a pass that wrote almost nothing.
  ASSERT_GT(watch.at_each_row.size(), 13u);
  for (const Counts& seen : watch.at_each_row) EXPECT_EQ(seen, before);
  const Counts after = DrivesAndVolumes(reader);
  EXPECT_EQ(after, DrivesAndVolumes(sql()));
  // After the pass, the reader sees the new counts, the same ones the writer sees.
  EXPECT_NE(after, before);
  // The rebuilt tables number their rows from 1 again.
  EXPECT_EQ(sql().execAndGet("SELECT MIN(UID) FROM _Drives").getInt64(), 1);
  EXPECT_EQ(sql().execAndGet("SELECT MIN(UID) FROM _Volumes").getInt64(), 1);
  EXPECT_TRUE(host_.Errors().empty());
}

// A database error reaches the user through the host, never as an exception,
// and a pass that could not be stored leaves the previous inventory whole.
TEST_F(Inventory, DatabaseErrorsAreShownAndKeepThePreviousInventory) {
  ASSERT_TRUE(CollectWMIInfo(sql(), settings_, host_, Fixture("sys-desktop")));
  // The last table the pass writes can't be written.
  sql().exec("DROP TABLE _LD2P; CREATE VIEW _LD2P AS SELECT 1 AS DeviceID");
  host_.calls.clear();
  EXPECT_FALSE(CollectWMIInfo(sql(), settings_, host_, Fixture("sys-many-disks")));
  ASSERT_EQ(host_.Errors().size(), 1u);
  EXPECT_NE(host_.Errors()[0].find("_LD2P"), std::string::npos) << host_.Errors()[0];
  // The drive and volume counts are still those of the desktop fixture, so nothing of the failed
  // pass was kept.
  EXPECT_EQ(DrivesAndVolumes(sql()), Counts(3, 5));

  host_.calls.clear();
  // With _LD2P still a view, SjekkDisk shows one error and leaves the drive caption and device
  // name empty instead of throwing.
  SjekkDisk(sql(), "/", settings_, host_);
  EXPECT_EQ(host_.Errors().size(), 1u);
  EXPECT_EQ(host_.Caption("Label11"), "");
  EXPECT_EQ(settings_.PhysicalDriveName, "");
}

// A tmpfs has no disk and no partition below it, but statvfs and the mount
// table know its file system and block size.
TEST_F(Inventory, VolumeWithoutDiskShowsItsFilesystemAndBlockSize) {
  // 16 << 20 is a 16 MiB tmpfs, mounted by the test itself.
  testing::ScratchMount scratch = testing::ScratchMount::Tmpfs(16 << 20);
  if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
  // With no fixture root, the pass reads the running machine, where the scratch mount now exists.
  ASSERT_TRUE(CollectWMIInfo(sql(), settings_, host_));
  const DriveDescription d = SjekkDisk(sql(), scratch.path(), settings_, host_);
  EXPECT_EQ(d.filesystem, "tmpfs - Cluster size " + BlockSizeOf(scratch.path()) + "B");
  // The test expects a tmpfs block size of 4096 bytes.
  EXPECT_EQ(BlockSizeOf(scratch.path()), "4096");
  EXPECT_EQ(host_.Caption("Label28"), d.filesystem);
  EXPECT_EQ(d.drive_fw, "");
  EXPECT_EQ(settings_.PhysicalDriveName, "");
  EXPECT_TRUE(host_.Errors().empty());
}

}  // namespace
}  // namespace zv
