// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmi_providers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/machine_files.h"
#include "platform/smart_provider.h"
#include "platform/storage_devices.h"
#include "platform/volumes.h"

namespace zv {
namespace fs = std::filesystem;
namespace {

using V = WmiVariant;

// An absent value becomes a null variant rather than an empty string, so WQL null tests and the
// "NULL" cell text can tell a missing source from an empty one.
V Text(const std::optional<std::string>& text) { return text ? V::String(*text) : V(); }
template <typename T>
V Number(const std::optional<T>& value) {
  // Every present number is stored as an unsigned variant, whatever T is, and an absent one
  // becomes null.
  return value ? V::Unsigned(static_cast<uint64_t>(*value)) : V();
}

// Only the first line is read, and trailing blanks, tabs and a carriage return are trimmed. A
// missing or empty file gives nullopt. A first line of blanks alone gives an empty string, which
// DmiField then turns into nullopt.
std::optional<std::string> ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
  return line;
}

// An object path needs a host, also where the kernel names none.
std::string SystemName(const std::string& root) {
  const std::string name = HostName(root);
  return name.empty() ? "localhost" : name;
}

// NoRootDir and Unknown both fall through to "Unknown".
std::string DriveTypeDescription(DriveType type) {
  switch (type) {
    case DriveType::Removable: return "Removable Disk";
    case DriveType::Fixed: return "Local Fixed Disk";
    case DriveType::Network: return "Network Connection";
    case DriveType::Optical: return "CD-ROM Disc";
    case DriveType::RamDisk: return "RAM Disk";
    default: return "Unknown";
  }
}

// The mounted volume that holds `path`, chosen as the mount table would.
const StorageVolume* VolumeHolding(const StorageInventory& inventory, const std::string& path) {
  // Walking volumes in inventory order, HoldsBetter keeps the one with the longest mount point
  // holding `path`, and the later of two volumes over one point. Unmounted volumes are passed
  // over, so `best` always has a mount to dereference.
  const StorageVolume* best = nullptr;
  for (const StorageVolume& v : inventory.volumes)
    if (v.mount && HoldsBetter(*v.mount, path, best ? &*best->mount : nullptr)) best = &v;
  return best;
}

std::string VolumeDeviceId(const StorageVolume& v) {
  // A volume with a disk index, or one that is not mounted, is named by its device path. Only a
  // mounted volume with no disk gets the joined form, for example "tmpfs:/dev/shm".
  if (v.disk >= 0 || !v.mount) return v.device_path;
  return v.mount->source + ":" + v.mount->mount_point;  // no block device: the source alone is not unique (tmpfs)
}

WmiInstance DiskDriveInstance(const StorageDisk& d, const std::string& host) {
  // The four SCSI properties are null together when the disk has no port. SCSIPort goes through
  // value_or only to obtain an int, since scsi() has already checked the port.
  const auto scsi = [&d](int value) { return d.port ? V::Unsigned(static_cast<uint64_t>(value)) : V(); };
  // Also built from an empty StorageDisk at registration, so every expression here must work on a
  // default record. TotalSectors clamps the block size to at least 1: a 1000204886016-byte disk
  // with 512-byte sectors gives 1953525168.
  return {
        {"BytesPerSector", V::Unsigned(static_cast<uint64_t>(d.logical_block_size))},
        {"Caption", V::String(d.model.empty() ? d.kernel_name : d.model)},
        {"CreationClassName", V::String("Win32_DiskDrive")},
        {"Description", V::String("Disk drive")},
        {"DeviceID", V::String(d.device_path)},
        {"FirmwareRevision", V::String(d.firmware)},
        {"Index", V::Unsigned(static_cast<uint64_t>(d.index))},
        {"InterfaceType", V::String(d.interface_type)},
        {"MediaLoaded", V::Boolean(true)},
        {"MediaType", V::String(d.removable ? "Removable Media" : "Fixed hard disk media")},
        {"Model", V::String(d.model)},
        {"Name", V::String(d.device_path)},
        {"Partitions", V::Unsigned(d.partitions.size())},
        {"PNPDeviceID", d.hardware_path.empty() ? V() : V::String(d.hardware_path)},
        {"SCSIBus", scsi(d.bus)},
        {"SCSILogicalUnit", scsi(d.lun)},
        {"SCSIPort", scsi(d.port.value_or(0))},
        {"SCSITargetID", scsi(d.target)},
        {"SerialNumber", Text(d.serial)},
        {"Size", V::Unsigned(static_cast<uint64_t>(d.size_bytes))},
        {"Status", V::String("OK")},
        {"SystemName", V::String(host)},
        {"TotalSectors", V::Unsigned(static_cast<uint64_t>(d.size_bytes / std::max(d.logical_block_size, 1)))},
  };
}

std::vector<WmiInstance> DiskDrives(const StorageInventory& inventory, const std::string& host) {
  std::vector<WmiInstance> instances;
  for (const StorageDisk& d : inventory.disks) instances.push_back(DiskDriveInstance(d, host));
  return instances;
}

// DeviceID, Caption and Name are all the PartitionKey text, the same key that both link classes
// put in their object paths, so those links resolve to these instances.
WmiInstance PartitionInstance(const StorageDisk& d, const StoragePartition& p, const std::string& host) {
  const std::string key = PartitionKey(d.index, p.number);
  // NumberOfBlocks uses the disk's logical block size with the same floor of 1: a 524288000-byte
  // partition on 512-byte blocks gives 1024000.
  return {
          {"BlockSize", V::Unsigned(static_cast<uint64_t>(d.logical_block_size))},
          {"Caption", V::String(key)},
          {"CreationClassName", V::String("Win32_DiskPartition")},
          {"DeviceID", V::String(key)},
          {"DiskIndex", V::Unsigned(static_cast<uint64_t>(d.index))},
          {"Index", V::Unsigned(static_cast<uint64_t>(p.number))},
          {"Name", V::String(key)},
          {"NumberOfBlocks", V::Unsigned(static_cast<uint64_t>(p.size_bytes / std::max(d.logical_block_size, 1)))},
          {"Size", V::Unsigned(static_cast<uint64_t>(p.size_bytes))},
          {"StartingOffset", V::Unsigned(static_cast<uint64_t>(p.start_bytes))},
          {"SystemName", V::String(host)},
  };
}

std::vector<WmiInstance> DiskPartitions(const StorageInventory& inventory, const std::string& host) {
  std::vector<WmiInstance> instances;
  for (const StorageDisk& d : inventory.disks)
    for (const StoragePartition& p : d.partitions) instances.push_back(PartitionInstance(d, p, host));
  return instances;
}

// The loop over candidates is the outer one, so /boot/efi wins even when /boot comes first in the
// inventory. "/" is returned even if no volume is mounted there.
std::string SystemVolumeMount(const StorageInventory& inventory) {
  for (const char* boot : {"/boot/efi", "/boot"})
    for (const StorageVolume& v : inventory.volumes)
      if (v.mount && v.mount->mount_point == boot) return boot;
  return "/";
}

// An unmounted volume has a nullopt mount point, which never equals "/" or system_mount. Such a
// volume is neither boot nor system, has a null DriveLetter, and uses its device path as Caption
// and Name.
WmiInstance VolumeInstance(const StorageVolume& v, const std::string& host, const std::string& system_mount, bool page_file) {
  const std::optional<std::string> mount_point = v.mount ? std::optional(v.mount->mount_point) : std::nullopt;
  return {
        {"BlockSize", Number(v.block_size)},
        {"BootVolume", V::Boolean(mount_point == "/")},
        {"Capacity", Number(v.capacity)},
        {"Caption", V::String(mount_point.value_or(v.device_path))},
        {"Compressed", V::Boolean(v.compressed)},
        {"DeviceID", V::String(VolumeDeviceId(v))},
        {"DriveLetter", Text(mount_point)},
        {"DriveType", V::Unsigned(static_cast<uint64_t>(v.drive_type))},
        {"FileSystem", Text(v.filesystem)},
        {"FreeSpace", Number(v.free_space)},
        {"Label", Text(v.label)},
        {"Name", V::String(mount_point.value_or(v.device_path))},
        {"PageFilePresent", V::Boolean(page_file)},
        {"SystemName", V::String(host)},
        {"SystemVolume", V::Boolean(mount_point == system_mount)},
  };
}

std::vector<WmiInstance> Volumes(const StorageInventory& inventory, const std::string& host) {
  const std::string system_mount = SystemVolumeMount(inventory);
  // The set is keyed by element addresses in inventory.volumes, which are the addresses the loop
  // below tests. A swap file that no mounted volume holds marks nothing.
  std::set<const StorageVolume*> with_page_file;
  for (const std::string& swap : inventory.swap_files)
    if (const StorageVolume* v = VolumeHolding(inventory, swap)) with_page_file.insert(v);
  std::vector<WmiInstance> instances;
  for (const StorageVolume& v : inventory.volumes)
    instances.push_back(VolumeInstance(v, host, system_mount, with_page_file.count(&v) > 0));
  return instances;
}

// `v` is mounted.
WmiInstance LogicalDiskInstance(const StorageVolume& v, const std::string& host) {
  const std::string& mount_point = v.mount->mount_point;
  // Only Fixed and Removable get a MediaType number; network, optical and RAM disks leave it null.
  // An absent label becomes an empty VolumeName rather than null.
  const V media = v.drive_type == DriveType::Fixed ? V::Unsigned(12) : v.drive_type == DriveType::Removable ? V::Unsigned(11) : V();
  return {
        {"Caption", V::String(mount_point)},
        {"Compressed", V::Boolean(v.compressed)},
        {"CreationClassName", V::String("Win32_LogicalDisk")},
        {"Description", V::String(DriveTypeDescription(v.drive_type))},
        {"DeviceID", V::String(mount_point)},
        {"DriveType", V::Unsigned(static_cast<uint64_t>(v.drive_type))},
        {"FileSystem", Text(v.filesystem)},
        {"FreeSpace", Number(v.free_space)},
        {"MediaType", media},
        {"Name", V::String(mount_point)},
        {"Size", Number(v.capacity)},
        {"SystemName", V::String(host)},
        {"VolumeName", V::String(v.label.value_or(""))},
  };
}

std::vector<WmiInstance> LogicalDisks(const StorageInventory& inventory, const std::string& host) {
  std::vector<WmiInstance> instances;
  // Unmounted volumes are skipped because LogicalDiskInstance dereferences v.mount.
  for (const StorageVolume& v : inventory.volumes)
    if (v.mount) instances.push_back(LogicalDiskInstance(v, host));
  return instances;
}

std::vector<WmiInstance> DiskToPartitionLinks(const StorageInventory& inventory, const std::string& host) {
  std::vector<WmiInstance> instances;
  // Each link quotes the drive's device path and the partition's key through WmiObjectPath,
  // spelled exactly as the two instance classes spell their DeviceIDs.
  for (const StorageDisk& d : inventory.disks)
    for (const StoragePartition& p : d.partitions)
      instances.push_back({
          {"Antecedent", V::String(WmiObjectPath(host, "Win32_DiskDrive", "DeviceID", d.device_path))},
          {"Dependent", V::String(WmiObjectPath(host, "Win32_DiskPartition", "DeviceID", PartitionKey(d.index, p.number)))},
      });
  return instances;
}

std::vector<WmiInstance> LogicalDiskToPartitionLinks(const StorageInventory& inventory, const std::string& host) {
  std::vector<WmiInstance> instances;
  for (const StorageVolume& v : inventory.volumes) {
    // v.disk and v.partition are positions in inventory.disks and in that disk's partitions
    // vector. The numbers in the key come from d.index and p.number instead.
    if (!v.mount || v.disk < 0 || v.partition < 0) continue;
    const StorageDisk& d = inventory.disks[static_cast<size_t>(v.disk)];
    const StoragePartition& p = d.partitions[static_cast<size_t>(v.partition)];
    // EndingAddress is the last byte inside the partition: starting at 1048576 with 1048576 bytes,
    // it ends at 2097151.
    instances.push_back({
        {"Antecedent", V::String(WmiObjectPath(host, "Win32_DiskPartition", "DeviceID", PartitionKey(d.index, p.number)))},
        {"Dependent", V::String(WmiObjectPath(host, "Win32_LogicalDisk", "DeviceID", v.mount->mount_point))},
        {"EndingAddress", V::Unsigned(static_cast<uint64_t>(p.start_bytes + p.size_bytes - 1))},
        {"StartingAddress", V::Unsigned(static_cast<uint64_t>(p.start_bytes))},
    });
  }
  return instances;
}

std::vector<WmiInstance> OperatingSystems(const std::string& root) {
  const OsRelease release = ReadOsRelease(root);
  // Without an os-release the caption is "Linux". An empty kernel release leaves BuildNumber and
  // Version null.
  const std::string caption = release.found ? release.ProductName() : "Linux";
  const std::string kernel_release = KernelText("osrelease", root);
  const std::optional<std::string> kernel = kernel_release.empty() ? std::nullopt : std::optional(kernel_release);
  const std::string machine = MachineHardwareName();
  // Names such as x86_64, aarch64 or ppc64le contain "64". s390x is listed by name because it
  // lacks that substring.
  const bool is_64 = machine.find("64") != std::string::npos || machine == "s390x";
  const std::string host = SystemName(root);
  return {{
      {"BuildNumber", Text(kernel)},
      {"Caption", V::String(caption)},
      {"CSName", V::String(host)},
      {"FreePhysicalMemory", Number(MemInfoKiB("MemAvailable", root))},
      {"Manufacturer", Text(release.Field("NAME"))},
      {"Name", V::String(caption + "|/")},
      {"OSArchitecture", V::String(is_64 ? "64-bit" : "32-bit")},
      {"TotalVisibleMemorySize", Number(MemInfoKiB("MemTotal", root))},
      {"Version", Text(kernel)},
  }};
}

// A missing file and an empty first line both give nullopt, so a blank DMI attribute becomes null.
std::optional<std::string> DmiField(const std::string& root, const char* name) {
  auto text = ReadLine(fs::path(root) / "sys/class/dmi/id" / name);
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Without this folder, BaseBoards and Bioses return no instance at all rather than one filled with
// nulls.
bool HasDmi(const std::string& root) { return fs::is_directory(fs::path(root) / "sys/class/dmi/id"); }

std::vector<WmiInstance> BaseBoards(const std::string& root) {
  if (!HasDmi(root)) return {};
  return {{
      {"Manufacturer", Text(DmiField(root, "board_vendor"))},
      {"Product", Text(DmiField(root, "board_name"))},
      {"SerialNumber", Text(DmiField(root, "board_serial"))},
      {"Tag", V::String("Base Board")},
      {"Version", Text(DmiField(root, "board_version"))},
  }};
}

// "MM/DD/YYYY" as a management date-time.
std::optional<std::string> DmiDate(const std::optional<std::string>& date) {
  // Anything but ten characters with slashes at positions 2 and 5 gives nullopt. Otherwise
  // "MM/DD/YYYY" is reordered to "YYYYMMDD" and followed by a zero time and zero offset.
  if (!date || date->size() != 10 || (*date)[2] != '/' || (*date)[5] != '/') return std::nullopt;
  return date->substr(6, 4) + date->substr(0, 2) + date->substr(3, 2) + "000000.000000+000";
}

std::vector<WmiInstance> Bioses(const std::string& root) {
  if (!HasDmi(root)) return {};
  // The version text serves as Name, SMBIOSBIOSVersion and SoftwareElementID alike. SerialNumber
  // comes from product_serial.
  const auto version = DmiField(root, "bios_version");
  return {{
      {"Manufacturer", Text(DmiField(root, "bios_vendor"))},
      {"Name", Text(version)},
      {"ReleaseDate", Text(DmiDate(DmiField(root, "bios_date")))},
      {"SerialNumber", Text(DmiField(root, "product_serial"))},
      {"SMBIOSBIOSVersion", Text(version)},
      {"SoftwareElementID", Text(version)},
      {"SoftwareElementState", V::Unsigned(3)},
      {"TargetOperatingSystem", V::Unsigned(0)},
  }};
}

// Socket designations of the processor structures (type 4) of the DMI table:
// byte 4 of the formatted area numbers the string that names the socket.
std::vector<std::optional<std::string>> SocketDesignations(const std::string& root) {
  std::vector<std::optional<std::string>> sockets;
  // Entries 4-0, 4-1 and so on are read until the first that cannot be opened, so a gap ends the
  // list.
  for (int n = 0;; ++n) {
    std::ifstream in(fs::path(root) / "sys/firmware/dmi/entries" / ("4-" + std::to_string(n)) / "raw", std::ios::binary);
    if (!in) break;
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<std::string> socket;
    // Byte 1 of an SMBIOS structure is the length of its formatted area, and the NUL-terminated
    // strings follow it; the check keeps that offset inside the data. A byte 4 of 0 means no
    // string and leaves nullopt.
    if (raw.size() > 4 && static_cast<unsigned char>(raw[1]) <= raw.size()) {
      const int wanted = static_cast<unsigned char>(raw[4]);
      size_t at = static_cast<unsigned char>(raw[1]);
      // Strings are numbered from 1, and the walk stops at the empty string that closes the set.
      // With "CPU0", "Socket A" and wanted 2, the walk skips "CPU0" and takes "Socket A".
      for (int index = 1; wanted > 0 && at < raw.size() && raw[at] != '\0'; ++index) {
        const size_t end = raw.find('\0', at);
        if (index == wanted) socket = raw.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end + 1;
      }
    }
    // A nullopt is pushed when no name was found, keeping each position equal to the entry number
    // that Processors pairs with its n-th package.
    sockets.push_back(socket);
  }
  return sockets;
}

// A physical package built from CPU records: `first` supplies the descriptive fields, `logical`
// counts the records, and `cores` collects distinct core ids.
struct Package {
  CpuRecord first;  // its first logical processor
  int logical = 0;
  std::set<std::string> cores;
};

std::vector<WmiInstance> Processors(const std::string& root) {
  std::map<int, Package> packages;
  // A missing or unparsable "physical id" files the record under package 0, so a machine reporting
  // no ids yields a single package.
  for (CpuRecord& record : ReadCpuInfo(root)) {
    if (!record.Has("processor")) continue;
    int id = 0;
    try {
      id = record.Has("physical id") ? std::stoi(record.Field("physical id")) : 0;
    } catch (const std::exception&) {
    }
    Package& package = packages[id];
    package.cores.insert(record.Has("core id") ? record.Field("core id") : record.Field("processor"));
    if (package.logical++ == 0) package.first = std::move(record);
  }

  const auto sockets = SocketDesignations(root);
  std::vector<WmiInstance> instances;
  // Packages come in ascending physical id and are numbered CPU0, CPU1, and so on. The n-th
  // package takes the n-th DMI socket name, or null when there are fewer entries.
  int n = 0;
  for (auto& [id, package] : packages) {
    const CpuRecord& f = package.first;
    const auto field = [&f](const char* key) { return f.Has(key) ? std::optional(f.Field(key)) : std::nullopt; };
    std::optional<std::string> caption;
    if (f.Has("cpu family") && f.Has("model") && f.Has("stepping")) {
      // "AuthenticAMD" gives AMD64, and every other vendor, an absent one included, gives Intel64.
      // An example caption is "Intel64 Family 6 Model 158 Stepping 10".
      const std::string family = field("vendor_id") == "AuthenticAMD" ? "AMD64" : "Intel64";
      caption = family + " Family " + f.Field("cpu family") + " Model " + f.Field("model") + " Stepping " + f.Field("stepping");
    }
    const std::optional<int32_t> mhz = CpuClockMhz(f);
    // MaxClockSpeed prefers the rated clock of the machine and falls back to the first processor's
    // current clock.
    const std::optional<int32_t> rated = RatedClockMhz(root);
    const std::optional<int32_t> max_mhz = rated ? rated : mhz;
    int cores = static_cast<int>(package.cores.size());
    try {
      // A parsable "cpu cores" field overrides the count of distinct core ids.
      if (f.Has("cpu cores")) cores = std::stoi(f.Field("cpu cores"));
    } catch (const std::exception&) {
    }
    instances.push_back({
        {"Caption", Text(caption)},
        {"CurrentClockSpeed", Number(mhz)},
        {"DeviceID", V::String("CPU" + std::to_string(n))},
        {"Manufacturer", Text(field("vendor_id"))},
        {"MaxClockSpeed", Number(max_mhz)},
        {"Name", Text(field("model name"))},
        {"NumberOfCores", V::Unsigned(static_cast<uint64_t>(cores))},
        {"NumberOfLogicalProcessors", V::Unsigned(static_cast<uint64_t>(package.logical))},
        {"SocketDesignation", static_cast<size_t>(n) < sockets.size() ? Text(sockets[static_cast<size_t>(n)]) : V()},
        {"Status", V::String("OK")},
    });
    ++n;
  }
  return instances;
}

std::vector<WmiInstance> BootConfigurations() {
  return {{
      {"BootDirectory", V::String("/boot")},
      {"Caption", V::String("/boot")},
      {"ConfigurationPath", V::String("/")},
      {"Description", V::String("/boot")},
      {"Name", V::String("BootConfiguration")},
      {"ScratchDirectory", V::String("/tmp")},
      {"TempDirectory", V::String("/tmp")},
  }};
}

// A class's property names, taken from an instance built from an empty
// record so the list cannot drift from what the provider fills.
std::vector<std::string> NamesOf(const std::vector<WmiInstance>& sample) {
  // Only the first instance's names are taken. An empty sample gives none, which is why classes
  // whose providers may return nothing list their properties by hand below.
  std::vector<std::string> names;
  if (!sample.empty())
    for (const auto& [name, value] : sample.front()) names.push_back(name);
  return names;
}

}  // namespace

// PartitionKey(0, 1) gives "Disk #0, Partition #1".
std::string PartitionKey(int disk, int partition) { return "Disk #" + std::to_string(disk) + ", Partition #" + std::to_string(partition); }

// For host HOST, class Win32_LogicalDisk, key DeviceID and value a"b, the result is
// \\HOST\root\cimv2:Win32_LogicalDisk.DeviceID="a\"b".
std::string WmiObjectPath(const std::string& host, const std::string& class_name, const std::string& key, const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "\\\\" + host + "\\root\\cimv2:" + class_name + "." + key + "=\"" + escaped + "\"";
}

WmiProviders LinuxWmiProviders(const std::string& root, std::shared_ptr<const StorageInventory> storage) {
  WmiProviders providers;
  // The storage namespace is added empty, so queries against it fail on the class rather than the
  // namespace until other code registers there.
  providers.AddNamespace(WmiProviders::kDefaultNamespace);
  providers.AddNamespace(kWmiStorageNamespace);
  struct Entry {
    const char* name;
    std::vector<std::string> properties;
    std::vector<std::string> keys;
    std::function<std::vector<WmiInstance>()> enumerate;
  };
  // Each storage class answers with the instances `make` builds from a scan
  // and the host name.
  const auto from_storage = [root, storage](std::vector<WmiInstance> (*make)(const StorageInventory&, const std::string&)) {
    // The enumerator holds its own copy of the shared pointer, keeping a given inventory alive as
    // long as the providers. Without one, every query rescans. The host name is looked up at every
    // enumeration.
    return [root, storage, make] { return storage ? make(*storage, SystemName(root)) : make(ScanStorage(root), SystemName(root)); };
  };
  // The volume sample is given an empty mount because VolumeInstance and LogicalDiskInstance read
  // through v.mount.
  const StorageDisk disk;
  StorageVolume mounted;
  mounted.mount = MountEntry{};
  // Win32_OperatingSystem reads the machine's files once here just to learn its property names.
  const std::vector<Entry> entries{
      {"Win32_DiskDrive", NamesOf({DiskDriveInstance(disk, "")}), {"DeviceID"}, from_storage(DiskDrives)},
      {"Win32_DiskPartition", NamesOf({PartitionInstance(disk, {}, "")}), {"DeviceID"}, from_storage(DiskPartitions)},
      {"Win32_Volume", NamesOf({VolumeInstance(mounted, "", "", false)}), {"DeviceID"}, from_storage(Volumes)},
      {"Win32_LogicalDisk", NamesOf({LogicalDiskInstance(mounted, "")}), {"DeviceID"}, from_storage(LogicalDisks)},
      {"Win32_DiskDriveToDiskPartition", {"Antecedent", "Dependent"}, {"Antecedent", "Dependent"}, from_storage(DiskToPartitionLinks)},
      {"Win32_LogicalDiskToPartition", {"Antecedent", "Dependent", "EndingAddress", "StartingAddress"}, {"Antecedent", "Dependent"},
       from_storage(LogicalDiskToPartitionLinks)},
      {"Win32_OperatingSystem", NamesOf(OperatingSystems(root)), {"Name"}, [root] { return OperatingSystems(root); }},
      {"Win32_BaseBoard", {"Manufacturer", "Product", "SerialNumber", "Tag", "Version"}, {"Tag"}, [root] { return BaseBoards(root); }},
      {"Win32_BIOS",
       {"Manufacturer", "Name", "ReleaseDate", "SerialNumber", "SMBIOSBIOSVersion", "SoftwareElementID", "SoftwareElementState", "TargetOperatingSystem"},
       {"Name", "SoftwareElementID", "SoftwareElementState", "TargetOperatingSystem"},
       [root] { return Bioses(root); }},
      {"Win32_Processor",
       {"Caption", "CurrentClockSpeed", "DeviceID", "Manufacturer", "MaxClockSpeed", "Name", "NumberOfCores", "NumberOfLogicalProcessors",
        "SocketDesignation", "Status"},
       {"DeviceID"},
       [root] { return Processors(root); }},
      {"Win32_BootConfiguration", NamesOf(BootConfigurations()), {"Name"}, [] { return BootConfigurations(); }},
  };
  // Register sorts each property list, so answer columns follow that order rather than the order
  // written here.
  for (const Entry& e : entries) providers.Register(WmiProviders::kDefaultNamespace, e.name, {e.properties, e.keys, e.enumerate});
  RegisterSmartProvider(providers, root);
  return providers;
}

}  // namespace zv
