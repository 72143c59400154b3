// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/inventory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <memory>
#include <vector>

#include "platform/storage_devices.h"
#include "platform/wmi_providers.h"
#include "store/inventory_statements.h"

namespace zv {
namespace {

// The text in `row` under `column`. Column 0 is the row number: a property
// the class lacks reads as that, as it always has for these callers.
std::string Cell(const WmiAnswer& answer, int column, int row) {
  // A negative row, a row at or past RowCount, or a column past the end of that row reads as an
  // empty string rather than failing.
  if (row < 0 || row >= answer.table.RowCount()) return {};
  const std::vector<std::string>& cells = answer.table.cells[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

std::string Field(const WmiAnswer& answer, std::string_view name, int row) { return Cell(answer, WmiColumn(answer.table, name), row); }

// The whole text must be the number: "12" gives 12, but "", " 12", "12a", "NULL" and values beyond
// int64 give nothing.
std::optional<int64_t> ToInteger(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsNullText(std::string_view text) {
  // Only the text's characters are upper-cased before comparing with "NULL", so "null" and "Null"
  // match, while "NULL " fails on its length.
  return text.size() == 4 && std::equal(text.begin(), text.end(), "NULL", [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

// Unlike ToInteger, trailing text after the digits is allowed: in "#12, Partition #1" the first
// '#' yields 12. A '#' with no digits after it yields nothing, and a leading minus sign is
// accepted.
std::optional<int> NumberAfterHash(std::string_view part) {
  const size_t hash = part.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view rest = part.substr(hash + 1);
  int value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end == rest.data()) return std::nullopt;
  return value;
}

// Turns a "NULL" answer of any case into an empty text; other text is returned unchanged.
std::string TextOrEmpty(std::string text) { return IsNullText(text) ? std::string() : text; }

void ShowIfFailed(Host& host, const WmiAnswer& answer, std::string_view prefix) {
  // Nothing is shown for an answer without an error; otherwise the prefix is followed directly by
  // the error text.
  if (!answer.error.empty()) host.ShowMessage(std::string(prefix) + answer.error);
}

std::vector<store::DriveRow> DriveRows(const WmiAnswer& disks, const StorageInventory& storage) {
  std::vector<store::DriveRow> rows;
  // Instances are read from row 1 through instance_count; rows are not read from index 0.
  for (int i = 1; i <= disks.instance_count; ++i) {
    store::DriveRow row;
    row.Firmware = Field(disks, "FirmwareRevision", i);
    row.Model = Field(disks, "Model", i);
    row.Name = Field(disks, "Name", i);
    row.Partitions = ToInteger(Field(disks, "Partitions", i));
    row.Index = ToInteger(Field(disks, "Index", i));
    row.PNPDeviceID = Field(disks, "PNPDeviceID", i);
    const std::string port = Field(disks, "SCSIPort", i);
    // The SCSI fields and Driver are set only for a port that is present and not "NULL"; otherwise
    // they keep their defaults.
    if (!port.empty() && !IsNullText(port)) {
      row.SCSIPort = ToInteger(port);
      // An empty SCSIBus leaves the field at its default; a non-numeric bus becomes unset through
      // ToInteger.
      if (const std::string bus = Field(disks, "SCSIBus", i); !bus.empty()) row.SCSIBus = ToInteger(bus);
      row.SCSITargetID = ToInteger(Field(disks, "SCSITargetID", i));
      // No vendor RAID stack here, so there is never an option ROM or kit version to add.
      row.Driver = StorageDriverName(storage, static_cast<int>(row.SCSIPort.value_or(-1)));
    }
    row.DriveSizeInt = ToInteger(Field(disks, "Size", i));
    // Size is in decimal GB with each division truncating: 500107862016 bytes gives 500. An
    // unparsable Size leaves both size fields unset.
    if (row.DriveSizeInt) row.Size = *row.DriveSizeInt / 1000 / 1000 / 1000;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<store::PartitionRow> PartitionRows(const WmiAnswer& partitions) {
  std::vector<store::PartitionRow> rows;
  for (int i = 1; i <= partitions.instance_count; ++i)
    rows.push_back({Field(partitions, "DeviceID", i), ToInteger(Field(partitions, "DiskIndex", i)), Field(partitions, "Name", i),
                    ToInteger(Field(partitions, "Index", i)), ToInteger(Field(partitions, "Size", i)),
                    ToInteger(Field(partitions, "StartingOffset", i))});
  return rows;
}

std::vector<store::VolumeRow> VolumeRows(const WmiAnswer& volumes) {
  // Only the exact text "True" counts as true; "true", "NULL" or an empty cell read as false.
  const auto flag = [](const std::string& text) { return text == "True"; };
  std::vector<store::VolumeRow> rows;
  for (int i = 1; i <= volumes.instance_count; ++i) {
    store::VolumeRow row;
    const std::string block_size = Field(volumes, "BlockSize", i);
    // A "NULL" or non-numeric block size is stored as 0 rather than left unset.
    row.BlockSize = IsNullText(block_size) ? 0 : ToInteger(block_size).value_or(0);
    // BootVolume and DriveLetter keep their defaults on "NULL", whereas the three flags below read
    // "NULL" as false.
    if (const std::string boot = Field(volumes, "BootVolume", i); !IsNullText(boot)) row.BootVolume = flag(boot);
    row.FileSystem = Field(volumes, "FileSystem", i);
    if (const std::string letter = Field(volumes, "DriveLetter", i); !IsNullText(letter)) row.DriveLetter = letter;
    row.DriveType = ToInteger(Field(volumes, "DriveType", i));
    row.Label = Field(volumes, "Label", i);
    row.DeviceID = Field(volumes, "DeviceID", i);
    row.Name = Field(volumes, "Name", i);
    row.PageFilePresent = flag(Field(volumes, "PageFilePresent", i));
    row.SystemVolume = flag(Field(volumes, "SystemVolume", i));
    row.Compressed = flag(Field(volumes, "Compressed", i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<store::LogicalDiskRow> LogicalDiskRows(const WmiAnswer& disks) {
  std::vector<store::LogicalDiskRow> rows;
  for (int i = 1; i <= disks.instance_count; ++i)
    rows.push_back({Field(disks, "DeviceID", i), Field(disks, "Name", i), Field(disks, "VolumeName", i), Field(disks, "SystemName", i),
                    Field(disks, "CreationClassName", i)});
  return rows;
}

std::vector<store::DiskPartitionLinkRow> DiskPartitionLinkRows(const WmiAnswer& links) {
  std::vector<store::DiskPartitionLinkRow> rows;
  for (int i = 1; i <= links.instance_count; ++i) rows.push_back({Field(links, "Antecedent", i), Field(links, "Dependent", i)});
  return rows;
}

std::vector<store::LogicalDiskLinkRow> LogicalDiskLinkRows(const WmiAnswer& links) {
  std::vector<store::LogicalDiskLinkRow> rows;
  for (int i = 1; i <= links.instance_count; ++i) {
    const std::string antecedent = Field(links, "Antecedent", i);
    const std::string dependent = Field(links, "Dependent", i);
    // The disk and partition numbers come from the antecedent path and the mount point from the
    // dependent path; each int is widened to int64_t and stays unset when absent.
    const auto disk = DiskNumberFromPath(antecedent);
    const auto partition = PartitionNumberFromPath(antecedent);
    rows.push_back({antecedent, dependent, ToInteger(Field(links, "StartingAddress", i)), LogicalDiskFromPath(dependent),
                    disk ? std::optional<int64_t>(*disk) : std::nullopt, partition ? std::optional<int64_t>(*partition) : std::nullopt});
  }
  return rows;
}

}  // namespace

std::optional<int> DiskNumberFromPath(std::string_view path) {
  // The search for '#' starts at the quote before "Disk": for Win32_DiskPartition.DeviceID="Disk
  // #12, Partition #1" this gives 12.
  const size_t at = path.find("\"Disk");
  if (at == std::string_view::npos) return std::nullopt;
  return NumberAfterHash(path.substr(at));
}

std::optional<int> PartitionNumberFromPath(std::string_view path) {
  // The match starts at the comma, and NumberAfterHash then finds the '#' inside it: the same path
  // gives 1.
  const size_t at = path.find(", Partition #");
  if (at == std::string_view::npos) return std::nullopt;
  return NumberAfterHash(path.substr(at));
}

std::string LogicalDiskFromPath(std::string_view path) {
  // Everything after the first `="` is taken, and a single closing quote is dropped. A backslash
  // keeps the character after it, so a doubled backslash becomes one and a lone trailing backslash
  // stays.
  const size_t at = path.find("=\"");
  if (at == std::string_view::npos) return {};
  std::string_view quoted = path.substr(at + 2);
  if (!quoted.empty() && quoted.back() == '"') quoted.remove_suffix(1);
  std::string value;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    value += quoted[i];
  }
  return value;
}

std::string QuotedValue(std::string_view text) {
  // Quotes inside the value are removed as well, not just the closing one: `...DeviceID="Disk #0,
  // Partition #1"` gives `Disk #0, Partition #1`.
  const size_t quote = text.find('"');
  if (quote == std::string_view::npos) return {};
  std::string value(text.substr(quote + 1));
  std::erase(value, '"');
  return value;
}

std::string UnescapeDevicePath(std::string_view text) {
  std::string value(text);
  // The pattern is 7 characters long, which is the count replaced; only its first occurrence is
  // changed, into the 4-character plain form.
  const size_t at = value.find("\\\\\\\\.\\\\");
  if (at != std::string::npos) value.replace(at, 7, "\\\\.\\");
  return value;
}

void ReadSystemTexts(RunSettings& settings, Host& host, const WmiProviders& wmi) {
  // Each query uses the empty namespace argument.
  const auto query = [&wmi](const char* statement) { return WmiQuery(wmi, "", statement); };
  const WmiAnswer os = query("SELECT * FROM Win32_OperatingSystem");
  ShowIfFailed(host, os, "err");
  // The description is joined as is, with missing fields leaving blanks between the spaces and
  // parentheses.
  settings.OsDescription = Field(os, "Caption", 1) + " " + Field(os, "OSArchitecture", 1) + " Build (" + Field(os, "BuildNumber", 1) + ")";
  host.SetCaption(Cell::OsVersion, settings.OsDescription);

  // Without readable DMI tables the board, BIOS and socket are unknown:
  // empty texts, not the answer's "NULL".
  const WmiAnswer board = query("SELECT * FROM Win32_BaseBoard");
  ShowIfFailed(host, board, "err");
  settings.BoardProduct = TextOrEmpty(Field(board, "Product", 1));
  const WmiAnswer bios = query("SELECT * FROM Win32_BIOS");
  ShowIfFailed(host, bios, "err");
  settings.BiosVersion = TextOrEmpty(Field(bios, "SMBIOSBIOSVersion", 1));
  const WmiAnswer cpu = query("SELECT * FROM Win32_Processor");
  ShowIfFailed(host, cpu, "err");
  settings.CpuSocket = TextOrEmpty(Field(cpu, "SocketDesignation", 1));
  // The core counts are joined without a "NULL" check: 8 cores and 16 logical processors give
  // "8/16".
  settings.CpuCores = Field(cpu, "NumberOfCores", 1) + "/" + Field(cpu, "NumberOfLogicalProcessors", 1);
}

bool CollectWMIInfo(SQLite::Database& db, RunSettings& settings, Host& host, const std::string& root) {
  // One scan for the whole pass: the tables join on disk numbers that a
  // device coming or going between two scans would shift.
  const auto storage = std::make_shared<const StorageInventory>(ScanStorage(root));
  // Shared ownership lets the providers keep the one scan alive, while the same object serves the
  // driver lookups of the second overload.
  return CollectWMIInfo(db, settings, host, LinuxWmiProviders(root, storage), *storage);
}

bool CollectWMIInfo(SQLite::Database& db, RunSettings& settings, Host& host, const WmiProviders& wmi, const StorageInventory& storage) {
  const auto query = [&wmi](const char* statement) { return WmiQuery(wmi, "", statement); };
  store::InventoryRows rows;

  // A failed disk query leaves the table empty without a word.
  rows.drives = DriveRows(query("SELECT * FROM Win32_DiskDrive WHERE (Partitions > 0)"), storage);

  const WmiAnswer partitions = query("SELECT * FROM Win32_DiskPartition");
  // The partition table is built even when the query failed, from whatever the answer holds.
  ShowIfFailed(host, partitions, "Win32_DiskPartition ");
  rows.partitions = PartitionRows(partitions);

  const WmiAnswer volumes = query("SELECT * FROM Win32_Volume WHERE (DRIVETYPE = 3) OR (DRIVETYPE = 2) AND (FILESYSTEM IS NOT NULL)");
  // On a failed volume query nothing is shown and rows.volumes keeps its default.
  if (volumes.error.empty()) rows.volumes = VolumeRows(volumes);

  const WmiAnswer logical = query("SELECT * FROM Win32_LogicalDisk WHERE (DRIVETYPE = 3) OR (DRIVETYPE = 2) AND (FILESYSTEM IS NOT NULL)");
  ShowIfFailed(host, logical, "Win32_LogicalDisk ");
  rows.logical_disks = LogicalDiskRows(logical);

  const WmiAnswer disk_links = query("SELECT * FROM Win32_DiskDriveToDiskPartition");
  ShowIfFailed(host, disk_links, "err");
  rows.disk_partition_links = DiskPartitionLinkRows(disk_links);

  const WmiAnswer logical_links = query("SELECT * FROM Win32_LogicalDiskToPartition");
  ShowIfFailed(host, logical_links, "err");
  rows.logical_disk_links = LogicalDiskLinkRows(logical_links);

  // The system texts are set before the write, so RunSettings holds them even when the database
  // write below fails.
  ReadSystemTexts(settings, host, wmi);

  // All six tables at once, so a reader beside this pass never finds them empty.
  try {
    store::ReplaceInventory(db, rows);
    return true;
  } catch (const std::exception& error) {
    // The error is shown and false returned; no exception leaves this function from the write.
    host.ShowError(error.what());
    return false;
  }
}

}  // namespace zv
