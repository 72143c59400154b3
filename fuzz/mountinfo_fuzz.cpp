// SPDX-License-Identifier: GPL-3.0-or-later
// The mount-table reader on any text, and what the volume list asks of each
// entry it reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/volumes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const zv::MountEntry& entry : zv::ParseMountInfo(text)) {
    entry.ReadOnly();
    zv::IsLocalFilesystem(entry.fstype);
    zv::IsNetworkFilesystem(entry.fstype);
  }
  zv::DecodeMountField(text);
  return 0;
}
