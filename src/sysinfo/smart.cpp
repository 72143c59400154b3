// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/smart.h"

#include <charconv>
#include <regex>
#include <sstream>
#include <system_error>

#include "core/text_format.h"
#include "platform/data_home.h"
#include "platform/replace_file.h"
#include "platform/smart_provider.h"
#include "platform/wmi_providers.h"

namespace zv {
namespace {

// The raw value of the 320 Series' host-writes attribute is read from these four entries (139 to
// 142) of the VendorSpecific list, low byte first, so a list needs at least 143 entries.
constexpr size_t kFirstRawByte = 139;
constexpr size_t kBytesNeeded = kFirstRawByte + 4;
constexpr int kAttributeEntries = 30;
constexpr uint64_t k32MiB = 32ULL * 1024 * 1024;
// Bytes per NVMe Data Unit: 2,000,000 units written give 2,000,000 × 512,000 = 1,024,000,000,000
// bytes.
constexpr uint64_t kNvmeDataUnit = 512'000;

// Splits the WMI byte list at '|': "1|2||3" gives "1", "2", "", "3"; a trailing '|' adds no empty
// entry, and an empty text gives no entries.
std::vector<std::string> SplitBytes(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

// Little-endian, the low 64 bits of a 16-byte NVMe counter; a counter beyond
// 2^64 reads as the largest value rather than wrapping.
uint64_t NvmeCounter(const std::vector<uint8_t>& log, size_t at) {
  // The caller must make sure log holds at least at + 16 bytes; NvmeSmartReport's size check
  // covers offsets 48 and 128.
  uint64_t value = 0;
  for (size_t i = 8; i < 16; ++i)
    if (log[at + i] != 0) return UINT64_MAX;
  for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(log[at + i]) << (8 * i);
  return value;
}

// The first entry with this id wins; a page that repeats an id shows only its first entry.
std::optional<SmartAttribute> Attribute(const std::vector<SmartAttribute>& attributes, int id) {
  for (const SmartAttribute& a : attributes)
    if (a.id == id) return a;
  return std::nullopt;
}

// Each row from the smartmontools drive database (drivedb.h): the family's
// entry and the attribute preset that names the counter's unit.
constexpr uint64_t kLba = 512;
constexpr uint64_t kGiB = 1ULL << 30;
constexpr std::string_view kPhisonModels =
    "KINGSTON  ?SA400(M8|S37)(120|240|480|960)G|KINGSTON SUV300S37A(120|240|480)G|Corsair Force LE(200)? SSD|"
    "PNY CS(900|1311|2211) (120|240|480|500|960)GB SSD|Patriot (Blast|Blaze|Flare|Ignite)|"
    "Patriot Burst( (120|240|480|960)GB)?|GOODRAM IRIDIUM PRO";
constexpr std::string_view kMarvellSanDiskModels =
    "SanDisk SDSSDH3.*|SanDisk SSD PLUS .*|SanDisk (SDSSDHII|Ultra II ).*|SanDisk SDSSDXPS?[0-9]*G|SanDisk SDSSDA-.*|"
    "SanDisk SSD G5 BICS4";
// Order matters: FindWriteUnitIn and AtaSmartReport take the first row whose model pattern and
// attribute match, so a narrower family must come before a broader pattern that also matches its
// models.
constexpr WriteUnitRule kWriteUnitRules[] = {
    // Intel 320 Series, 730 and DC S35x0/3610/3700 Series SSDs:
    // "-v 225,raw48,Host_Writes_32MiB", "-v 241,raw48,Host_Writes_32MiB".
    {"Intel SSDs", "INTEL.*", 225, WriteCounter::Host, k32MiB, "32 MiB"},
    {"Intel SSDs", "INTEL.*", 241, WriteCounter::Host, k32MiB, "32 MiB"},
    // "Dell Certified Intel S3520/S4x00 Series SSDs" report no INTEL prefix;
    // "Kingston branded X25-V SSDs" are Intel's: "-v 225,raw48,Host_Writes_32MiB".
    {"Dell Certified Intel SSDs", "SSDSC(2|K)(J|B)B.*7R.?|SSDSC(2K|KK)(B|G).*(7R|8R).?", 225, WriteCounter::Host, k32MiB,
     "32 MiB"},
    {"Kingston branded X25-V SSDs", "KINGSTON SSDNow 40GB", 225, WriteCounter::Host, k32MiB, "32 MiB"},
    // "Silicon Motion based SSDs": "-v 241,raw48,Host_Writes_32MiB". Before
    // the Crucial row: the BX100 and BX200 are Silicon Motion drives.
    {"Silicon Motion based SSDs",
     "ADATA (SP550|SU(630|650(NS38)?|655|[89]00))|CORSAIR FORCE LX SSD|CT(120|250|500|1000)BX100SSD1|"
     "CT(240|480|960)BX200SSD1",
     241, WriteCounter::Host, k32MiB, "32 MiB"},
    // "Samsung based SSDs" leaves 241 at the default preset,
    // "-v 241,raw48,Total_LBAs_Written".
    {"Samsung based SSDs", "(SAMSUNG|Samsung) .*", 241, WriteCounter::Host, kLba, "512-byte LBAs"},
    // "Crucial/Micron BX/MX1/2/3/500, M5/600, 1100 SSDs":
    // "-v 246,raw48,Total_LBAs_Written".
    // BX300/BX500 and MX500 carry no "Crucial_" prefix; Micron 1100, 1300,
    // M500IT, M510 and M550 report "Micron_" or "MTFDD" models.
    {"Crucial/Micron Client SSDs", "Crucial_CT.*|CT[0-9]+(BX300|BX500|MX500)SSD[0-9]|Micron_.*|MTFDD[AK].*", 246,
     WriteCounter::Host, kLba, "512-byte LBAs"},
    // "SandForce Driven SSDs": "-v 241,raw48,Lifetime_Writes_GiB"; its 233 is
    // "SandForce_Internal", a unit the database doesn't name.
    {"SandForce Driven SSDs",
     "KINGSTON S(V300|H103|KC300|E100)S3.*|Corsair Force (3|GT|GS)( SSD)?|ADATA SSD S(396|510|599) .*|ADATA SP[389]00|"
     "SanDisk SDSSDA(120|240|480)G|SanDisk SDSSDX(60|120|240|480)GG25",
     241, WriteCounter::Host, kGiB, "GiB"},
    // "Phison Driven SSDs": "-v 241,raw48,Lifetime_Writes_GiB",
    // "-v 233,raw48,Flash_Writes_GiB"; its 246 is "Total_Erase_Count".
    {"Phison Driven SSDs", kPhisonModels, 241, WriteCounter::Host, kGiB, "GiB"},
    {"Phison Driven SSDs", kPhisonModels, 233, WriteCounter::Nand, kGiB, "GiB"},
    // "Marvell based SanDisk SSDs": "-v 241,raw48,Total_Writes_GiB",
    // "-v 233,raw48,Total_NAND_Writes_GiB".
    {"Marvell based SanDisk SSDs", kMarvellSanDiskModels, 241, WriteCounter::Host, kGiB, "GiB"},
    {"Marvell based SanDisk SSDs", kMarvellSanDiskModels, 233, WriteCounter::Nand, kGiB, "GiB"},
};

// Models as drives report them may carry padding blanks. A database's
// pattern that std::regex can't take matches nothing.
bool Matches(const WriteUnitRule& rule, const std::string& model) {
  // The regex is built anew on each call. The blanks around the group let padded models such as "
  // INTEL SSDSA2CW120G3 " match while the rest of the model must still match the whole pattern.
  try {
    return std::regex_match(model, std::regex("\\s*(" + std::string(rule.models) + ")\\s*"));
  } catch (const std::regex_error&) {
    return false;
  }
}

// Built once, on the first call, from the installed database followed by the project's table, and
// kept for the program's life, so pointers that FindWriteUnit returns stay valid.
const std::vector<WriteUnitRule>& InstalledWriteUnits() {
  static const std::vector<WriteUnitRule> rules = KnownWriteUnits(InstalledDriveDatabase());
  return rules;
}

}  // namespace

std::span<const WriteUnitRule> WriteUnitRules() { return kWriteUnitRules; }

std::vector<WriteUnitRule> KnownWriteUnits(const std::vector<DriveDatabaseRule>& database) {
  std::vector<WriteUnitRule> rules;
  // Database rows go first so that, for a model both know, the installed database's unit wins over
  // the project's row.
  for (const DriveDatabaseRule& r : database) rules.push_back({r.family, r.models, r.attribute, r.counts, r.unit_bytes, r.unit});
  rules.insert(rules.end(), std::begin(kWriteUnitRules), std::end(kWriteUnitRules));
  return rules;
}

// The returned pointer points into `rules`, so it lives only as long as the storage behind the
// span.
const WriteUnitRule* FindWriteUnitIn(std::span<const WriteUnitRule> rules, const std::string& model, int attribute) {
  for (const WriteUnitRule& rule : rules)
    if (rule.attribute == attribute && Matches(rule, model)) return &rule;
  return nullptr;
}

const WriteUnitRule* FindWriteUnit(const std::string& model, int attribute) {
  return FindWriteUnitIn(InstalledWriteUnits(), model, attribute);
}

std::string HostWrites320Text(uint32_t raw_32mib_units) {
  // Long double keeps the fraction: raw 3200 gives 3200 × 32 / 1024 = 100, so "320 Series 100GB
  // Host Writes"; raw 16 gives 0.5.
  return "320 Series " + FormatShortest(raw_32mib_units * 32.0L / 1024.0L) + "GB Host Writes";
}

void WmiTesting2(const WmiProviders& providers, Host& host, int disk_row, const std::string& folder) {
  const WmiAnswer answer = WmiQuery(providers, kWmiStorageNamespace,
                                    "SELECT * FROM MSStorageDriver_ATAPISmartData WHERE InstanceName LIKE '%G3_%'");
  // At least two rows are needed because the bytes are always read from row 1, column 14.
  if (answer.property_count <= 0 || answer.table.RowCount() < 2) {
    host.ShowMessage(kNoSmartResult);
    return;
  }
  const WmiResultTable& table = answer.table;
  // An out-of-range column reads as an empty string, so a short row gives an empty byte list
  // instead of an out-of-bounds read.
  const auto cell = [&table](int row, size_t column) {
    const auto& cells = table.cells[static_cast<size_t>(row)];
    return column < cells.size() ? cells[column] : std::string();
  };
  const std::vector<std::string> bytes = SplitBytes(cell(1, 14));
  // A row outside the table shows no InstanceName, but the check still runs.
  if (disk_row >= 0 && disk_row < table.RowCount()) host.ShowMessage("InstanceName (5) >" + cell(disk_row, 5));

  std::string lines;
  for (const std::string& b : bytes) lines += b + '\n';
  try {
    // The file is written before the length check, so even a list too short for the figure is
    // saved.
    ReplaceFileContents(folder + "/" + kSmartBytesFile, lines);
  } catch (const std::system_error& error) {
    // The figure below comes from the answer, not the file: it still shows.
    host.ShowError(error.what());
  }

  // A list that stops short of entry 142 ends the check after saving the file, with the count
  // found and the count needed.
  if (bytes.size() < kBytesNeeded) {
    host.ShowMessage("The SMART data holds " + std::to_string(bytes.size()) + " bytes; the host writes need " +
                     std::to_string(kBytesNeeded) + ".");
    return;
  }
  uint32_t raw = 0;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& text = bytes[kFirstRawByte + i];
    unsigned value = 0;
    // Each entry must be only decimal digits, with a value from 0 to 255; a blank, a sign or
    // trailing text ends the check with the bad entry shown.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 255) {
      host.ShowMessage("The SMART data is not a list of bytes (entry " + std::to_string(kFirstRawByte + i) + ": \"" +
                       text + "\").");
      return;
    }
    raw |= value << (8 * i);
  }
  host.ShowMessage(HostWrites320Text(raw));
}

