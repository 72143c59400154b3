// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/inventory_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/column_values.h"

namespace zv::store {
namespace {

// DELETE then one bound INSERT per row; the caller holds the transaction.
template <typename Row, typename BindRow>
void Replace(SQLite::Database& db, const char* table, const char* insert, const std::vector<Row>& rows, BindRow bind_row) {
  // Empties the table first, so an empty `rows` leaves it empty. A failure midway throws inside
  // the caller's transaction, undoing the DELETE as well.
  db.exec(std::string("DELETE FROM ") + table);
  SQLite::Statement statement(db, insert);
  for (const Row& row : rows) {
    bind_row(statement, row);
    statement.exec();
    // Reset and clearBindings let the one prepared statement serve every row without carrying a
    // value over from the previous row.
    statement.reset();
    statement.clearBindings();
  }
}

// The AUTOINCREMENT counter of a table; present only once a row was added.
void RestartUids(SQLite::Database& db, const char* table) {
  // Deleting the counter's row makes the next AUTOINCREMENT UID start again from 1. When no
  // counter row exists, this deletes nothing.
  SQLite::Statement restart(db, "DELETE FROM sqlite_sequence WHERE name = ?");
  restart.bind(1, table);
  restart.exec();
}

// Maps NULL to an empty text, to 0, or to no value. FlagOf keeps an unknown flag apart from false.
std::string TextOf(const SQLite::Column& c) { return c.isNull() ? std::string() : c.getString(); }
int64_t NumberOf(const SQLite::Column& c) { return c.isNull() ? 0 : c.getInt64(); }
std::optional<bool> FlagOf(const SQLite::Column& c) { return c.isNull() ? std::nullopt : std::optional<bool>(c.getInt64() != 0); }

void WriteDrives(SQLite::Database& db, const std::vector<DriveRow>& rows) {
  Replace(db, "_Drives",
          "INSERT INTO _Drives (Firmware, Model, \"Name\", Partitions, \"Index\", PNPDeviceID, SCSIPort, SCSIBus, SCSITargetID, "
          "\"Driver\", OROM, \"Size\", DriveSizeInt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          rows, [](SQLite::Statement& s, const DriveRow& r) {
            // Each bind's index follows the order of the column list above. The commas only
            // sequence the calls.
            Bind(s, 1, r.Firmware), Bind(s, 2, r.Model), Bind(s, 3, r.Name), Bind(s, 4, r.Partitions), Bind(s, 5, r.Index);
            Bind(s, 6, r.PNPDeviceID), Bind(s, 7, r.SCSIPort), Bind(s, 8, r.SCSIBus), Bind(s, 9, r.SCSITargetID);
            Bind(s, 10, r.Driver), Bind(s, 11, r.OROM), Bind(s, 12, r.Size), Bind(s, 13, r.DriveSizeInt);
          });
}

void WritePartitions(SQLite::Database& db, const std::vector<PartitionRow>& rows) {
  Replace(db, "_Partitions",
          "INSERT INTO _Partitions (DeviceID, DiskIndex, \"Name\", \"Index\", PartitionSize, StartingOffset) VALUES (?, ?, ?, ?, ?, ?)", rows,
          [](SQLite::Statement& s, const PartitionRow& r) {
            Bind(s, 1, r.DeviceID), Bind(s, 2, r.DiskIndex), Bind(s, 3, r.Name), Bind(s, 4, r.Index);
            Bind(s, 5, r.PartitionSize), Bind(s, 6, r.StartingOffset);
          });
}

void WriteVolumes(SQLite::Database& db, const std::vector<VolumeRow>& rows) {
  Replace(db, "_Volumes",
          "INSERT INTO _Volumes (\"BlockSize\", BootVolume, FileSystem, DriveLetter, DriveType, Label, DeviceID, \"Name\", PageFilePresent, "
          "SystemVolume, Compressed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          rows, [](SQLite::Statement& s, const VolumeRow& r) {
            Bind(s, 1, r.BlockSize), Bind(s, 2, r.BootVolume), Bind(s, 3, r.FileSystem), Bind(s, 4, r.DriveLetter), Bind(s, 5, r.DriveType);
            Bind(s, 6, r.Label), Bind(s, 7, r.DeviceID), Bind(s, 8, r.Name), Bind(s, 9, r.PageFilePresent), Bind(s, 10, r.SystemVolume);
            Bind(s, 11, r.Compressed);
          });
}

void WriteLogicalDisks(SQLite::Database& db, const std::vector<LogicalDiskRow>& rows) {
  Replace(db, "_LogicalDisk",
          "INSERT INTO _LogicalDisk (DeviceID, \"Name\", VolumeName, SystemName, CreationClassName) VALUES (?, ?, ?, ?, ?)", rows,
          [](SQLite::Statement& s, const LogicalDiskRow& r) {
            Bind(s, 1, r.DeviceID), Bind(s, 2, r.Name), Bind(s, 3, r.VolumeName), Bind(s, 4, r.SystemName), Bind(s, 5, r.CreationClassName);
          });
}

void WriteDiskPartitionLinks(SQLite::Database& db, const std::vector<DiskPartitionLinkRow>& rows) {
  Replace(db, "_DD2DP", "INSERT INTO _DD2DP (Antecedent, Dependent) VALUES (?, ?)", rows,
          [](SQLite::Statement& s, const DiskPartitionLinkRow& r) { Bind(s, 1, r.Antecedent), Bind(s, 2, r.Dependent); });
}

