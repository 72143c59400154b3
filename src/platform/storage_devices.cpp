// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/storage_devices.h"

#include <libudev.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/file_facts.h"
#include "platform/trimmed.h"

namespace zv {
namespace fs = std::filesystem;
namespace {

// Returns nullopt only when the file cannot be opened; otherwise the whole text with leading and
// trailing whitespace (the newline sysfs ends each value with) cut off, which is an empty string
// for an empty or blank file.
std::optional<std::string> ReadTrimmed(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const auto not_space = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), not_space));
  text.erase(std::find_if(text.rbegin(), text.rend(), not_space).base(), text.end());
  return text;
}

// Yields `fallback` for a missing, blank or non-numeric file, and for a number too large for `long
// long`. A value that merely starts with digits counts, since stoll stops at the first non-digit
// ("512 x" gives 512).
int64_t ReadNumber(const fs::path& file, int64_t fallback = 0) {
  const auto text = ReadTrimmed(file);
  if (!text || text->empty()) return fallback;
  try {
    return std::stoll(*text);
  } catch (const std::exception&) {
    return fallback;
  }
}

// Kernel-name order: sdb before sdaa, vdb before vdz, nvme0n2 before nvme0n10.
bool KernelNameLess(const std::string& a, const std::string& b) {
  // Alternating runs of non-digits and digits ("nvme", 0, "n", 10).
  const auto runs = [](const std::string& s) {
    // Each part is a non-digit run and the number of the digit run after it, or -1 when none
    // follows: "nvme0n10" gives ("nvme", 0), ("n", 10); "sdaa" gives ("sdaa", -1); "0a" gives ("",
    // 0), ("a", -1).
    std::vector<std::pair<std::string, long>> parts;
    for (size_t i = 0; i < s.size();) {
      size_t j = i;
      while (j < s.size() && !std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      size_t k = j;
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
      parts.emplace_back(s.substr(i, j - i), k > j ? std::stol(s.substr(j, k - j)) : -1);
      i = k;
    }
    return parts;
  };
  // Compares part by part; a name whose parts all match a longer name's first parts sorts first.
  const auto ka = runs(a), kb = runs(b);
  for (size_t i = 0; i < std::min(ka.size(), kb.size()); ++i) {
    const std::string &ta = ka[i].first, &tb = kb[i].first;
    // Within one family ("sd", "vd") the kernel counts sdz, sdaa, ...
    if (ta.size() != tb.size() && ta.compare(0, 2, tb, 0, 2) == 0) return ta.size() < tb.size();
    if (ta != tb) return ta < tb;
    // Digit runs compare as numbers, so for nvme0n2 and nvme0n10 the parts match until ("n", 2)
    // against ("n", 10), and 2 < 10 puts nvme0n2 first.
    if (ka[i].second != kb[i].second) return ka[i].second < kb[i].second;
  }
  return ka.size() < kb.size();
}

// Block devices that are not drives: stacked ones (their filesystems resolve
// to the disk below), memory, optical and floppy drives.
bool IsDriveName(const std::string& name) {
  // `rfind(prefix, 0) == 0` is a starts-with test, so every name beginning with one of these
  // prefixes is dropped, not only the exact families.
  for (const char* prefix : {"dm-", "md", "ram", "zram", "sr", "fd"})
    if (name.rfind(prefix, 0) == 0) return false;
  return true;
}

// On the running system libudev answers, as it does for every other reader
// of the database; a recorded tree has only its files.
std::map<std::string, std::string> LiveUdevProperties(const std::string& device_number) {
  std::map<std::string, std::string> properties;
  unsigned major = 0, minor = 0;
  // `device_number` is "major:minor" such as "8:0"; anything else gives no properties.
  if (std::sscanf(device_number.c_str(), "%u:%u", &major, &minor) != 2) return properties;
  udev* context = udev_new();
  if (context == nullptr) return properties;
  // 'b' asks for the block device with that number; if udev has none, the map stays empty.
  if (udev_device* device = udev_device_new_from_devnum(context, 'b', makedev(major, minor))) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
      const char* value = udev_list_entry_get_value(entry);
      // A property with no value is kept with an empty string.
      properties[udev_list_entry_get_name(entry)] = value ? value : "";
    }
    udev_device_unref(device);
  }
  udev_unref(context);
  return properties;
}

