// SPDX-License-Identifier: GPL-3.0-or-later
// Stamps of kept test files, read back from the drive: any bytes in, and a
// stamp taken from them reads back the same once written out again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/kept_test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto stamp = zv::ParseStamp(text); stamp && zv::ParseStamp(zv::StampText(*stamp)) != stamp) std::abort();
  return 0;
}
