// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Processor, memory and operating-system facts that the inventory does not
// give, and the two developer reports built from them ("System Info" and
// "Check drives"). Everything is read below a root folder ("/" on a running
// system) so tests run on fixture trees; nothing here starts a process, and a
// missing source gives an empty text, -1 or 0 rather than an error.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace zv {

// Processor facts, in the formats the processor texts have always had:
// Architecture "AMD64", Identifier "Intel64 Family 6 Model 158 Stepping 10,
// GenuineIntel", Revision "9e0a" (model and stepping in hex).
struct TRProcessorInformation {
  int32_t Speed = 0;   // MHz
  int32_t Level = -1;  // processor family
  int32_t Count = -1;  // logical processors
  std::string Name;
  std::string Architecture;
  std::string Identifier;
  std::string Revision;
};

// From the text of /proc/cpuinfo: the first processor's fields and the count
// of processors.
TRProcessorInformation ParseCpuInfo(const std::string& cpuinfo);

class TCProcessorInformation {
 public:
  explicit TCProcessorInformation(std::string root = "/") : root_(std::move(root)) { Refresh(); }
  // Reads <root>/proc/cpuinfo again.
  void Refresh();
  int32_t ProcSpeed() const { return info_.Speed; }
  int32_t ProcLevel() const { return info_.Level; }
  int32_t ProcCount() const { return info_.Count; }
  const std::string& ProcName() const { return info_.Name; }
  const std::string& ProcArchitecture() const { return info_.Architecture; }
  const std::string& ProcIdentifier() const { return info_.Identifier; }
  const std::string& ProcRevision() const { return info_.Revision; }

 private:
  std::string root_;
  TRProcessorInformation info_;
};

// The texts "System Info" and the window's creation set. The caller owns
// them (the main window keeps one set for the process).
struct SystemTexts {
  std::string OsVersionText;  // "6.1.0-18-amd64"; after "System Info": "Linux 6.1.0-18-amd64 (#1 SMP ...)"
  std::string MemoryText;          // "Memory : 8,192 MB"; after "System Info": "8,589,934 KB"
  std::string ComputerName;
  std::string UserName;
};

// PRETTY_NAME of <root>/etc/os-release (usr/lib/os-release as fallback),
// else NAME, else "Linux"; empty when neither file can be read.
std::string OsProductName(const std::string& root = "/");
// MemTotal of <root>/proc/meminfo in bytes; 0 when unknown.
int64_t TotalPhysicalMemory(const std::string& root = "/");
// "Memory : " + MiB with separators + " MB".
std::string MemoryTextAtStart(int64_t total_bytes);
// Bytes / 1000 with separators + " KB".
std::string MemoryTextInKB(int64_t total_bytes);
// The creation forms of OsVersionText and MemoryText.
void ReadVersionAndMemory(SystemTexts& texts, const std::string& root = "/");
// The system panel's "Windows version" label: product + " (" + version + ")".
std::string WindowsVersionLabel(const SystemTexts& texts, const std::string& root = "/");

// A mounted drive as the reports list it (local and network filesystems,
// one per mount point, in mount-table order).
struct DriveEntry {
  std::string root;  // mount point
  DriveType type = DriveType::Unknown;
  int64_t total_bytes = 0;  // 0 when statvfs failed
  int64_t free_bytes = 0;
  std::string filesystem;  // "ext4"
  std::string label;       // volume label; empty when none
};
// Sizes come from statvfs of the running system's mount points.
std::vector<DriveEntry> ListDrives(const std::string& root = "/");

// Drive-type texts of the "Check drives" detail lines ("Fixed Disk", ...).
std::string DriveTypeText(DriveType type);

// Facts of one drive, named by its mount point, looked up in the mount table
// below the root on every call.
class TCHardDiskInformation {
 public:
  explicit TCHardDiskInformation(std::string root = "/") : root_(std::move(root)) {}
  // DriveTypeText of the drive; "Does not exist" when nothing is mounted there.
  std::string GetDrvType(const std::string& drive) const;
  std::string GetFileSysType(const std::string& drive) const;  // "ext4"
  std::string GetVolumeName(const std::string& drive) const;   // the label

 private:
  std::optional<DriveEntry> Find(const std::string& drive) const;
  std::string root_;
};

// The English name of the country of the system's default locale
// (<root>/etc/default/locale or etc/locale.conf, LANG), from the ISO 3166
// list of the iso-codes data; empty when either is missing.
std::string SystemCountryName(const std::string& root = "/");
// One line per disk in <root>/sys/block: device path, " ", its identifier
// (vendor, model and revision); CD drives, loop and RAM devices excluded.
std::string GetHDDName(const std::string& root = "/");
// ResolveLastIPv4 (platform/machine_files.h) of this machine's host name.
std::string GetLocalIP();
// Model number of the first ATA disk from its IDENTIFY data (SCSI VPD page
// 0x89 in sysfs, the answer libata keeps); empty when there is none.
std::string GetHDDID(const std::string& root = "/");

// What "System Info" needs besides files below the root.
struct SystemInfoInputs {
  std::string root = "/";
  int screen_width = 0;  // pixels; 0 × 0 without a display
  int screen_height = 0;
  std::tm local_time{};
  std::string user_name;
  std::vector<DriveEntry> drives;
};
// The same for the running machine: now, the current user, ListDrives().
SystemInfoInputs CurrentSystemInfoInputs(int screen_width, int screen_height);

// The "System Info" report. Sets OsVersionText and MemoryText in their
// "System Info" forms, ComputerName and UserName.
std::string SystemInfoText(SystemTexts& texts, const SystemInfoInputs& inputs);
// The page's labels after "System Info".
std::string ComputerUserLabel(const SystemTexts& texts);  // computer + "\" + user
std::string RamLabel(const SystemTexts& texts);           // MemoryText + " RAM"

// The "Check drives" report: one line and one list item per drive, then the
// detail additions (volume, processor, country, disks, address, disk id).
struct CheckDrivesReport {
  std::vector<std::string> drive_lines;  // Memo2
  std::vector<std::string> drive_roots;  // ComboBox1 items
  std::vector<std::string> details;      // Memo4, one entry per addition
};
// `volume_root` is the drive whose name, type and filesystem are detailed
// (the drive under test), as TCHardDiskInformation over `root` finds it.
CheckDrivesReport CheckDrives(const std::vector<DriveEntry>& drives, const std::string& volume_root,
                              const std::string& root = "/");

}  // namespace zv
