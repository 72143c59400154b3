// Any bytes as an IOmeter result file: the reader must neither crash nor
// read outside its input, and a failed read keeps no rows.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iometer/iometer_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zv::iometer::IometerReadResult read =
      zv::iometer::ReadIOmeterFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty() && !read.rows.tests.empty()) __builtin_trap();
  return 0;
}
