// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SMART host writes: the developer check of the 320 Series SSDs through the
// query layer, and the host-writes report of any drive for the command line.
// Only read commands ever reach a drive.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"
#include "platform/wmi_query.h"
#include "sysinfo/drive_database.h"

namespace zv {

inline constexpr const char* kNoSmartResult = "No SMART result";
inline constexpr const char* kSmartBytesFile = "ares.txt";

// "test SMART": the first MSStorageDriver_ATAPISmartData instance whose
// InstanceName contains "G3" and one more character; shows the InstanceName
// of the row `disk_row` (SpinEdit3), saves the VendorSpecific bytes one per
// line to `folder`/ares.txt (a new 0600 file renamed into place: a link
// there is replaced, never followed) and shows "320 Series <GB>GB Host Writes" from
// the raw value at offsets 139 to 142 (units of 32 MiB).
void WmiTesting2(const WmiProviders& providers, Host& host, int disk_row, const std::string& folder);

// "320 Series " + raw × 32 / 1024 (shortest form) + "GB Host Writes".
std::string HostWrites320Text(uint32_t raw_32mib_units);

// One ATA attribute entry of a SMART data page.
struct SmartAttribute {
  int id = 0;
  int value = 0;     // normalised current value
  uint64_t raw = 0;  // 48-bit raw value
};
// The non-empty entries of the 30-entry attribute table of an ATA page.
std::vector<SmartAttribute> ParseSmartAttributes(const std::vector<uint8_t>& page);

// What a write counter of an ATA attribute page counts, and in which unit,
// for one model family. Vendors pick their own units for 241, 246 and 233
// (512-byte LBAs, 32 MiB, GiB), so a counter is converted only for the
// families known: those of smartmontools' drive database where it is
// installed, then those of the table below; every other drive shows its raw
// value and says that the unit is unknown.
struct WriteUnitRule {
  std::string_view family;  // as the smartmontools drive database names it
  std::string_view models;  // ECMAScript pattern the whole model must match
  int attribute;
  WriteCounter counts;
  uint64_t unit_bytes;
  std::string_view unit;
};
// The project's own table, for drives the database misses or where it is missing.
std::span<const WriteUnitRule> WriteUnitRules();
// The rules of `database` first, then the project's table.
std::vector<WriteUnitRule> KnownWriteUnits(const std::vector<DriveDatabaseRule>& database);
// The first rule of `model` for `attribute` among the installed database's
// and the project's; nullptr when its unit is unknown.
const WriteUnitRule* FindWriteUnit(const std::string& model, int attribute);
const WriteUnitRule* FindWriteUnitIn(std::span<const WriteUnitRule> rules, const std::string& model, int attribute);

// What the host-writes report says of the drive under test.
struct SmartReport {
  std::string device;
  std::string protocol;                   // "ATA" or "NVMe"
  std::optional<uint64_t> host_writes_bytes;
  // Where the figure comes from, with its unit; without a figure, the raw
  // value of a counter whose unit is unknown (or too large to convert).
  std::string host_writes_source;
  std::optional<uint64_t> nand_writes_bytes;  // what the flash itself wrote
  std::string nand_writes_source;
  std::optional<uint64_t> power_on_hours;
  std::optional<int> percentage_used;     // NVMe
  std::optional<SmartAttribute> wear;     // ATA wear-levelling attribute
  std::string error;                      // empty on success
};

// From an ATA page: host and NAND writes from the counters WriteUnitRules
// gives `model`, power-on hours from attribute 9, wear from the first of 177,
// 231, 233 and 202.
SmartReport AtaSmartReport(const std::vector<uint8_t>& page, const std::string& model);
// The same with the write units of `rules` (KnownWriteUnits, WriteUnitRules).
SmartReport AtaSmartReport(const std::vector<uint8_t>& page, const std::string& model,
                           std::span<const WriteUnitRule> rules);
// From an NVMe SMART / health log: Data Units Written × 512,000 bytes,
// power-on hours and percentage used.
SmartReport NvmeSmartReport(const std::vector<uint8_t>& log);
// Reads PhysicalDriveName's SMART data (NVMe by its name, ATA otherwise).
// `model` is the drive model for the unit rule. Needs root.
SmartReport QuerySmartReport(const RunSettings& settings);
// The report as the command line prints it, one fact a line.
std::vector<std::string> SmartReportLines(const SmartReport& report);

}  // namespace zv
