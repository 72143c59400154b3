#include "sysinfo/smart.h"

#include <unistd.h>

#include <charconv>
#include <sstream>
#include <system_error>

#include "core/text_format.h"
#include "platform/replace_file.h"
#include "platform/smart_provider.h"
#include "platform/wmi_providers.h"

namespace zv {
namespace {

constexpr size_t kFirstRawByte = 139;
constexpr size_t kBytesNeeded = kFirstRawByte + 4;
constexpr int kAttributeEntries = 30;
constexpr uint64_t k32MiB = 32ULL * 1024 * 1024;
constexpr uint64_t kNvmeDataUnit = 512'000;

std::vector<std::string> SplitBytes(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

// Little-endian, the low 64 bits of a 16-byte NVMe counter; a counter beyond
// 2^64 reads as the largest value rather than wrapping.
uint64_t NvmeCounter(const std::vector<uint8_t>& log, size_t at) {
  uint64_t value = 0;
  for (size_t i = 8; i < 16; ++i)
    if (log[at + i] != 0) return UINT64_MAX;
  for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(log[at + i]) << (8 * i);
  return value;
}

std::optional<SmartAttribute> Attribute(const std::vector<SmartAttribute>& attributes, int id) {
  for (const SmartAttribute& a : attributes)
    if (a.id == id) return a;
  return std::nullopt;
}

}  // namespace

std::string HostWrites320Text(uint32_t raw_32mib_units) {
  return "320 Series " + FormatShortest(raw_32mib_units * 32.0L / 1024.0L) + "GB Host Writes";
}

void WmiTesting2(const WmiProviders& providers, Host& host, int disk_row, const std::string& folder) {
  const WmiAnswer answer = WmiQuery(providers, kWmiStorageNamespace,
                                    "SELECT * FROM MSStorageDriver_ATAPISmartData WHERE InstanceName LIKE '%G3_%'");
  if (answer.property_count <= 0 || answer.table.RowCount() < 2) {
    host.ShowMessage(kNoSmartResult);
    return;
  }
  const WmiResultTable& table = answer.table;
  const auto cell = [&table](int row, size_t column) {
    const auto& cells = table.cells[static_cast<size_t>(row)];
    return column < cells.size() ? cells[column] : std::string();
  };
  const std::vector<std::string> bytes = SplitBytes(cell(1, 14));
  if (disk_row >= 0 && disk_row < table.RowCount()) host.ShowMessage("InstanceName (5) >" + cell(disk_row, 5));

  std::string lines;
  for (const std::string& b : bytes) lines += b + '\n';
  try {
    ReplaceFileContents(folder + "/" + kSmartBytesFile, lines);
  } catch (const std::system_error& error) {
    // The figure below comes from the answer, not the file: it still shows.
    host.ShowError(error.what());
  }

  if (bytes.size() < kBytesNeeded) {
    host.ShowMessage("The SMART data holds " + std::to_string(bytes.size()) + " bytes; the host writes need " +
                     std::to_string(kBytesNeeded) + ".");
    return;
  }
  uint32_t raw = 0;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& text = bytes[kFirstRawByte + i];
    unsigned value = 0;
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
    const size_t at = 2 + 12 * static_cast<size_t>(k);
    if (at + 12 > page.size()) break;
    if (page[at] == 0) continue;
    SmartAttribute a;
    a.id = page[at];
    a.value = page[at + 3];
    for (size_t i = 0; i < 6; ++i) a.raw |= static_cast<uint64_t>(page[at + 5 + i]) << (8 * i);
    attributes.push_back(a);
  }
  return attributes;
}

SmartReport AtaSmartReport(const std::vector<uint8_t>& page, const std::string& model) {
  SmartReport report;
  report.protocol = "ATA";
  if (page.size() < kSmartPageSize) {
    report.error = "The SMART data page holds " + std::to_string(page.size()) + " of " +
                   std::to_string(kSmartPageSize) + " bytes.";
    return report;
  }
  const std::vector<SmartAttribute> attributes = ParseSmartAttributes(page);
  const bool intel = model.rfind("INTEL", 0) == 0;
  if (const auto a = Attribute(attributes, 225)) {
    report.host_writes_bytes = a->raw * k32MiB;
    report.host_writes_source = "attribute 225, units of 32 MiB";
  } else if (const auto b = Attribute(attributes, 241)) {
    report.host_writes_bytes = b->raw * (intel ? k32MiB : 512);
    report.host_writes_source = intel ? "attribute 241, units of 32 MiB" : "attribute 241, units of 512-byte LBAs";
  }
  if (const auto hours = Attribute(attributes, 9)) report.power_on_hours = hours->raw & 0xffffffffu;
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
  report.host_writes_bytes = units > UINT64_MAX / kNvmeDataUnit ? UINT64_MAX : units * kNvmeDataUnit;
  report.host_writes_source = "Data Units Written " + std::to_string(units) + " x 512,000 bytes";
  report.power_on_hours = NvmeCounter(log, 128);
  report.percentage_used = log[5];
  return report;
}

SmartReport QuerySmartReport(const RunSettings& settings) {
  SmartReport report;
  const std::string& device = settings.PhysicalDriveName;
  if (device.empty()) {
    report.error = std::string(kNoSmartResult) + ": no physical drive holds " + settings.TestDrive;
    return report;
  }
  if (::geteuid() != 0) {
    report.error = "SMART needs root: run zavodaz-cli smart as root to read " + device;
    return report;
  }
  const bool nvme = device.find("/nvme") != std::string::npos;
  const SmartPage page = nvme ? ReadNvmeHealthLog(device) : ReadAtaSmartPage(device);
  if (!page.ok()) {
    report.error = std::string(kNoSmartResult) + ": " + page.error;
  } else {
    report = nvme ? NvmeSmartReport(page.bytes) : AtaSmartReport(page.bytes, settings.DriveModel);
  }
  report.device = device;
  return report;
}

std::vector<std::string> SmartReportLines(const SmartReport& report) {
  std::vector<std::string> lines{"Drive " + report.device + " (" + report.protocol + ")"};
  if (report.host_writes_bytes)
    lines.push_back("Host writes " + FormatFixed(static_cast<long double>(*report.host_writes_bytes), 0) + " bytes (" +
                    FormatFixed(*report.host_writes_bytes / 1e9L, 1) + " GB; " + report.host_writes_source + ")");
  else
    lines.push_back("Host writes: the drive reports none");
  if (report.power_on_hours) lines.push_back("Power-on hours " + std::to_string(*report.power_on_hours));
  if (report.percentage_used) lines.push_back("Percentage used " + std::to_string(*report.percentage_used) + "%");
  if (report.wear)
    lines.push_back("Wear: attribute " + std::to_string(report.wear->id) + " at " + std::to_string(report.wear->value));
  return lines;
}

}  // namespace zv