std::map<std::string, std::string> UdevProperties(const std::string& root, const std::string& device_number) {
  // A recorded tree keeps the database as files named "b" + major:minor; an unopenable file gives
  // empty text and so an empty map.
  if (root == "/") return LiveUdevProperties(device_number);
  std::ifstream in(fs::path(root) / "run/udev/data" / ("b" + device_number));
  std::stringstream text;
  text << in.rdbuf();
  return ParseUdevProperties(text.str());
}

// The text of the first key `udev` holds with a value, or empty.
std::string FirstUdevText(const std::map<std::string, std::string>& udev, std::initializer_list<const char*> keys) {
  // Keys are tried in the order given; a key whose value is blank after trimming is passed over
  // for the next, so ID_MODEL serves when ID_MODEL_ENC holds only spaces.
  for (const char* key : keys) {
    const auto it = udev.find(key);
    if (it == udev.end()) continue;
    // `_ENC` values are decoded before trimming, so encoded blanks such as "\x20" at either end
    // are trimmed too.
    std::string text = std::string(key).ends_with("_ENC") ? DecodeUdevText(it->second) : it->second;
    if (const std::string trimmed = Trimmed(text); !trimmed.empty()) return trimmed;
  }
  return {};
}

// The found driver's name and the folder whose driver link named it; both empty when the walk
// finds none.
struct Controller {
  std::string driver;
  fs::path path;
};

// The first device above the disk with a driver that is not a SCSI upper
// layer (sd, sr): ahci above a SATA disk, nvme above a namespace, usb-storage
// above a stick, virtio_blk for a virtio disk.
Controller FindController(const fs::path& device, const fs::path& devices_root) {
  // The disk's own folder is checked first, then each parent; the walk stops at `devices_root` or
  // the filesystem root.
  for (fs::path p = device; !p.empty() && p != devices_root && p != p.parent_path(); p = p.parent_path()) {
    std::error_code ec;
    const fs::path link = fs::read_symlink(p / "driver", ec);
    if (ec) continue;
    // Upper-layer SCSI drivers link into the SCSI bus's driver folder; skipping them lets the walk
    // reach the host controller.
    if (link.string().find("/bus/scsi/") != std::string::npos) continue;
    // The link's last component is the driver's name, e.g. ".../drivers/ahci" gives "ahci".
    return {link.filename().string(), p};
  }
  return {};
}

struct ScsiAddress {
  int host, channel, target, lun;
};

// A SCSI device folder is named host:channel:target:lun.
std::optional<ScsiAddress> ScsiAddressOf(const fs::path& device) {
  // "2:0:0:0" gives host 2, channel 0, target 0, lun 0; "host2", "2:0:0" or "2:0:0:0x" give
  // nullopt.
  const std::string name = device.filename().string();
  int fields[4];
  const char* at = name.data();
  const char* end = name.data() + name.size();
  for (int i = 0; i < 4; ++i) {
    const auto [next, ec] = std::from_chars(at, end, fields[i]);
    // The first three numbers must each be followed by ':'; the fourth must end the name exactly.
    if (ec != std::errc() || next == at || (i < 3 ? (next == end || *next != ':') : next != end)) return std::nullopt;
    at = next + (i < 3 ? 1 : 0);
  }
  return ScsiAddress{fields[0], fields[1], fields[2], fields[3]};
}

std::optional<SysfsSpeed> LeadingSpeed(const fs::path& file) {
  const std::optional<std::string> text = ReadTrimmed(file);
  return text ? ParseSysfsSpeed(*text) : std::nullopt;
}

