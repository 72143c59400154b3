// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/system_info.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/text_format.h"
#include "platform/data_home.h"
#include "platform/file_facts.h"
#include "platform/machine_files.h"
#include "platform/trimmed.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Longer user and computer names are cut to this many characters in SystemInfoText.
constexpr size_t kMaxNameLength = 255;  // computer and user names

std::optional<std::string> ReadFile(const fs::path& path) { return ReadSmallFile(path.string()); }

// First line of a file, trimmed; empty when the file cannot be read.
std::string ReadLine(const fs::path& path) {
  // A file with no newline gives its whole text, trimmed.
  const auto text = ReadFile(path);
  return text ? Trimmed(text->substr(0, text->find('\n'))) : "";
}

// Only the text up to the first blank or tab is parsed, and trailing non-digits are ignored: "3.5"
// gives 3, while text starting with no digit gives nothing.
std::optional<int64_t> ToInteger(std::string_view text, int base = 10) {
  text = text.substr(0, text.find_first_of(" \t"));
  // For base 16 a leading "0x" is dropped, so "0xd08" parses as 0xd08.
  if (base == 16 && text.rfind("0x", 0) == 0) text.remove_prefix(2);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// An empty ostype file, or none, falls back to "Linux".
std::string OsType(const std::string& root) {
  const std::string type = KernelText("ostype", root);
  return type.empty() ? "Linux" : type;
}

std::string Hex(int64_t value, int width, bool upper) {
  char buffer[24];
  // The width is zero-padded: model 158 and stepping 10 with width 2 give "9e" and "0a"; 24 bytes
  // hold any 16 hex digits.
  std::snprintf(buffer, sizeof buffer, upper ? "%0*llX" : "%0*llx", width, static_cast<unsigned long long>(value));
  return buffer;
}

// Labels in /dev/disk/by-label escape blanks and the like as \xHH.
std::string DecodeUdevName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // "My\x20Disk" decodes to "My Disk"; both hex digits must exist, and an escape that doesn't
    // parse is copied as it stands.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      if (const auto byte = ToInteger(name.substr(i + 2, 2), 16)) {
        out += static_cast<char>(*byte);
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

std::string VolumeLabel(const std::string& root, const std::string& source) {
  // The link target and the mount source are compared by file name only, so "/dev/sda1" matches a
  // link to "../../sda1"; the first such label wins, and none gives "".
  const std::string device = fs::path(source).filename().string();
  const std::string by_label = root + "/dev/disk/by-label";
  for (const std::string& name : FolderEntryNames(by_label)) {
    const std::string target = LinkTarget(by_label + "/" + name);
    if (!target.empty() && fs::path(target).filename() == device) return DecodeUdevName(name);
  }
  return "";
}

std::vector<std::string> BlockDevices(const std::string& root) { return FolderEntryNames(root + "/sys/block"); }

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator is added only once output is non-empty, so empty leading parts add no separator:
  // "", "a" joins to "a".
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

}  // namespace

TRProcessorInformation ParseCpuInfo(const std::string& cpuinfo) {
  TRProcessorInformation info;
  // The facts are the first processor's; what precedes it in the file
  // (s390's preamble) fills what its own lines leave out.
  CpuRecord first;
  int processors = 0;
  // Records before the first "processor" record and the first processor's own record are merged
  // into `first`; later processors are only counted.
  for (const CpuRecord& record : ParseCpuInfoRecords(cpuinfo)) {
    if (record.Has("processor")) ++processors;
    if (processors <= 1) first.fields.insert(record.fields.begin(), record.fields.end());
  }
  const auto field = [&first](const char* key) { return first.Field(key); };
  // With no processor record the count keeps its default.
  if (processors > 0) info.Count = processors;
  info.Name = field("model name");
  info.Speed = CpuClockMhz(first).value_or(0);

  const std::string vendor = field("vendor_id");
  const auto family = ToInteger(field("cpu family"));
  const auto model = ToInteger(field("model"));
  const auto stepping = ToInteger(field("stepping"));
  if (!vendor.empty() && family) {  // x86: other vendors' cpuinfo (s390) has no family
    // The flags are padded with blanks so only the whole flag "lm" matches, not a flag that merely
    // contains it.
    const bool long_mode = (" " + field("flags") + " ").find(" lm ") != std::string::npos;
    info.Architecture = long_mode ? "AMD64" : "x86";
    info.Level = static_cast<int32_t>(*family);
    if (model && stepping) {
      // Without long mode the prefix is "x86"; with it, GenuineIntel gives "Intel64" and every
      // other vendor "AMD64".
      const std::string prefix = !long_mode ? "x86" : vendor == "GenuineIntel" ? "Intel64" : "AMD64";
      info.Identifier = prefix + " Family " + std::to_string(*family) + " Model " + std::to_string(*model) + " Stepping " +
                        std::to_string(*stepping) + ", " + vendor;
      // Model 158 and stepping 10 give the revision "9e0a".
      info.Revision = Hex(*model, 2, false) + Hex(*stepping, 2, false);
    }
  } else if (const auto arch = ToInteger(field("CPU architecture"))) {
    info.Architecture = *arch >= 8 ? "ARM64" : "ARM";
    info.Level = static_cast<int32_t>(*arch);
    // The part is hex and printed in upper case at its own width: "0xd08" becomes "D08", giving
    // "ARMv8 Family 8 Model D08 Revision 3, " and the implementer as written.
    const auto part = ToInteger(field("CPU part"), 16);
    const auto revision = ToInteger(field("CPU revision"));
    if (part && revision) {
      info.Identifier = "ARMv" + std::to_string(*arch) + " Family " + std::to_string(*arch) + " Model " + Hex(*part, 1, true) +
                        " Revision " + std::to_string(*revision) + ", " + field("CPU implementer");
    }
  }
  return info;
}

