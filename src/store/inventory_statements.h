#pragma once
// The six inventory tables (_Drives, _Partitions, _Volumes, _LogicalDisk,
// _DD2DP, _LD2P) and the join that describes the drive under test. Each
// Replace* empties its table and refills it in one transaction, so a failed
// pass never leaves half a table; the UID columns fill themselves. Unset
// optionals are stored as NULL.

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

void ReplaceDrives(SQLite::Database& db, const std::vector<DriveRow>& rows);
void ReplacePartitions(SQLite::Database& db, const std::vector<PartitionRow>& rows);
void ReplaceVolumes(SQLite::Database& db, const std::vector<VolumeRow>& rows);
void ReplaceLogicalDisks(SQLite::Database& db, const std::vector<LogicalDiskRow>& rows);
void ReplaceDiskPartitionLinks(SQLite::Database& db, const std::vector<DiskPartitionLinkRow>& rows);
void ReplaceLogicalDiskLinks(SQLite::Database& db, const std::vector<LogicalDiskLinkRow>& rows);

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

// The first row of the join for `drive` (bound as a parameter); unset when
// the drive has no link row.
std::optional<DriveDescriptionRow> QueryDriveDescription(SQLite::Database& db, const std::string& drive);

}  // namespace zv::store
