// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drive's temperature as the kernel's hwmon interface reports it: NVMe
// controllers register one themselves, SATA disks through drivetemp. Found
// from the block device's node in sysfs, below a root folder ("/" on a
// running system) so tests read recorded trees.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct DriveTemperature {
  double celsius = 0;
  // The drive's warning threshold (temp1_max); unset when it reports none.
  std::optional<double> warning_celsius;
};

// A hwmon temperature file's text ("41850\n", millidegrees Celsius) in
// degrees; unset for anything but one whole number, blanks around it.
std::optional<double> ParseMillidegrees(std::string_view text);

// The hwmon folder of the disk `kernel_name` ("nvme0n1", "sda") with a
// temperature reading, as a path including `root`; "" when it has none.
std::string FindTemperatureSensor(const std::string& kernel_name, const std::string& root = "/");

// The sensor's reading now (temp1_input, millidegrees); unset when the file
// is gone or holds no number. Cheap: two small reads, for use between tests.
std::optional<DriveTemperature> ReadDriveTemperature(const std::string& sensor);

// The hotter of two readings, either of which may be missing.
std::optional<DriveTemperature> Hotter(const std::optional<DriveTemperature>& a,
                                       const std::optional<DriveTemperature>& b);

}  // namespace zv