void TCProcessorInformation::Refresh() {
  // A missing cpuinfo parses as empty text, leaving every field at its default.
  info_ = ParseCpuInfo(ReadSmallFile(root_ + "/proc/cpuinfo").value_or(""));
  // Processors whose cpuinfo has no clock (ARM) still report a rated one.
  if (info_.Speed == 0) info_.Speed = RatedClockMhz(root_).value_or(0);
}

std::string OsProductName(const std::string& root) { return ReadOsRelease(root).ProductName(); }

// MemTotal is in KiB; a missing entry gives 0 bytes.
int64_t TotalPhysicalMemory(const std::string& root) { return MemInfoKiB("MemTotal", root).value_or(0) * 1024; }

std::string MemoryTextAtStart(int64_t total_bytes) {
  // Binary megabytes, no decimals: 17,179,869,184 bytes give "Memory : 16384 MB".
  return "Memory : " + FormatFixed(total_bytes / 1024.0L / 1024.0L, 0) + " MB";
}

// Decimal kilobytes: 17,179,869,184 bytes give 17,179,869 KB in thousands form.
std::string MemoryTextInKB(int64_t total_bytes) { return FormatThousands(total_bytes / 1000) + " KB"; }

void ReadVersionAndMemory(SystemTexts& texts, const std::string& root) {
  // SystemInfoText also writes OsVersionText and MemoryText, in other forms; whichever runs last
  // decides the texts.
  texts.OsVersionText = KernelText("osrelease", root);
  texts.MemoryText = MemoryTextAtStart(TotalPhysicalMemory(root));
}

std::string WindowsVersionLabel(const SystemTexts& texts, const std::string& root) {
  return OsProductName(root) + " (" + texts.OsVersionText + ")";
}

