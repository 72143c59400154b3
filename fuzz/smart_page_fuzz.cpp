// SPDX-License-Identifier: GPL-3.0-or-later
// SMART data as drives return it: the ATA data page and the NVMe health log,
// read into the host-writes report and, as the query layer's text, by the
// 320 Series check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/smart_provider.h"
#include "sysinfo/smart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> page(data, data + size);
  zv::AtaSmartReport(page, "INTEL SSDSA2CW120G3");
  zv::AtaSmartReport(page, "");
  zv::NvmeSmartReport(page);
  zv::ParseSmartAttributes(page);
  const zv::WmiInstance instance = zv::AtaSmartDataInstance(zv::StorageDisk{}, page);
  for (const auto& [name, value] : instance) value.Text();
  return 0;
}
