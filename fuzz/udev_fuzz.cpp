// SPDX-License-Identifier: GPL-3.0-or-later
// The udev database reader and its escape decoding on any entry text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/storage_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zv::ParseUdevProperties(text);
  zv::DecodeUdevText(text);
  return 0;
}
