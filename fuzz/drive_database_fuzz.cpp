// SPDX-License-Identifier: GPL-3.0-or-later
// smartmontools' drive database, read as data from the disk: any bytes in,
// rules out whose counters are attribute numbers with a known unit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sysinfo/drive_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const zv::DriveDatabaseRule& rule : zv::ParseDriveDatabase(text))
    if (rule.attribute < 1 || rule.attribute > 255 || rule.unit_bytes == 0) std::abort();
  return 0;
}
