// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volumes.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Only single spaces separate fields, and runs of spaces give no empty fields. Tabs are part of a
// field.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    const size_t end = std::min(line.find(' ', pos), line.size());
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

// The whole text must be a non-negative decimal that fits in an int; trailing characters or
// overflow make it fail.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The separator is the first field equal to "-". It needs at least six fields before it and three
// after it, so a line without a separator is rejected by the end distance of 0.
std::optional<MountEntry> ParseMountLine(std::string_view line) {
  const std::vector<std::string_view> f = SplitBlanks(line);
  // id parent maj:min root mount-point options [optional...] - fstype source super-options
  const auto separator = std::find(f.begin(), f.end(), std::string_view("-"));
  if (f.size() < 10 || separator - f.begin() < 6 || f.end() - separator < 4) return std::nullopt;
  MountEntry m;
  const std::string_view dev = f[2];
  const size_t colon = dev.find(':');
  int major = 0, minor = 0;
  // The device field is split at its colon, for example "8:1" into major 8 and minor 1.
  if (!ParseInt(f[0], m.mount_id) || !ParseInt(f[1], m.parent_id) || colon == std::string_view::npos ||
      !ParseInt(dev.substr(0, colon), major) || !ParseInt(dev.substr(colon + 1), minor)) {
    return std::nullopt;
  }
  m.major = static_cast<unsigned>(major);
  m.minor = static_cast<unsigned>(minor);
  m.root = DecodeMountField(f[3]);
  m.mount_point = DecodeMountField(f[4]);
  // Mount options are kept raw, while the other text fields are octal-decoded.
  m.mount_options = std::string(f[5]);
  for (auto it = f.begin() + 6; it != separator; ++it) m.optional_fields.emplace_back(*it);
  m.fstype = DecodeMountField(separator[1]);
  m.source = DecodeMountField(separator[2]);
  m.super_options = DecodeMountField(separator[3]);
  return m;
}

// A missing or unreadable file gives an empty line.
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The sysfs folder of the block device behind a mount, or empty. btrfs and
// some others report an anonymous device number, so the source path is
// tried first.
fs::path BlockDeviceFolder(const MountEntry& mount, const std::string& root) {
  std::error_code ec;
  // A source such as /dev/sda1 is looked up as sys/class/block/sda1 under `root`, and canonical
  // follows the link to the device's real sysfs folder.
  if (mount.source.rfind("/dev/", 0) == 0) {
    const fs::path by_name = fs::path(root) / "sys/class/block" / fs::path(mount.source).filename();
    const fs::path resolved = fs::canonical(by_name, ec);
    if (!ec) return resolved;
  }
  // Major 0 marks a device number that no block device stands behind.
  if (mount.major == 0) return {};
  const fs::path by_number =
      fs::path(root) / "sys/dev/block" / (std::to_string(mount.major) + ":" + std::to_string(mount.minor));
  const fs::path resolved = fs::canonical(by_number, ec);
  return ec ? fs::path() : resolved;
}

bool DeviceRemovable(const fs::path& device_folder) {
  std::error_code ec;
  // A partition has a "partition" file and takes the flag of its disk.
  const fs::path disk = fs::exists(device_folder / "partition", ec) ? device_folder.parent_path() : device_folder;
  // A missing or unreadable flag counts as not removable.
  return ReadFirstLine(disk / "removable") == "1";
}

// Free-space overrides keyed by mount point. QueryVolumeSpace and InjectFreeSpace both hold the
// mutex while they use the map.
struct FreeSpaceRules {
  std::mutex mutex;
  std::map<std::string, int64_t> free_bytes_by_mount;
};

// A function-local static, built once on first use.
FreeSpaceRules& InjectedFreeSpace() {
  static FreeSpaceRules rules;
  return rules;
}

}  // namespace

