// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive_temperature.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "platform/file_facts.h"
#include "platform/machine_files.h"
#include "platform/trimmed.h"

namespace zv {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool HasReading(const std::string& folder) { return StatusOf(folder + "/temp1_input", true).ok(); }

// The hwmon folders with a reading among the entries of `folder` named
// hwmon<N>, or inside its "hwmon" class folder (how a device that is no
// class device of its own, a SCSI disk's, holds them).
std::string SensorIn(const std::string& folder, bool class_folder_too = true) {
  for (const std::string& name : FolderEntryNames(folder)) {
    if (!StartsWith(name, "hwmon")) continue;
    const std::string path = folder + "/" + name;
    if (name == "hwmon") {
      if (!class_folder_too) continue;
      if (std::string inner = SensorIn(path, false); !inner.empty()) return inner;
    } else if (HasReading(path)) {
      return path;
    }
  }
  return {};
}

std::optional<double> Millidegrees(const std::string& path) {
  const std::optional<std::string> text = ReadSmallFile(path);
  return text ? ParseMillidegrees(*text) : std::nullopt;
}

}  // namespace

std::optional<double> ParseMillidegrees(std::string_view text) {
  const std::string value = Trimmed(text);
  long long milli = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milli);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return static_cast<double>(milli) / 1000.0;
}

std::string FindTemperatureSensor(const std::string& kernel_name, const std::string& root) {
  if (kernel_name.empty() || kernel_name.find('/') != std::string::npos) return {};
  const std::filesystem::path sys = std::filesystem::path(root) / "sys";
  const std::string device = (sys / "block" / kernel_name / "device").string();
  if (std::string sensor = SensorIn(device); !sensor.empty()) return sensor;
  // An NVMe namespace under native multipath hangs off its subsystem; the
  // controllers below it hold the sensor.
  for (const std::string& name : FolderEntryNames(device))
    if (StartsWith(name, "nvme"))
      if (std::string sensor = SensorIn(device + "/" + name); !sensor.empty()) return sensor;
  return {};
}

std::optional<DriveTemperature> ReadDriveTemperature(const std::string& sensor) {
  if (sensor.empty()) return std::nullopt;
  const std::optional<double> celsius = Millidegrees(sensor + "/temp1_input");
  if (!celsius) return std::nullopt;
  return DriveTemperature{*celsius, Millidegrees(sensor + "/temp1_max")};
}

std::optional<DriveTemperature> Hotter(const std::optional<DriveTemperature>& a,
                                       const std::optional<DriveTemperature>& b) {
  if (!a) return b;
  return b && b->celsius > a->celsius ? b : a;
}

}  // namespace zv
