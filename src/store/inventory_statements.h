// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six inventory tables (_Drives, _Partitions, _Volumes, _LogicalDisk,
// _DD2DP, _LD2P) and the join that describes the drive under test. The UID
// columns fill themselves; unset optionals are stored as NULL.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::store {

struct DriveRow {
  std::string Firmware, Model, Name;
  std::optional<int64_t> Partitions, Index;
  std::string PNPDeviceID;
  std::optional<int64_t> SCSIPort, SCSIBus, SCSITargetID;
  std::optional<std::string> Driver, OROM;
  std::optional<int64_t> Size;          // whole decimal gigabytes
  std::optional<int64_t> DriveSizeInt;  // bytes
};

struct PartitionRow {
  std::string DeviceID;
  std::optional<int64_t> DiskIndex;
  std::string Name;
  std::optional<int64_t> Index, PartitionSize, StartingOffset;
};

struct VolumeRow {
  int64_t BlockSize = 0;
  std::optional<bool> BootVolume;
  std::string FileSystem;
  std::optional<std::string> DriveLetter;  // the mount point
  std::optional<int64_t> DriveType;
  std::string Label, DeviceID, Name;
  bool PageFilePresent = false, SystemVolume = false, Compressed = false;
};

struct LogicalDiskRow {
  std::string DeviceID, Name, VolumeName, SystemName, CreationClassName;
};

struct DiskPartitionLinkRow {
  std::string Antecedent, Dependent;
};

struct LogicalDiskLinkRow {
  std::string Antecedent, Dependent;
  std::optional<int64_t> StartingAddress;
  std::string DeviceID;  // the mount point
  std::optional<int64_t> Disk, Partition;
};

// The rows of one inventory pass.
struct InventoryRows {
  std::vector<DriveRow> drives;
  std::vector<PartitionRow> partitions;
  // Unset when the volume query failed: _Volumes keeps the rows it has.
  std::optional<std::vector<VolumeRow>> volumes;
  std::vector<LogicalDiskRow> logical_disks;
  std::vector<DiskPartitionLinkRow> disk_partition_links;
  std::vector<LogicalDiskLinkRow> logical_disk_links;
};

// Empties the inventory tables and refills them in one transaction, so
// another connection (the command line beside the window) reads either the
// previous inventory or this one, never an empty or half-written one. The
// UIDs of _Drives and _Volumes start again from 1, as for freshly created
// tables. Engine errors propagate, and then nothing has changed.
void ReplaceInventory(SQLite::Database& db, const InventoryRows& rows);

// The drive letter's link row with its volume (by drive letter) and its
// physical disk (by the link's disk number). Columns without a match read as
// the join leaves them: FileSystem "Filesystem <na>", Label "<na>", the rest
// empty, 0 or false.
struct DriveDescriptionRow {
  std::string Antecedent, Dependent;
  int64_t StartingAddress = 0;
  int64_t Disk = 0, Partition = 0;
  std::string DeviceID;
  std::optional<int64_t> BlockSize;
  std::optional<bool> BootVolume;
  std::string FileSystem, DriveLetter, Label;
  bool PageFilePresent = false;
  std::optional<bool> SystemVolume;
  bool Compressed = false;
  std::string Firmware, Model, Name;
  int64_t Partitions = 0, Index = 0;
  std::string Driver;
  std::optional<int64_t> Size;
  std::string OROM;
  int64_t DriveSizeInt = 0;
};

// The first row of the join for `drive` (bound as a parameter). A drive
// without a link row but with a volume row (a volume with no disk below it)
// reads its FileSystem, BlockSize and Compressed from the volume and the
// rest as empty; unset when the drive has neither.
std::optional<DriveDescriptionRow> QueryDriveDescription(SQLite::Database& db, const std::string& drive);

}  // namespace zv::store