// 8.0 GT/s x4: 8e9 × 128/130 ÷ 8 × 4 ≈ 3,938,461,538 bytes/s after truncation; 2.5 GT/s x1 gives
// 2.5e9 × 0.8 ÷ 8 = 250,000,000.
std::optional<DriveLink> PcieLink(const fs::path& pci_device) {
  const auto speed = LeadingSpeed(pci_device / "current_link_speed");
  // A missing width file reads as 0 and so yields no link.
  const int64_t width = ReadNumber(pci_device / "current_link_width");
  if (!speed || width <= 0 || width > 32) return std::nullopt;  // PCIe links are x1 to x32
  // 2.5 and 5 GT/s code 8 bits in 10; 8 GT/s and faster 128 in 130.
  const double coding = speed->value < 8 ? 8.0 / 10 : 128.0 / 130;
  return DriveLink{"PCIe " + speed->word + " GT/s x" + std::to_string(width),
                   static_cast<int64_t>(speed->value * 1e9 * coding / 8 * static_cast<double>(width))};
}

// An ATA port's folder (".../ata3") holds its links ("link3/ata_link/link3").
std::optional<DriveLink> SataLink(const fs::path& device) {
  // Walks up to the first folder named "ata" plus a digit; "ata" alone or "ata_" names are passed
  // over.
  for (fs::path p = device; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    const std::string name = p.filename().string();
    if (name.rfind("ata", 0) != 0 || name.size() == 3 || !std::isdigit(static_cast<unsigned char>(name[3]))) continue;
    for (const std::string& link : FolderEntryNames(p.string())) {
      if (link.rfind("link", 0) != 0) continue;
      // The first link entry with a parseable speed wins; 6.0 Gbps gives 6e9 × 8/10 ÷ 8 =
      // 600,000,000 bytes/s.
      if (const auto speed = LeadingSpeed(p / link / "ata_link" / link / "sata_spd"))
        return DriveLink{"SATA " + speed->word + " Gbps", static_cast<int64_t>(speed->value * 1e9 * 8 / 10 / 8)};
    }
    // Only the first ATA port folder is searched: without a readable speed there, no link is
    // reported even if a higher folder matches.
    return std::nullopt;
  }
  return std::nullopt;
}

// The USB device above the disk is the first folder up with a "speed" (Mbit/s).
std::optional<DriveLink> UsbLink(const fs::path& device, const fs::path& devices_root) {
  for (fs::path p = device; !p.empty() && p != devices_root && p != p.parent_path(); p = p.parent_path()) {
    const auto speed = LeadingSpeed(p / "speed");
    if (!speed) continue;
    // USB 2 has no line code to take off; 5 Gbit/s codes 8b/10b, 10 and 20 Gbit/s 128b/132b.
    const double coding = speed->value <= 480 ? 1.0 : speed->value < 10000 ? 8.0 / 10 : 128.0 / 132;
    return DriveLink{"USB " + speed->word + " Mbps", static_cast<int64_t>(speed->value * 1e6 * coding / 8)};
  }
  return std::nullopt;
}

