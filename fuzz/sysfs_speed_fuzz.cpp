// SPDX-License-Identifier: GPL-3.0-or-later
// The link-speed reader on any text of a sysfs speed file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/storage_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::ParseSysfsSpeed(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
