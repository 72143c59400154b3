// SPDX-License-Identifier: GPL-3.0-or-later
#include "plausibility/drive_facts.h"

#include <filesystem>

#include "platform/compression_property.h"
#include "platform/drive_temperature.h"
#include "platform/file_facts.h"
#include "platform/volumes.h"

namespace zv::plausibility {
namespace {

bool InMemory(const MountEntry& mount, const std::string& root) {
  return mount.fstype == "tmpfs" || mount.fstype == "ramfs" || DriveTypeOf(mount, root) == DriveType::RamDisk;
}

// btrfs also compresses by a folder's or file's own property. Read only on
// the running system: a recorded tree keeps no attributes.
bool CompressingByProperty(const MountEntry& mount, const std::string& path, const std::string& root) {
  if (mount.fstype != "btrfs" || root != "/") return false;
  std::filesystem::path existing(path);
  while (!StatusOf(existing.string(), true).ok() && existing.has_relative_path()) existing = existing.parent_path();
  return CompressionPropertySet(existing.string());
}

// Loop devices stacked deeper than this are not followed: a recorded tree
// can name a loop device's own file system as its backing file's.
constexpr int kMaxLoopDepth = 8;

DriveFacts ReadFacts(const std::string& path, const std::string& root, int depth) {
  DriveFacts facts;
  const std::optional<MountEntry> mount = MountHolding(path, root);
  if (!mount) return facts;
  facts.memory_filesystem = InMemory(*mount, root);
  // zfs compresses per dataset, a property no mount option shows.
  facts.compressing = mount->fstype == "zfs" || CompressingByProperty(*mount, path, root);

  const StorageInventory storage = ScanStorage(root);
  for (const StorageVolume& volume : storage.volumes) {
    if (!volume.mount || volume.mount->mount_id != mount->mount_id) continue;
    facts.compressing = facts.compressing || volume.compressed;
    if (volume.disk < 0) break;
    const StorageDisk& disk = storage.disks[static_cast<size_t>(volume.disk)];
    facts.driver = disk.driver;
    facts.model = disk.model;
    facts.link = disk.link;
    facts.loop_direct_io = disk.loop_direct_io;
    facts.temperature_sensor = FindTemperatureSensor(disk.kernel_name, root);
    if (disk.loop_backing_file && depth < kMaxLoopDepth) {
      facts.below = std::make_shared<const DriveFacts>(ReadFacts(*disk.loop_backing_file, root, depth + 1));
      // A loop device warms the disk holding its file.
      if (facts.temperature_sensor.empty()) facts.temperature_sensor = facts.below->temperature_sensor;
    }
    break;
  }
  return facts;
}

}  // namespace

DriveFacts ReadDriveFacts(const std::string& path, const std::string& root) { return ReadFacts(path, root, 0); }

}  // namespace zv::plausibility