std::vector<DriveEntry> ListDrives(const std::string& root) {
  std::vector<DriveEntry> drives;
  for (const MountEntry& mount : ReadMounts(root)) {
    // Only local and network file systems are listed.
    if (!IsLocalFilesystem(mount.fstype) && !IsNetworkFilesystem(mount.fstype)) continue;
    // A later mount over the same point hides the earlier one.
    std::erase_if(drives, [&](const DriveEntry& earlier) { return earlier.root == mount.mount_point; });
    DriveEntry drive{mount.mount_point, DriveTypeOf(mount, root), 0, 0, mount.fstype, VolumeLabel(root, mount.source)};
    // Sizes are those of this machine's mounts, not of a recorded tree.
    if (root == "/") {
      if (const VolumeSpace space = QueryVolumeSpace(mount.mount_point); space.ok) {
        drive.total_bytes = space.total_bytes;
        drive.free_bytes = space.free_bytes;
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::string DriveTypeText(DriveType type) {
  switch (type) {
    case DriveType::Unknown: return "Unable to Determine";
    case DriveType::NoRootDir: return "Does not exist";
    case DriveType::Removable: return "Removable Drive (Floppy)";
    case DriveType::Fixed: return "Fixed Disk";
    case DriveType::Network: return "Remote or Network Drive";
    case DriveType::Optical: return "CD-ROM Drive";
    case DriveType::RamDisk: return "RAM Drive";
  }
  return "";
}

std::optional<DriveEntry> TCHardDiskInformation::Find(const std::string& drive) const {
  // Mounts are read anew on every call, so each of the three Get functions reads them again; the
  // entry found is the last mount over that point.
  for (DriveEntry& entry : ListDrives(root_))
    if (entry.root == drive) return std::move(entry);
  return std::nullopt;
}

std::string TCHardDiskInformation::GetDrvType(const std::string& drive) const {
  const auto entry = Find(drive);
  // A drive that isn't mounted reads as NoRootDir, "Does not exist".
  return DriveTypeText(entry ? entry->type : DriveType::NoRootDir);
}

std::string TCHardDiskInformation::GetFileSysType(const std::string& drive) const {
  const auto entry = Find(drive);
  return entry ? entry->filesystem : "";
}

std::string TCHardDiskInformation::GetVolumeName(const std::string& drive) const {
  const auto entry = Find(drive);
  return entry ? entry->label : "";
}

std::string SystemCountryName(const std::string& root) {
  std::string lang;
  // The first file with a non-empty LANG wins, so etc/default/locale comes before etc/locale.conf.
  for (const char* file : {"etc/default/locale", "etc/locale.conf"}) {
    auto fields = ParseAssignments(ReadFile(fs::path(root) / file).value_or(""));
    if (!fields["LANG"].empty()) {
      lang = fields["LANG"];
      break;
    }
  }
  const size_t underscore = lang.find('_');
  if (underscore == std::string::npos) return "";
  // The territory lies between '_' and the first '.' or '@': "en_GB.UTF-8" gives "GB",
  // "de_AT@euro" gives "AT"; without either mark it runs to the end.
  const std::string territory = lang.substr(underscore + 1, lang.find_first_of(".@", underscore) - underscore - 1);
  const auto list = ReadFile(fs::path(root) / "usr/share/iso-codes/json/iso_3166-1.json");
  if (!list || territory.empty()) return "";
  // Parsing with exceptions off yields a discarded value for bad JSON, which fails the object
  // check and gives "".
  const nlohmann::json countries = nlohmann::json::parse(*list, nullptr, false);
  if (!countries.is_object() || !countries.contains("3166-1")) return "";
  for (const auto& country : countries["3166-1"]) {
    if (country.value("alpha_2", "") != territory) continue;
    // The common name is preferred over the official name when the entry has one.
    return country.value("common_name", country.value("name", ""));
  }
  return "";
}

std::string GetHDDName(const std::string& root) {
  std::vector<std::string> lines;
  for (const std::string& name : BlockDevices(root)) {
    const fs::path device = fs::path(root) / "sys/block" / name / "device";
    // Devices with no device folder (loop, RAM, device-mapper) are left out, as are SCSI type 5
    // devices on the next line.
    if (!StatusOf(device.string(), true).directory()) continue;                  // loop, RAM, device-mapper
    if (ReadLine(device / "type") == "5") continue;          // CD and DVD drives
    std::vector<std::string> identifier;
    // The identifier parts are read only when a model file exists; otherwise the line is just
    // "/dev/<name> " with a trailing blank.
    if (StatusOf((device / "model").string(), true).ok()) {
      for (const char* part : {"vendor", "model", "rev", "firmware_rev"})
        if (std::string text = ReadLine(device / part); !text.empty()) identifier.push_back(text);
    }
    lines.push_back("/dev/" + name + " " + Joined(identifier, " "));
  }
  // Lines are joined with CR LF.
  return Joined(lines, "\r\n");
}

std::string GetLocalIP() { return ResolveLastIPv4(HostName()); }

std::string GetHDDID(const std::string& root) {
  // VPD page 0x89 holds the 512 bytes of IDENTIFY DEVICE from byte 60; the
  // model number is words 27..46, each word's bytes swapped.
  constexpr size_t kIdentifyStart = 60, kModelStart = kIdentifyStart + 27 * 2, kModelLength = 40;
  for (const std::string& name : BlockDevices(root)) {
    const fs::path device = fs::path(root) / "sys/block" / name / "device";
    // Only the first device whose vendor reads "ATA" is used: a page on it too short for the model
    // (fewer than 154 bytes) ends the search with an empty result.
    if (ReadLine(device / "vendor") != "ATA") continue;
    const std::string page = ReadFile(device / "vpd_pg89").value_or("");
    if (page.size() < kModelStart + kModelLength) return "";
    std::string model = page.substr(kModelStart, kModelLength);
    // Undoes the byte swap within each 16-bit word.
    for (size_t i = 0; i + 1 < model.size(); i += 2) std::swap(model[i], model[i + 1]);
    // NUL padding becomes blanks so that Trimmed removes it.
    std::replace(model.begin(), model.end(), '\0', ' ');
    return Trimmed(model);
  }
  return "";
}

SystemInfoInputs CurrentSystemInfoInputs(int screen_width, int screen_height) {
  SystemInfoInputs inputs;
  inputs.screen_width = screen_width;
  inputs.screen_height = screen_height;
  const std::time_t now = std::time(nullptr);
  // localtime_r fills the caller's struct instead of a shared one.
  localtime_r(&now, &inputs.local_time);
  inputs.user_name = CurrentUserName();
  inputs.drives = ListDrives();
  return inputs;
}

std::string SystemInfoText(SystemTexts& texts, const SystemInfoInputs& in) {
  const std::string os_type = OsType(in.root);
  std::string text = "OS type:\n " + os_type;
  texts.OsVersionText =
      os_type + " " + KernelText("osrelease", in.root) + " (" + KernelText("version", in.root) + ")";
  text += "\n\rScreen resolution:  " + std::to_string(in.screen_width) + "x" + std::to_string(in.screen_height);
  text += "\nCurrent time:  " + std::to_string(in.local_time.tm_hour) + ":" + std::to_string(in.local_time.tm_min);

  texts.MemoryText = MemoryTextInKB(TotalPhysicalMemory(in.root));
  texts.UserName = in.user_name.substr(0, kMaxNameLength);
  texts.ComputerName = HostName(in.root).substr(0, kMaxNameLength);

  const std::string uptime = ReadLine(fs::path(in.root) / "proc/uptime");
  // The first field of /proc/uptime is seconds: "12345.67" gives 12,345,670 ms, 205 min and 3 h;
  // an empty line gives 0.
  const auto uptime_ms = static_cast<int64_t>(std::strtod(uptime.c_str(), nullptr) * 1000);
  text += "Computer on for " + std::to_string(uptime_ms / 60000) + " min ( >" + std::to_string(uptime_ms / 3600000) + " h)\n";

  text += "\nDrives:\n";
  for (const DriveEntry& drive : in.drives) {
    // Drive types whose numeric value is 0 or 1 are skipped, and kTypeNames is indexed by that
    // value, so its order must follow DriveType's.
    if (static_cast<int>(drive.type) <= 1) continue;
    static constexpr const char* kTypeNames[] = {"", "", "Removable", "Fixed", "Network", "CD-ROM", "RAM"};
    // A mount point may carry any byte: it is shown escaped, never as a line break.
    text += "   " + EscapeControlCharacters(drive.root) + ": " + kTypeNames[static_cast<int>(drive.type)];
    // Only fixed, network and RAM drives show sizes, in decimal MB (1,000,000 bytes); other types
    // end their line bare.
    if (drive.type == DriveType::Fixed || drive.type == DriveType::Network || drive.type == DriveType::RamDisk) {
      text += "  (Size: " + std::to_string(drive.total_bytes / 1000000) + " Mb; Free: " +
              std::to_string(drive.free_bytes / 1000000) + " Mb)\n";
    } else {
      text += "\n";
    }
  }
  return text + "\r";
}

std::string ComputerUserLabel(const SystemTexts& texts) { return texts.ComputerName + "\\" + texts.UserName; }

std::string RamLabel(const SystemTexts& texts) { return texts.MemoryText + " RAM"; }

CheckDrivesReport CheckDrives(const std::vector<DriveEntry>& drives, const std::string& volume_root, const std::string& root) {
  CheckDrivesReport report;
  for (const DriveEntry& drive : drives) {
    std::string type;
    switch (drive.type) {
      case DriveType::Fixed:
        // Only fixed drives carry sizes; network drives and other types not named here get an
        // empty type, so their line ends in a blank.
        type = "DRIVE_FIXEDTot= " + std::to_string(drive.total_bytes / 1000000) + "Free= " +
               std::to_string(drive.free_bytes / 1000000);
        break;
      case DriveType::Removable: type = "DRIVE_REMOVABLE"; break;
      case DriveType::Optical: type = "DRIVE_CDROM"; break;
      case DriveType::RamDisk: type = "DRIVE_RAMDISK"; break;
      default: break;
    }
    report.drive_lines.push_back(EscapeControlCharacters(drive.root) + " " + type);
    report.drive_roots.push_back(drive.root);
  }

  const TCHardDiskInformation disks(root);
  // The three lookups each read the mounts again; a volume root that isn't mounted gives an empty
  // name and file system and "Does not exist".
  report.details.push_back("Volume name " + disks.GetVolumeName(volume_root));
  report.details.push_back("Drive type " + disks.GetDrvType(volume_root));
  report.details.push_back("Filesystem " + disks.GetFileSysType(volume_root));

  const TCProcessorInformation processor(root);
  report.details.push_back("Proc Name " + processor.ProcName());
  report.details.push_back("Proc Architecture " + processor.ProcArchitecture());
  report.details.push_back("Processor Identifier " + processor.ProcIdentifier());
  report.details.push_back("Revision " + processor.ProcRevision());
  report.details.push_back("Processor Count " + std::to_string(processor.ProcCount()));
  report.details.push_back("Processor Speed " + std::to_string(processor.ProcSpeed()));

  report.details.push_back("Country " + SystemCountryName(root));
  report.details.push_back(GetHDDName(root));
  report.details.push_back(GetLocalIP());
  // The details always come in this order; the HDD name, IP and HDD ID entries are pushed even
  // when empty.
  report.details.push_back(GetHDDID(root));
  return report;
}

}  // namespace zv