void WriteLogicalDiskLinks(SQLite::Database& db, const std::vector<LogicalDiskLinkRow>& rows) {
  Replace(db, "_LD2P", "INSERT INTO _LD2P (Antecedent, Dependent, StartingAddress, DeviceID, Disk, \"Partition\") VALUES (?, ?, ?, ?, ?, ?)", rows,
          [](SQLite::Statement& s, const LogicalDiskLinkRow& r) {
            Bind(s, 1, r.Antecedent), Bind(s, 2, r.Dependent), Bind(s, 3, r.StartingAddress), Bind(s, 4, r.DeviceID);
            Bind(s, 5, r.Disk), Bind(s, 6, r.Partition);
          });
}

// A volume with no partition below it (tmpfs and the like) has no link
// row, but its file system and block size are known.
std::optional<DriveDescriptionRow> VolumeWithoutPartition(SQLite::Database& db, const std::string& drive) {
  // When several volumes share the DriveLetter, the lowest UID wins. Only the file system, block
  // size and compression are filled in, and the rest keep their defaults.
  SQLite::Statement query(db, "SELECT FileSystem, \"BlockSize\", COALESCE(Compressed, FALSE) FROM _Volumes WHERE DriveLetter = ? ORDER BY UID");
  query.bind(1, drive);
  if (!query.executeStep()) return std::nullopt;
  DriveDescriptionRow row;
  row.FileSystem = TextOf(query.getColumn(0));
  if (!query.getColumn(1).isNull()) row.BlockSize = query.getColumn(1).getInt64();
  row.Compressed = NumberOf(query.getColumn(2)) != 0;
  return row;
}

}  // namespace

// Runs in one transaction. If a write throws, the transaction object rolls back when it is
// destroyed, so the previous inventory stays. When rows.volumes is empty, _Volumes and its counter
// are left as they were. Only the _Drives and _Volumes counters are restarted.
void ReplaceInventory(SQLite::Database& db, const InventoryRows& rows) {
  SQLite::Transaction transaction(db);
  RestartUids(db, "_Drives");
  WriteDrives(db, rows.drives);
  WritePartitions(db, rows.partitions);
  if (rows.volumes) {
    RestartUids(db, "_Volumes");
    WriteVolumes(db, *rows.volumes);
  }
  WriteLogicalDisks(db, rows.logical_disks);
  WriteDiskPartitionLinks(db, rows.disk_partition_links);
  WriteLogicalDiskLinks(db, rows.logical_disk_links);
  transaction.commit();
}

// Starts from the logical disk's link row and reads only the first match. Because of the LEFT
// JOINs, a missing volume or drive gives NULLs. The SQL turns a missing file system into
// 'Filesystem <na>' and a missing label into '<na>', and it takes the drive letter from
// LD2P.DeviceID.
std::optional<DriveDescriptionRow> QueryDriveDescription(SQLite::Database& db, const std::string& drive) {
  SQLite::Statement query(
      db,
      "SELECT LD2P.Antecedent, LD2P.Dependent, LD2P.StartingAddress, LD2P.Disk, LD2P.\"Partition\", LD2P.DeviceID, V.BlockSize, V.BootVolume, "
      "COALESCE(V.FileSystem, 'Filesystem <na>') AS FileSystem, COALESCE(V.DriveLetter, LD2P.DeviceID) AS DriveLetter, "
      "COALESCE(V.Label, '<na>') AS Label, COALESCE(V.PageFilePresent, FALSE), V.SystemVolume, COALESCE(V.Compressed, FALSE) AS Compressed, "
      "D.Firmware, D.Model, D.\"Name\", D.Partitions, D.\"Index\", D.\"Driver\", D.\"Size\", D.OROM, D.DriveSizeInt "
      "FROM \"_LD2P\" LD2P "
      "LEFT JOIN \"_DD2DP\" DD2DP ON LD2P.Antecedent = DD2DP.Dependent "
      "LEFT JOIN _VOLUMES V ON V.DRIVELETTER = LD2P.DEVICEID "
      "LEFT JOIN _DRIVES D ON D.\"Index\" = LD2P.DISK "
      "WHERE LD2P.DEVICEID = ?");
  query.bind(1, drive);
  // With no link row, the drive may still be a volume without a partition.
  if (!query.executeStep()) return VolumeWithoutPartition(db, drive);
  DriveDescriptionRow row;
  row.Antecedent = TextOf(query.getColumn(0));
  row.Dependent = TextOf(query.getColumn(1));
  row.StartingAddress = NumberOf(query.getColumn(2));
  row.Disk = NumberOf(query.getColumn(3));
  row.Partition = NumberOf(query.getColumn(4));
  row.DeviceID = TextOf(query.getColumn(5));
  // A NULL BlockSize or Size leaves the row's default in place instead of 0.
  if (!query.getColumn(6).isNull()) row.BlockSize = query.getColumn(6).getInt64();
  row.BootVolume = FlagOf(query.getColumn(7));
  row.FileSystem = TextOf(query.getColumn(8));
  row.DriveLetter = TextOf(query.getColumn(9));
  row.Label = TextOf(query.getColumn(10));
  row.PageFilePresent = NumberOf(query.getColumn(11)) != 0;
  row.SystemVolume = FlagOf(query.getColumn(12));
  row.Compressed = NumberOf(query.getColumn(13)) != 0;
  row.Firmware = TextOf(query.getColumn(14));
  row.Model = TextOf(query.getColumn(15));
  row.Name = TextOf(query.getColumn(16));
  row.Partitions = NumberOf(query.getColumn(17));
  row.Index = NumberOf(query.getColumn(18));
  row.Driver = TextOf(query.getColumn(19));
  if (!query.getColumn(20).isNull()) row.Size = query.getColumn(20).getInt64();
  row.OROM = TextOf(query.getColumn(21));
  row.DriveSizeInt = NumberOf(query.getColumn(22));
  return row;
}

}  // namespace zv::store
