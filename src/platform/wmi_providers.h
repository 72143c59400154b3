// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classes of root\CIMV2 that the inventory and the developer page query,
// answered from sysfs, procfs, the mount table, statvfs, the DMI folder and
// os-release below a root folder. No provider starts a process; a missing
// source gives null values or no instance, never a failure.
//
// Keys and object paths keep their usual forms with our names in them:
//   Win32_DiskDrive.DeviceID="/dev/sda"
//   Win32_DiskPartition.DeviceID="Disk #0, Partition #1"   (kernel partition numbers)
//   Win32_LogicalDisk.DeviceID="/mnt/data"                  (the mount point)

#include <memory>
#include <string>

#include "platform/wmi_query.h"

namespace zv {

inline constexpr std::string_view kWmiStorageNamespace = "root\\WMI";

struct StorageInventory;

// root\CIMV2 with the Linux providers, and an empty root\WMI for the
// classes other subsystems register there. The storage classes scan the
// devices at every query, unless given `storage`: then they all answer from
// that one scan, so the disk numbers in partition keys and links agree from
// class to class while loop devices and sticks come and go.
WmiProviders LinuxWmiProviders(const std::string& root = "/", std::shared_ptr<const StorageInventory> storage = nullptr);

// "\\HOST\root\cimv2:Class.Key="value"", with backslashes and double quotes
// in the value escaped.
std::string WmiObjectPath(const std::string& host, const std::string& class_name, const std::string& key, const std::string& value);
std::string PartitionKey(int disk, int partition);  // "Disk #0, Partition #1"

}  // namespace zv