// Matches whole path components: "/mnt/a" holds "/mnt/a" and "/mnt/a/b" but not "/mnt/ab". "/"
// holds every absolute path.
bool MountPointHolds(const std::string& mount_point, const std::string& path) {
  if (mount_point == "/") return path.starts_with('/');
  return path.starts_with(mount_point) && (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The longest mount point wins. Because of >=, a later entry at the same mount point replaces an
// earlier one, since a later mount hides an earlier one there.
bool HoldsBetter(const MountEntry& candidate, const std::string& path, const MountEntry* best) {
  return MountPointHolds(candidate.mount_point, path) && (!best || candidate.mount_point.size() >= best->mount_point.size());
}

// The options are split at commas, and only an exact "ro" counts.
bool MountEntry::ReadOnly() const {
  std::stringstream options(mount_options);
  std::string option;
  while (std::getline(options, option, ',')) {
    if (option == "ro") return true;
  }
  return false;
}

// A backslash followed by three octal digits becomes one byte: "\040" gives 4 × 8 = 32, a space.
// Any other backslash is copied as it is.
std::string DecodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// Splits at LF, so a last line without one is still read. Lines that do not parse are dropped.
std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    if (std::optional<MountEntry> m = ParseMountLine(text.substr(pos, end - pos))) mounts.push_back(std::move(*m));
    pos = end + 1;
  }
  return mounts;
}

namespace {

// The snapshot currently published. The release store in the constructor and the acquire load in
// ForEachMount let readers see its mounts fully built.
std::atomic<const MountTableSnapshot*> held_snapshot{nullptr};

// Reads the whole mountinfo file under `root`; an unreadable file gives no mounts.
std::vector<MountEntry> ReadMountTable(const std::string& root) {
  std::ifstream in(fs::path(root) / "proc/self/mountinfo");
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return ParseMountInfo(text.str());
}

// Calls `each` with every mount in table order, from the snapshot when one
// holds `root`.
template <typename Each>
void ForEachMount(const std::string& root, Each each) {
  if (const MountTableSnapshot* snapshot = held_snapshot.load(std::memory_order_acquire);
      snapshot != nullptr && snapshot->root == root) {
    for (const MountEntry& m : snapshot->mounts) each(m);
    return;
  }
  for (const MountEntry& m : ReadMountTable(root)) each(m);
}

}  // namespace

std::vector<MountEntry> ReadMounts(const std::string& root) {
  std::vector<MountEntry> mounts;
  ForEachMount(root, [&mounts](const MountEntry& m) { mounts.push_back(m); });
  return mounts;
}

// A newer snapshot replaces the published one. The destructor clears the pointer only when it
// still points here, so destroying an older snapshot leaves a newer one in place.
MountTableSnapshot::MountTableSnapshot(const std::string& root) : root(root), mounts(ReadMountTable(root)) {
  held_snapshot.store(this, std::memory_order_release);
}

MountTableSnapshot::~MountTableSnapshot() {
  const MountTableSnapshot* self = this;
  held_snapshot.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool IsLocalFilesystem(std::string_view fstype) {
  static constexpr std::array<std::string_view, 22> kLocal{
      "ext2",  "ext3",  "ext4", "xfs",     "btrfs", "f2fs",    "vfat",    "msdos",   "exfat",   "ntfs",     "ntfs3",
      "fuseblk", "tmpfs", "jfs", "reiserfs", "zfs", "bcachefs", "nilfs2", "hfsplus", "iso9660", "udf", "ramfs"};
  // Exact names only, so a "fuse." type counts as local only when it appears in this list.
  return std::find(kLocal.begin(), kLocal.end(), fstype) != kLocal.end();
}

bool IsNetworkFilesystem(std::string_view fstype) {
  static constexpr std::array<std::string_view, 13> kNetwork{
      "nfs",  "nfs4",      "cifs",     "smb3",       "smbfs",          "9p",         "virtiofs",
      "ceph", "glusterfs", "afs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone"};
  return std::find(kNetwork.begin(), kNetwork.end(), fstype) != kNetwork.end();
}

// Memory filesystems that the system mounts for its own state (/run, the
// cgroup tree, a read-only placeholder) hold nothing a user would test.
bool IsSystemMemoryMount(const MountEntry& m) {
  // Only memory filesystems are judged; every other type is not a system memory mount.
  if (m.fstype != "tmpfs" && m.fstype != "ramfs") return false;
  // A read-only memory mount counts as a system placeholder wherever it is mounted.
  if (m.ReadOnly()) return true;
  if (MountPointHolds("/dev/shm", m.mount_point)) return false;  // shared memory, and what users mount in it
  // Memory mounts at or below these folders are the system's own.
  for (const char* system_folder : {"/dev", "/proc", "/run", "/sys"}) {
    if (MountPointHolds(system_folder, m.mount_point)) return true;
  }
  return false;
}

// A later mount at the same mount point replaces an earlier one and moves to the end. For example,
// tmpfs on /mnt/x followed by ext4 on /mnt/x leaves only the ext4 entry.
std::vector<MountEntry> LocalVolumes(const std::string& root) {
  std::vector<MountEntry> volumes;
  ForEachMount(root, [&volumes](const MountEntry& m) {
    if (!IsLocalFilesystem(m.fstype) || IsSystemMemoryMount(m)) return;
    std::erase_if(volumes, [&](const MountEntry& earlier) { return earlier.mount_point == m.mount_point; });
    volumes.push_back(m);
  });
  return volumes;
}

// A relative path is taken from the current folder, and links in its existing part are followed,
// so a link into another mount yields that mount. Gives nothing when resolution fails or no entry
// holds the path.
std::optional<MountEntry> MountHolding(const std::string& path, const std::string& root) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return std::nullopt;
  // weakly_canonical resolves the existing part and keeps the rest as given.
  const std::string resolved = fs::weakly_canonical(absolute, ec).string();
  if (ec) return std::nullopt;
  std::optional<MountEntry> best;
  ForEachMount(root, [&](const MountEntry& m) {
    if (HoldsBetter(m, resolved, best ? &*best : nullptr)) best = m;
  });
  return best;
}

