// The udev database reader on any entry text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/storage_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::ParseUdevProperties(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
