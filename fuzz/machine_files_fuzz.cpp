// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the machine's description files on any text: cpuinfo
// records and the processor facts made from them, and KEY=VALUE files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine_files.h"
#include "sysinfo/system_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const zv::CpuRecord& record : zv::ParseCpuInfoRecords(text)) zv::CpuClockMhz(record);
  zv::ParseCpuInfo(std::string(text));
  zv::ParseAssignments(text);
  return 0;
}
