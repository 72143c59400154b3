// SPDX-License-Identifier: GPL-3.0-or-later
// The hwmon temperature reader on any text of a temp1_input or temp1_max file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/drive_temperature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::ParseMillidegrees(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