std::vector<SmartAttribute> ParseSmartAttributes(const std::vector<uint8_t>& page) {
  std::vector<SmartAttribute> attributes;
  for (int k = 0; k < kAttributeEntries; ++k) {
    // Entries are 12 bytes each and start at offset 2: entry 29 starts at 350 and needs 362 bytes,
    // and the loop stops at the first entry that doesn't fit.
    const size_t at = 2 + 12 * static_cast<size_t>(k);
    if (at + 12 > page.size()) break;
    // An id of 0 marks an unused slot; it is skipped, not taken as the end of the table.
    if (page[at] == 0) continue;
    SmartAttribute a;
    a.id = page[at];
    a.value = page[at + 3];
    // Raw bytes at + 5 to at + 10 form a 48-bit little-endian value.
    for (size_t i = 0; i < 6; ++i) a.raw |= static_cast<uint64_t>(page[at + 5 + i]) << (8 * i);
    attributes.push_back(a);
  }
  return attributes;
}

SmartReport AtaSmartReport(const std::vector<uint8_t>& page, const std::string& model) {
  return AtaSmartReport(page, model, InstalledWriteUnits());
}

SmartReport AtaSmartReport(const std::vector<uint8_t>& page, const std::string& model,
                           std::span<const WriteUnitRule> rules) {
  SmartReport report;
  report.protocol = "ATA";
  // A page shorter than kSmartPageSize gives only the protocol and the error; no attributes are
  // parsed.
  if (page.size() < kSmartPageSize) {
    report.error = "The SMART data page holds " + std::to_string(page.size()) + " of " +
                   std::to_string(kSmartPageSize) + " bytes.";
    return report;
  }
  const std::vector<SmartAttribute> attributes = ParseSmartAttributes(page);
  // The first counter of `kind` that the family has and the page holds.
  const auto convert = [&](WriteCounter kind, std::optional<uint64_t>& bytes, std::string& source) {
    for (const WriteUnitRule& rule : rules) {
      // Only rules of the wanted counter kind whose pattern matches the model count; a matching
      // rule whose attribute is missing from the page lets the search go on to the next rule.
      if (rule.counts != kind || !Matches(rule, model)) continue;
      const std::optional<SmartAttribute> a = Attribute(attributes, rule.attribute);
      if (!a) continue;
      const std::string counter = "attribute " + std::to_string(rule.attribute);
      const std::string family = " (" + std::string(rule.family) + ")";
      uint64_t product = 0;
      // When raw × unit overflows, the bytes stay unset and the source gives the raw value. Such a
      // rule still ends the search, so no later rule is tried.
      if (__builtin_mul_overflow(a->raw, rule.unit_bytes, &product)) {
        source = counter + " reads " + std::to_string(a->raw) + " units of " + std::string(rule.unit) + family +
                 ", more bytes than 64 bits hold";
      } else {
        bytes = product;
        source = counter + ", units of " + std::string(rule.unit) + family;
      }
      return true;
    }
    return false;
  };
  // Only when no rule converted a host counter does attribute 241 fall back to its raw value with
  // an unknown unit; without 241 as well the source stays empty, and SmartReportLines prints "the
  // drive reports none".
  if (!convert(WriteCounter::Host, report.host_writes_bytes, report.host_writes_source))
    if (const auto a = Attribute(attributes, 241))
      report.host_writes_source = "attribute 241 reads " + std::to_string(a->raw) + "; its unit is unknown for " +
                                  (model.empty() ? std::string("this drive") : model);
  convert(WriteCounter::Nand, report.nand_writes_bytes, report.nand_writes_source);
  // Only the low 32 bits of attribute 9's raw value are taken as hours.
  if (const auto hours = Attribute(attributes, 9)) report.power_on_hours = hours->raw & 0xffffffffu;
  // The first id present in this order is taken, even when a later one is also on the page.
  for (const int id : {177, 231, 233, 202})
    if (const auto wear = Attribute(attributes, id)) {
      report.wear = wear;
      break;
    }
  return report;
}

