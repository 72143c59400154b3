// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/run_identity.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/machine_files.h"
#include "platform/volumes.h"
#include "version.h"

namespace zv {
namespace {

// Each of these changes how long a test runs, what it writes or how the
// drive takes it, so two runs compare only when they agree.
std::string FigureSettingsJson(const RunSettings& settings) {
  // ordered_json keeps the insertion order, so equal settings always dump to the same text and two
  // runs can be compared as strings.
  nlohmann::ordered_json out;
  out["def_bench_RR_ms"] = settings.def_bench_RR_ms;
  out["def_bench_RW_ms"] = settings.def_bench_RW_ms;
  out["def_bench_RW_maxMB"] = settings.def_bench_RW_maxMB;
  out["def_bench_MixedIO_ms"] = settings.def_bench_MixedIO_ms;
  out["RandomReadRunMs"] = settings.RandomReadRunMs;
  out["EnterpriseRandomWriteMs"] = settings.EnterpriseRandomWriteMs;
  out["Enable_Write_Through"] = settings.Enable_Write_Through;
  out["RandomizeCompressibility"] = settings.RandomizeCompressibility;
  out["AllowDeduplication"] = settings.AllowDeduplication;
  // dump() without an indent gives one compact line.
  return out.dump();
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills the broken-down UTC time; 32 bytes hold the 20-character ISO 8601 text and its
  // terminator.
  gmtime_r(&now, &utc);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The name is chosen in order: no disk gives "ext4 at /mnt/data", then the model, then "loop0
// over" its backing file, then "virtio disk vda", and last "sdb at /mnt/data".
std::string DriveNameOf(const StorageDisk* disk, const MountEntry& mount) {
  if (disk == nullptr) return mount.fstype + " at " + mount.mount_point;
  if (!disk->model.empty()) return disk->model;
  if (disk->loop_backing_file) return disk->kernel_name + " over " + *disk->loop_backing_file;
  if (disk->driver == "virtio_blk") return "virtio disk " + disk->kernel_name;
  return disk->kernel_name + " at " + mount.mount_point;
}

store::RunIdentityRow GatherRunIdentity(const RunSettings& settings, std::string_view kind, std::string_view engine,
                                        const std::string& root) {
  store::RunIdentityRow identity;
  identity.KIND = kind;
  identity.PROGRAM_VERSION = kProgramVersion;
  identity.ENGINE = engine;
  identity.ENGINE_VERSION = kEngineVersion;
  identity.HOST = HostName(root);
  identity.KERNEL = KernelText("osrelease", root);
  identity.STARTED_UTC = UtcNow();
  identity.TEST_SIZE_GB = settings.TestSizeGB;
  identity.COMPRESSION = settings.CompressionLevel;
  identity.SETTINGS = FigureSettingsJson(settings);
  // MOUNT_POINT and DRIVE_NAME start as TestDrive, so a test root with no holding mount returns
  // with those values.
  identity.MOUNT_POINT = settings.TestDrive;
  identity.DRIVE_NAME = settings.TestDrive;
  const std::optional<MountEntry> mount = MountHolding(settings.TestRoot, root);
  if (!mount) return identity;
  identity.MOUNT_POINT = mount->mount_point;
  identity.FS_TYPE = mount->fstype;
  // Capacity is read only for the live root, because QueryVolumeSpace takes TestRoot as is rather
  // than below `root`.
  if (root == "/")
    if (const VolumeSpace space = QueryVolumeSpace(settings.TestRoot); space.ok) identity.CAPACITY_BYTES = space.total_bytes;

  const StorageInventory storage = ScanStorage(root);
  const StorageDisk* disk = nullptr;
  for (const StorageVolume& volume : storage.volumes) {
    // Volumes are matched by mount id, and only the first match is used because of the break
    // below.
    if (!volume.mount || volume.mount->mount_id != mount->mount_id) continue;
    if (volume.device_path.starts_with("/dev/")) identity.BLOCK_DEVICE = volume.device_path;
    // A negative disk index leaves no disk, and DriveNameOf then names the filesystem and mount
    // point.
    if (volume.disk >= 0) disk = &storage.disks[static_cast<size_t>(volume.disk)];
    break;
  }
  if (disk != nullptr) {
    identity.MODEL = disk->model;
    identity.FIRMWARE = disk->firmware;
    identity.SERIAL = disk->serial.value_or("");
    // The disk's own device path is the fallback when the volume's path did not start with
    // "/dev/".
    if (identity.BLOCK_DEVICE.empty()) identity.BLOCK_DEVICE = disk->device_path;
  }
  identity.DRIVE_NAME = DriveNameOf(disk, *mount);
  return identity;
}

}  // namespace zv
