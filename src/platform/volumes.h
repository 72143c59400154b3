// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Volumes: the mounted filesystems that stand in for drive letters. A volume
// is named by its mount point. The mount table is read from
// <root>/proc/self/mountinfo and device facts from <root>/sys, so tests run
// on recorded trees; the default root is "/".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One line of /proc/self/mountinfo (proc(5)), octal escapes decoded.
struct MountEntry {
  int mount_id = 0;
  int parent_id = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;           // the mounted subtree of the filesystem
  std::string mount_point;
  std::string mount_options;  // per-mount: "rw,relatime"
  std::vector<std::string> optional_fields;  // "shared:1", "master:2"
  std::string fstype;         // "ext4", "fuse.sshfs"
  std::string source;         // "/dev/nvme0n1p2", "tmpfs"
  std::string super_options;  // per-superblock: "rw,errors=remount-ro"

  bool ReadOnly() const;  // "ro" among the per-mount options
};

// Lines that do not parse are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
// Decodes the \040-style octal escapes the kernel writes for blanks,
// tabs, newlines and backslashes.
std::string DecodeMountField(std::string_view field);
// The mount table of this process; empty when it cannot be read.
std::vector<MountEntry> ReadMounts(const std::string& root = "/");

// The mount table read once for as long as this lives: every question about
// mounts under `root` (ReadMounts, LocalVolumes, MountHolding and what is
// built on them) is answered from it, on any thread. A command that
// describes each of a thousand volumes would otherwise read and parse the
// table a thousand times. One at a time; a command takes it at its start.
class MountTableSnapshot {
 public:
  explicit MountTableSnapshot(const std::string& root = "/");
  ~MountTableSnapshot();
  MountTableSnapshot(const MountTableSnapshot&) = delete;
  MountTableSnapshot& operator=(const MountTableSnapshot&) = delete;

  const std::string root;
  const std::vector<MountEntry> mounts;
};

// A filesystem that stores data on this machine (ext4, xfs, btrfs, f2fs,
// vfat, exfat, ntfs3, tmpfs, ...), as opposed to virtual ones (proc, sysfs,
// cgroup2, overlay, ...) and network ones.
bool IsLocalFilesystem(std::string_view fstype);
bool IsNetworkFilesystem(std::string_view fstype);

// The volumes the drive selector offers: mounts of local filesystems, one
// per mount point (the last mount over a point hides earlier ones), in
// mount-table order; /dev/shm is offered, the system's own memory mounts
// (/run, /sys/fs/cgroup, read-only ones) are not.
std::vector<MountEntry> LocalVolumes(const std::string& root = "/");

// Whether `path` (absolute) is `mount_point` or lies below it.
bool MountPointHolds(const std::string& mount_point, const std::string& path);
// Whether `candidate` holds `path` and serves it better than `best` (null:
// none found yet). Asked of mounts in mount-table order, it picks the
// longest mount point that holds the path and, of two mounts over one
// point, the later, which hides the earlier as the kernel shows it.
bool HoldsBetter(const MountEntry& candidate, const std::string& path, const MountEntry* best);

// The mount whose mount point holds `path` (longest prefix over the mount
// table, after resolving symlinks and "..", so a link into another volume
// counts as that volume). `path` need not exist: its nearest existing
// ancestor decides. Paths are those of the running system, not below `root`.
std::optional<MountEntry> MountHolding(const std::string& path, const std::string& root = "/");
// The mount point that holds `path`; "/" when nothing matches.
std::string MountPointOf(const std::string& path, const std::string& root = "/");

// Drive types with the values of the platform the measurements were
// specified for, so stored and printed numbers keep their meaning.
enum class DriveType : int {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Network = 4,
  Optical = 5,
  RamDisk = 6,
};

// From the filesystem type and, for block devices, the removable flag in
// <root>/sys/dev/block/MAJ:MIN (a partition takes its disk's flag).
DriveType DriveTypeOf(const MountEntry& mount, const std::string& root = "/");
// The type of the volume holding `path`; NoRootDir when nothing is mounted
// there (cannot happen on a running system, kept for callers' switches).
DriveType DriveTypeOfPath(const std::string& path, const std::string& root = "/");

struct VolumeSpace {
  bool ok = false;
  int error = 0;           // errno when !ok
  int64_t total_bytes = 0;  // f_blocks * f_frsize
  int64_t free_bytes = 0;   // f_bfree * f_frsize: all free bytes, not only the caller's
  int64_t available_bytes = 0;  // f_bavail * f_frsize: what an ordinary user may still write
};
// statvfs of the volume that holds `path`.
VolumeSpace QueryVolumeSpace(const std::string& path);

// Fault injection for tests: QueryVolumeSpace of any path on the volume
// mounted at `mount_point` reports `free_bytes` free and available. A negative value
// clears the rule for that mount point; an empty mount point clears all.
void InjectFreeSpace(const std::string& mount_point, int64_t free_bytes);

// Whether this process may create files in `folder` (access(2) W_OK|X_OK).
bool FolderWritable(const std::string& folder);

}  // namespace zv