SmartReport NvmeSmartReport(const std::vector<uint8_t>& log) {
  SmartReport report;
  report.protocol = "NVMe";
  if (log.size() < kSmartPageSize) {
    report.error = "The SMART / health log holds " + std::to_string(log.size()) + " of " +
                   std::to_string(kSmartPageSize) + " bytes.";
    return report;
  }
  const uint64_t units = NvmeCounter(log, 48);
  // Products beyond 64 bits are clamped to UINT64_MAX, as NvmeCounter clamps counters beyond 2^64.
  report.host_writes_bytes = units > UINT64_MAX / kNvmeDataUnit ? UINT64_MAX : units * kNvmeDataUnit;
  report.host_writes_source = "Data Units Written " + std::to_string(units) + " x 512,000 bytes";
  report.power_on_hours = NvmeCounter(log, 128);
  report.percentage_used = log[5];
  return report;
}

SmartReport QuerySmartReport(const RunSettings& settings) {
  SmartReport report;
  const std::string& device = settings.PhysicalDriveName;
  // Neither of the two early returns sets `device`, so the first report line then shows an empty
  // device.
  if (device.empty()) {
    report.error = std::string(kNoSmartResult) + ": no physical drive holds " + settings.TestDrive;
    return report;
  }
  if (!RunningAsRoot()) {
    report.error = "SMART needs root: run zavodaz-cli smart as root to read " + device;
    return report;
  }
  // A device path containing "/nvme" (such as /dev/nvme0n1) is read as an NVMe health log; every
  // other path is read as an ATA SMART page.
  const bool nvme = device.find("/nvme") != std::string::npos;
  const SmartPage page = nvme ? ReadNvmeHealthLog(device) : ReadAtaSmartPage(device);
  if (!page.ok()) {
    report.error = std::string(kNoSmartResult) + ": " + page.error;
  } else {
    // On success the whole report is replaced by the parsed one, so `device` must be set after
    // this branch.
    report = nvme ? NvmeSmartReport(page.bytes) : AtaSmartReport(page.bytes, settings.DriveModel);
  }
  report.device = device;
  return report;
}

