// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inventory pass of the main window's first show: ten queries of the
// management layer, six inventory tables refilled from them, and the system
// texts of the Benchmarks page's system panel.

#include <optional>
#include <string>
#include <string_view>

#include "platform/storage_devices.h"
#include "platform/wmi_query.h"
#include "core/host.h"
#include "core/run_settings.h"

namespace SQLite {
class Database;
}

namespace zv {

// Runs the ten queries against the providers reading below `root` ("/" on a
// running system), sets OsDescription, BoardProduct, BiosVersion, CpuSocket
// and CpuCores, and then replaces the inventory tables in one transaction.
// A failing query never stops the pass: its message goes to the host and its
// table is left empty (the volumes table untouched). A database error is
// shown with host.ShowError and leaves the tables as they were; the result
// is then false.
bool CollectWMIInfo(SQLite::Database& db, RunSettings& settings, Host& host, const std::string& root = "/");
// The same pass over given providers; storage drivers are looked up in `storage`.
bool CollectWMIInfo(SQLite::Database& db, RunSettings& settings, Host& host, const WmiProviders& wmi, const StorageInventory& storage);

// The system texts of the pass alone (OsDescription, BoardProduct,
// BiosVersion, CpuSocket, CpuCores and the OsVersion caption), from the
// same queries, for a report that stores no inventory.
void ReadSystemTexts(RunSettings& settings, Host& host, const WmiProviders& wmi);

// The disk number of a partition's object path (..."Disk #12, Partition #1"):
// the whole number after the first "#" following the first '"Disk'. Unset
// when the path has none.
std::optional<int> DiskNumberFromPath(std::string_view path);
// The whole number after ", Partition #".
std::optional<int> PartitionNumberFromPath(std::string_view path);
// The key value of a logical disk's object path (...DeviceID="/mnt/data"),
// unescaped: the mount point.
std::string LogicalDiskFromPath(std::string_view path);

// Everything after the first double quote with every double quote removed;
// empty without one. Gives an object path's key value ("Disk #0, Partition #1").
std::string QuotedValue(std::string_view text);
// Turns the first escaped device-path prefix (four backslashes, a dot, two
// backslashes) back into its plain form (two, a dot, one). Linux device
// paths ("/dev/sda") have none and come back unchanged.
std::string UnescapeDevicePath(std::string_view text);

}  // namespace zv