// Fills one disk's record from /sys/block/<name> under `root`, from udev, and from the device
// folder the block entry links to.
StorageDisk ReadDisk(const std::string& root, const std::string& name) {
  const fs::path block = fs::path(root) / "sys/block" / name;
  StorageDisk disk;
  disk.kernel_name = name;
  disk.device_path = "/dev/" + name;
  // Empty when there is no dev file; the udev lookup then finds nothing.
  disk.device_number = ReadTrimmed(block / "dev").value_or("");
  // E.g. 1,953,525,168 sectors give 1,000,204,886,016 bytes.
  disk.size_bytes = ReadNumber(block / "size") * 512;  // sysfs counts 512-byte sectors whatever the device
  // Defaults to 512 when the queue file is missing or unreadable.
  disk.logical_block_size = static_cast<int>(ReadNumber(block / "queue/logical_block_size", 512));
  disk.removable = ReadNumber(block / "removable") == 1;

  const fs::path device_link = block / "device";
  // sysfs cuts an ATA model to 16 characters and its firmware to 4; udev
  // keeps them whole. Its ID_MODEL has the blanks of ATA and SCSI models
  // made underscores, which the _ENC form keeps.
  const auto udev = UdevProperties(root, disk.device_number);
  disk.firmware = FirstUdevText(udev, {"ID_REVISION"});
  if (disk.firmware.empty())
    disk.firmware = ReadTrimmed(device_link / "rev").value_or(ReadTrimmed(device_link / "firmware_rev").value_or(""));
  const std::string vendor = ReadTrimmed(device_link / "vendor").value_or("");
  disk.model = FirstUdevText(udev, {"ID_MODEL_ENC", "ID_MODEL"});
  if (disk.model.empty()) disk.model = ReadTrimmed(device_link / "model").value_or("");
  // SATA disks report the vendor "ATA"; virtio disks a PCI vendor number.
  if (!vendor.empty() && vendor != "ATA" && vendor.rfind("0x", 0) != 0 && !disk.model.empty()) disk.model = vendor + " " + disk.model;
  // Serial comes from udev first, then the device's "serial", then the block entry's; a blank file
  // still sets the serial to an empty string, so it is unset only when none of the three exists.
  if (std::string serial = FirstUdevText(udev, {"ID_SERIAL_SHORT"}); !serial.empty()) disk.serial = std::move(serial);
  else disk.serial = ReadTrimmed(device_link / "serial");
  if (!disk.serial) disk.serial = ReadTrimmed(block / "serial");

  std::error_code ec;
  // Resolving the devices root the same way as the canonical device path lets `relative` and the
  // walks' stop test compare like paths.
  const fs::path devices_root = fs::weakly_canonical(fs::path(root) / "sys/devices", ec);
  // Fails for devices with no device link, such as loop devices, which then take the branch below;
  // `ec` reflects only this call.
  const fs::path device = fs::canonical(device_link, ec);
  if (!ec) {
    const Controller controller = FindController(device, devices_root);
    disk.driver = controller.driver;
    // E.g. "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0".
    disk.hardware_path = fs::relative(device, devices_root, ec).string();
    const std::string hardware = disk.hardware_path;
    // USB is tested first, so a USB bridge whose path also holds "/ata" counts as USB; NVMe and
    // virtio fall to "SCSI".
    disk.interface_type = hardware.find("/usb") != std::string::npos ? "USB" : hardware.find("/ata") != std::string::npos ? "IDE" : "SCSI";
    // Only a SCSI device folder named host:channel:target:lun sets the port; other disks are left
    // for NumberPorts.
    if (const auto address = ScsiAddressOf(device)) {
      disk.port = address->host;
      disk.bus = address->channel;
      disk.target = address->target;
      disk.lun = address->lun;
    }
    // For NVMe the controller folder is the PCI function, which holds the current link files.
    if (controller.driver == "nvme") disk.link = PcieLink(controller.path);
    else if (disk.interface_type == "IDE") disk.link = SataLink(device);
    else if (disk.interface_type == "USB") disk.link = UsbLink(device, devices_root);
  } else if (fs::exists(block / "loop")) {
    disk.driver = "loop";
    disk.interface_type = "SCSI";
    // A detached loop device has no backing file.
    disk.loop_backing_file = ReadTrimmed(block / "loop/backing_file");
    // The direct-I/O flag is read only when a backing file exists, so a detached loop device
    // leaves both unset.
    if (disk.loop_backing_file) disk.loop_direct_io = ReadNumber(block / "loop/dio") == 1;
  }

  // Partition folders are the subfolders holding a "partition" file; other subfolders (queue,
  // holders, ...) are skipped.
  for (const std::string& entry : FolderEntryNames(block.string())) {
    const fs::path folder = block / entry;
    if (!fs::exists(folder / "partition")) continue;
    StoragePartition partition;
    partition.kernel_name = entry;
    partition.number = static_cast<int>(ReadNumber(folder / "partition"));
    // Start and size are also in 512-byte sectors.
    partition.start_bytes = ReadNumber(folder / "start") * 512;
    partition.size_bytes = ReadNumber(folder / "size") * 512;
    partition.device_number = ReadTrimmed(folder / "dev").value_or("");
    disk.partitions.push_back(std::move(partition));
  }
  // Orders by kernel number, so sda2 comes before sda10 whatever the folder listing order.
  std::sort(disk.partitions.begin(), disk.partitions.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return disk;
}

// Non-SCSI controllers (NVMe, virtio, MMC) get port numbers after the SCSI
// hosts, one per controller, in disk order.
void NumberPorts(std::vector<StorageDisk>& disks, const std::string& root) {
  // SCSI-attached disks already have a port; numbering continues past the highest. With hosts 0
  // and 2 used, next is 3: two NVMe namespaces on one controller both get 3, a virtio disk then 4.
  int next = 0;
  for (const StorageDisk& d : disks)
    if (d.port) next = std::max(next, *d.port + 1);
  std::map<std::string, int> ports;
  std::error_code ec;
  const fs::path devices_root = fs::weakly_canonical(fs::path(root) / "sys/devices", ec);
  for (StorageDisk& d : disks) {
    // Disks with a port or an unknown driver are left as they are.
    if (d.port || d.driver.empty()) continue;
    const fs::path device = fs::canonical(fs::path(root) / "sys/block" / d.kernel_name / "device", ec);
    // With no resolvable device link (loop devices), the kernel name is the key, so each such disk
    // gets its own port.
    const std::string controller = ec ? d.kernel_name : FindController(device, devices_root).path.string();
    const auto [it, added] = ports.try_emplace(controller, next);
    if (added) ++next;
    d.port = it->second;
  }
}

// -1 means no disk, or no partition index to give.
struct DeviceLocation {
  int disk = -1;
  int partition = -1;
};

bool HasCompression(const MountEntry& mount) {
  // Commas around both option lists let each test match a whole option, so ",compress," does not
  // match "nocompress".
  const std::string options = "," + mount.super_options + "," + mount.mount_options + ",";
  if (mount.fstype == "btrfs") return options.find(",compress=") != std::string::npos || options.find(",compress-force=") != std::string::npos ||
                                      options.find(",compress,") != std::string::npos;
  if (mount.fstype == "f2fs") return options.find(",compress_algorithm=") != std::string::npos;
  return false;
}

// udev file-system types that are containers for other devices, not volumes.
bool IsContainerType(const std::string& type) {
  // These types hold swap or other devices, not filesystems, so they are not listed as volumes.
  return type == "swap" || type == "LVM2_member" || type == "linux_raid_member" || type == "crypto_LUKS";
}

}  // namespace