std::vector<std::string> SmartReportLines(const SmartReport& report) {
  // The first line is always present; later lines appear only for the fields that are set.
  std::vector<std::string> lines{"Drive " + report.device + " (" + report.protocol + ")"};
  // With a figure, the bytes are shown whole and in decimal GB (1e9 bytes, one decimal); without
  // one, the source is shown alone when it holds a raw value.
  if (report.host_writes_bytes)
    lines.push_back("Host writes " + FormatFixed(static_cast<long double>(*report.host_writes_bytes), 0) + " bytes (" +
                    FormatFixed(*report.host_writes_bytes / 1e9L, 1) + " GB; " + report.host_writes_source + ")");
  else if (!report.host_writes_source.empty())
    lines.push_back("Host writes: " + report.host_writes_source);
  else
    lines.push_back("Host writes: the drive reports none");
  if (report.nand_writes_bytes)
    lines.push_back("NAND writes " + FormatFixed(static_cast<long double>(*report.nand_writes_bytes), 0) + " bytes (" +
                    FormatFixed(*report.nand_writes_bytes / 1e9L, 1) + " GB; " + report.nand_writes_source + ")");
  if (report.power_on_hours) lines.push_back("Power-on hours " + std::to_string(*report.power_on_hours));
  // A percentage of 0 is still printed, because only an unset optional is left out.
  if (report.percentage_used) lines.push_back("Percentage used " + std::to_string(*report.percentage_used) + "%");
  if (report.wear)
    lines.push_back("Wear: attribute " + std::to_string(report.wear->id) + " at " + std::to_string(report.wear->value));
  return lines;
}

}  // namespace zv
