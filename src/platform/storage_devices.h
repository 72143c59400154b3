// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disks, partitions and filesystems of the machine as sysfs, the mount
// table and the udev database describe them (a disk's model, firmware and
// serial whole from udev, cut from sysfs where udev has none): the facts behind the disk,
// partition and volume classes of the query layer. Everything is read below a
// root folder ("/" on a running system) so tests run on recorded trees.
//
// Disks are the whole block devices with media, in kernel-name order,
// numbered from 0. Device-mapper, md and other stacked devices are not disks:
// their filesystems resolve to the partition (or disk) below them. A
// filesystem made directly on a whole disk, or a whole disk that something
// else is stacked on, counts as that disk's partition 0 at offset 0.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/volumes.h"

namespace zv {

struct StoragePartition {
  std::string kernel_name;    // "sda1"; the disk's own name for partition 0
  int number = 0;             // as the kernel numbers it; 0 for the whole disk
  int64_t start_bytes = 0;
  int64_t size_bytes = 0;
  std::string device_number;  // "8:1"
};

// The link a drive talks to its host over, as sysfs tells its current speed:
// the PCIe link of an NVMe controller, the SATA link of an ATA port, the port
// speed of a USB device. The ceiling is what the link carries after its line
// coding (8b/10b, 128b/130b, 128b/132b), before any protocol overhead.
struct DriveLink {
  std::string name;  // "PCIe 8.0 GT/s x4", "SATA 6.0 Gbps", "USB 480 Mbps"
  int64_t ceiling_bytes_per_second = 0;
};

struct StorageDisk {
  int index = 0;
  std::string kernel_name;    // "sda", "nvme0n1", "vda", "loop0"
  std::string device_path;    // "/dev/sda": what the raw-disk tests open
  std::string device_number;  // "8:0"
  std::string model;          // empty when the device reports none
  std::string firmware;
  std::optional<std::string> serial;
  int64_t size_bytes = 0;
  int logical_block_size = 512;
  bool removable = false;
  std::string driver;         // kernel driver of the controller ("ahci", "nvme"); empty when unknown
  std::string interface_type; // "IDE" (ATA), "USB", "SCSI"
  std::string hardware_path;  // the device below /sys/devices: a stable hardware id
  // Storage port of the controller: the SCSI host number for SCSI-attached
  // disks; other controllers are numbered after the highest SCSI host.
  std::optional<int> port;
  int bus = 0, target = 0, lun = 0;
  std::vector<StoragePartition> partitions;
  // A loop device's backing file (loop/backing_file) and whether it passes
  // requests to that file unbuffered (loop/dio); unset for other disks.
  std::optional<std::string> loop_backing_file;
  std::optional<bool> loop_direct_io;
  std::optional<DriveLink> link;  // unset when sysfs tells no speed
};

// A filesystem of the machine: a mounted local filesystem, or a partition
// that holds none that is mounted.
struct StorageVolume {
  std::optional<MountEntry> mount;  // unset when not mounted
  std::string device_path;          // "/dev/sda1"; the mount source for tmpfs and the like
  std::optional<std::string> filesystem;  // "ext4"; unset when unknown
  std::optional<std::string> label;
  DriveType drive_type = DriveType::Fixed;
  bool compressed = false;          // btrfs compress=, f2fs compress_algorithm=
  int disk = -1;                    // index into StorageInventory::disks; -1 when on no disk
  int partition = -1;               // index into that disk's partitions
  std::optional<int64_t> block_size, capacity, free_space;  // statvfs of mounted volumes
};

struct StorageInventory {
  std::vector<StorageDisk> disks;
  std::vector<StorageVolume> volumes;
  // Swap files (from /proc/swaps), for the page-file flag of their volume.
  std::vector<std::string> swap_files;
};

StorageInventory ScanStorage(const std::string& root = "/");

// The properties of one udev database entry (/run/udev/data/b8:1): its
// "E:KEY=value" lines; other lines are skipped. A later key wins.
std::map<std::string, std::string> ParseUdevProperties(std::string_view text);
// A udev "_ENC" value with its \xNN escapes made the bytes they stand for
// ("Samsung\x20SSD" is "Samsung SSD"); other text as it is.
std::string DecodeUdevText(std::string_view text);

// The speed a sysfs link file starts with ("8.0 GT/s PCIe", "6.0 Gbps",
// "480"), and that first word as the kernel wrote it; unset for "Unknown",
// "<unknown>" or anything else that is no positive number.
struct SysfsSpeed {
  double value = 0;
  std::string word;
};
std::optional<SysfsSpeed> ParseSysfsSpeed(std::string_view text);

// The kernel driver of a storage port; "MSAHCI?" when no disk on that port
// names one, the text the inventory has always stored for an unknown driver.
std::string StorageDriverName(const StorageInventory& inventory, int port);

}  // namespace zv