std::map<std::string, std::string> ParseUdevProperties(std::string_view text) {
  std::map<std::string, std::string> properties;
  size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a newline is still read, since a failed find is clamped to the text's
    // end.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.substr(0, 2) != "E:") continue;
    const size_t eq = line.find('=');
    // The key runs from after "E:" to the first '='; the value keeps any later '=', so
    // "E:ID_FS_LABEL=a=b" gives "a=b". Lines without '=' are skipped.
    if (eq != std::string_view::npos) properties[std::string(line.substr(2, eq - 2))] = std::string(line.substr(eq + 1));
  }
  return properties;
}

std::string DecodeUdevText(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    // `i + 3 < size` ensures two characters follow "\x", and from_chars must take both as hex;
    // "\x2" at the end or "\xzz" stays as written.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16).ptr == text.data() + i + 4) {
      decoded += static_cast<char>(value);
      // With the loop's ++i this steps past all four characters of the escape.
      i += 3;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

StorageInventory ScanStorage(const std::string& root) {
  StorageInventory inventory;
  const fs::path sys_block = fs::path(root) / "sys/block";
  std::vector<std::string> names = FolderEntryNames(sys_block.string());
  // Disk indexes follow this order.
  std::sort(names.begin(), names.end(), KernelNameLess);

  // Partitions are not under /sys/block, so their numbers are added from each disk's partition
  // list below.
  std::map<std::string, std::string> name_of_device;  // "8:1" -> "sda1", for every block device
  std::map<std::string, std::string> name_of_mapper;  // "vg-root" -> "dm-0"
  std::map<std::string, std::vector<std::string>> slaves_of;
  for (const std::string& name : names) {
    const fs::path block = sys_block / name;
    if (const auto dev = ReadTrimmed(block / "dev")) name_of_device[*dev] = name;
    if (const auto mapped = ReadTrimmed(block / "dm/name")) name_of_mapper[*mapped] = name;
    // Slaves are recorded for every block device, including the stacked ones that are not made
    // disks.
    slaves_of[name] = FolderEntryNames((block / "slaves").string());
    // Besides non-drive names, hidden devices and zero-size ones (an unattached loop device, a
    // reader with no medium) are skipped.
    if (!IsDriveName(name) || ReadNumber(block / "hidden") == 1 || ReadNumber(block / "size") == 0) continue;
    StorageDisk disk = ReadDisk(root, name);
    disk.index = static_cast<int>(inventory.disks.size());
    for (const StoragePartition& p : disk.partitions) name_of_device[p.device_number] = p.kernel_name;
    inventory.disks.push_back(std::move(disk));
  }
  NumberPorts(inventory.disks, root);

  // Follows only the first slave, at most 8 levels: LVM on LUKS on sda2 goes dm-1 → dm-0 → sda2
  // and yields sda's index and sda2's position. Using operator[] adds empty entries for unknown
  // names, which stop the walk.
  const auto locate = [&](const std::string& kernel_name) {
    std::string name = kernel_name;
    // Stacked devices resolve through their first slave to the disk below.
    for (int depth = 0; depth < 8 && !slaves_of[name].empty(); ++depth) name = slaves_of[name].front();
    for (StorageDisk& d : inventory.disks) {
      for (size_t p = 0; p < d.partitions.size(); ++p)
        if (d.partitions[p].kernel_name == name) return DeviceLocation{d.index, static_cast<int>(p)};
      if (d.kernel_name == name) {
        // A whole disk used directly gains a partition 0 spanning it once; a later match finds it
        // at the front, since no kernel partition has number 0.
        if (d.partitions.empty() || d.partitions.front().number != 0) {
          if (!d.partitions.empty()) return DeviceLocation{d.index, -1};  // a partitioned disk used whole: no offset to tell
          d.partitions.push_back({d.kernel_name, 0, 0, d.size_bytes, d.device_number});
        }
        return DeviceLocation{d.index, 0};
      }
    }
    return DeviceLocation{};
  };

  std::vector<std::string> used;  // kernel names that hold a mounted filesystem or a stacked device
  for (const MountEntry& mount : LocalVolumes(root)) {
    StorageVolume volume;
    volume.mount = mount;
    volume.filesystem = mount.fstype;
    volume.drive_type = DriveTypeOf(mount, root);
    volume.compressed = HasCompression(mount);
    std::string kernel_name;
    const auto by_number = name_of_device.find(std::to_string(mount.major) + ":" + std::to_string(mount.minor));
    // Major 0 is an anonymous device number (btrfs, tmpfs and the like), which names no block
    // device.
    if (by_number != name_of_device.end() && mount.major != 0) {
      kernel_name = by_number->second;
    } else if (mount.source.rfind("/dev/mapper/", 0) == 0 && name_of_mapper.count(mount.source.substr(12))) {
      kernel_name = name_of_mapper[mount.source.substr(12)];
    } else {
      // btrfs reports an anonymous device number; its source names the partition.
      for (const auto& [number, name] : name_of_device)
        if (mount.source == "/dev/" + name) kernel_name = name;
    }
    // Keeps the mount source when it is already under /dev/ or names no block device; otherwise
    // the kernel name is used, e.g. "/dev/sda1".
    volume.device_path = kernel_name.empty() || mount.source.rfind("/dev/", 0) == 0 ? mount.source : "/dev/" + kernel_name;
    if (!kernel_name.empty()) {
      const DeviceLocation at = locate(kernel_name);
      volume.disk = at.disk;
      volume.partition = at.partition;
      used.push_back(kernel_name);
      // A reverse lookup for the device number, which the udev entry is keyed by.
      const auto device = std::find_if(name_of_device.begin(), name_of_device.end(), [&](const auto& e) { return e.second == kernel_name; });
      if (device != name_of_device.end()) {
        const auto udev = UdevProperties(root, device->first);
        if (const auto label = udev.find("ID_FS_LABEL"); label != udev.end()) volume.label = label->second;
      }
    }
    struct statvfs info {};
    // The mount point is read below `root`: "/home" under "/srv/tree" is "/srv/tree/home". If
    // statvfs fails, size fields stay unset.
    if (statvfs((fs::path(root) / fs::path(mount.mount_point).relative_path()).c_str(), &info) == 0) {
      volume.block_size = static_cast<int64_t>(info.f_bsize);
      // Capacity and free space count fragments: 1000 blocks of 4096 bytes give 4,096,000.
      volume.capacity = static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
      volume.free_space = static_cast<int64_t>(info.f_bfree) * static_cast<int64_t>(info.f_frsize);
    }
    inventory.volumes.push_back(std::move(volume));
  }
  // Every slave of a stacked device counts as used, so partitions under LVM, md or LUKS are not
  // listed again below.
  for (const auto& [name, slaves] : slaves_of) used.insert(used.end(), slaves.begin(), slaves.end());

  // Partitions with no mounted filesystem are volumes too, known by what udev recorded.
  for (StorageDisk& d : inventory.disks) {
    const bool disk_used = std::find(used.begin(), used.end(), d.kernel_name) != used.end();
    // An unused, unpartitioned disk becomes partition 0 only when udev records a filesystem type
    // on it.
    if (d.partitions.empty() && !disk_used) {
      const auto udev = UdevProperties(root, d.device_number);
      if (udev.count("ID_FS_TYPE")) d.partitions.push_back({d.kernel_name, 0, 0, d.size_bytes, d.device_number});
    }
    for (size_t p = 0; p < d.partitions.size(); ++p) {
      const StoragePartition& partition = d.partitions[p];
      if (std::find(used.begin(), used.end(), partition.kernel_name) != used.end()) continue;
      // An extended partition shows in sysfs as 1 KiB or less.
      if (partition.size_bytes <= 1024) continue;  // an extended-partition container
      const auto udev = UdevProperties(root, partition.device_number);
      StorageVolume volume;
      // A missing or empty type leaves the filesystem unset, but the partition is still listed.
      if (const auto type = udev.find("ID_FS_TYPE"); type != udev.end() && !type->second.empty()) {
        if (IsContainerType(type->second)) continue;
        volume.filesystem = type->second;
      }
      if (const auto label = udev.find("ID_FS_LABEL"); label != udev.end()) volume.label = label->second;
      volume.device_path = "/dev/" + partition.kernel_name;
      volume.drive_type = d.removable ? DriveType::Removable : DriveType::Fixed;
      volume.disk = d.index;
      volume.partition = static_cast<int>(p);
      inventory.volumes.push_back(std::move(volume));
    }
  }

  // A missing file gives no swap files; the first line is the column header.
  std::ifstream swaps(fs::path(root) / "proc/swaps");
  std::string line;
  std::getline(swaps, line);  // header
  while (std::getline(swaps, line)) {
    std::istringstream fields(line);
    std::string path, type;
    // Only entries of type "file" are kept; the path is decoded from the form /proc/swaps writes
    // it in.
    if (fields >> path >> type && type == "file") inventory.swap_files.push_back(DecodeMountField(path));
  }
  return inventory;
}

std::optional<SysfsSpeed> ParseSysfsSpeed(std::string_view text) {
  // The first word: "8.0 GT/s PCIe" gives "8.0", "480" the whole text.
  const std::string_view word = text.substr(0, text.find(' '));
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // No link runs at a million of the unit its file counts in (GT/s, Gbps, Mbps).
  if (ec != std::errc() || end != word.data() + word.size() || !(value > 0) || !(value < 1e6)) return std::nullopt;
  return SysfsSpeed{value, std::string(word)};
}

std::string StorageDriverName(const StorageInventory& inventory, int port) {
  for (const StorageDisk& d : inventory.disks)
    if (d.port == port && !d.driver.empty()) return d.driver;
  return "MSAHCI?";
}

}  // namespace zv