std::string MountPointOf(const std::string& path, const std::string& root) {
  const std::optional<MountEntry> m = MountHolding(path, root);
  // Falls back to "/" when no mount holds the path.
  return m ? m->mount_point : std::string("/");
}

// Checks in order: network, then optical by type, then Unknown for any unlisted type. Then it
// looks at the block device: none means Fixed, a name starting with ram or zram means RamDisk, one
// starting with sr means Optical, and otherwise the removable flag decides.
DriveType DriveTypeOf(const MountEntry& mount, const std::string& root) {
  if (IsNetworkFilesystem(mount.fstype)) return DriveType::Network;
  if (mount.fstype == "iso9660" || mount.fstype == "udf") return DriveType::Optical;
  if (!IsLocalFilesystem(mount.fstype)) return DriveType::Unknown;
  // tmpfs counts as fixed, as RAM-disk drivers present themselves on the
  // platform the drive types come from: benchmarks run on it like on a disk.
  const fs::path device = BlockDeviceFolder(mount, root);
  if (device.empty()) return DriveType::Fixed;
  const std::string name = device.filename().string();
  if (name.rfind("ram", 0) == 0 || name.rfind("zram", 0) == 0) return DriveType::RamDisk;
  if (name.rfind("sr", 0) == 0) return DriveType::Optical;
  return DeviceRemovable(device) ? DriveType::Removable : DriveType::Fixed;
}

DriveType DriveTypeOfPath(const std::string& path, const std::string& root) {
  const std::optional<MountEntry> m = MountHolding(path, root);
  // NoRootDir when the path cannot be resolved or no mount holds it.
  return m ? DriveTypeOf(*m, root) : DriveType::NoRootDir;
}

VolumeSpace QueryVolumeSpace(const std::string& path) {
  VolumeSpace space;
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) {
    space.error = errno;
    return space;
  }
  space.ok = true;
  // Block counts are in fragment-size units: 1000 blocks of 4096 bytes give 4096000.
  // available_bytes excludes the blocks reserved for the superuser.
  space.total_bytes = static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
  space.free_bytes = static_cast<int64_t>(info.f_bfree) * static_cast<int64_t>(info.f_frsize);
  space.available_bytes = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
  FreeSpaceRules& rules = InjectedFreeSpace();
  std::lock_guard lock(rules.mutex);
  // The mount table is read only when overrides exist, and under the lock. An override replaces
  // both free and available bytes, but only when its key equals the mount point found here
  // exactly.
  if (!rules.free_bytes_by_mount.empty()) {
    const auto rule = rules.free_bytes_by_mount.find(MountPointOf(path));
    if (rule != rules.free_bytes_by_mount.end()) space.free_bytes = space.available_bytes = rule->second;
  }
  return space;
}

// An empty mount point clears every override, a negative byte count removes one, and any other
// value sets it.
void InjectFreeSpace(const std::string& mount_point, int64_t free_bytes) {
  FreeSpaceRules& rules = InjectedFreeSpace();
  std::lock_guard lock(rules.mutex);
  if (mount_point.empty()) {
    rules.free_bytes_by_mount.clear();
  } else if (free_bytes < 0) {
    rules.free_bytes_by_mount.erase(mount_point);
  } else {
    rules.free_bytes_by_mount[mount_point] = free_bytes;
  }
}

// Creating files in a folder needs search permission as well as write permission. access checks
// against the real user and group IDs.
bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace zv
