// SPDX-License-Identifier: GPL-3.0-or-later
// The interrupt counts parser on any text of /proc/interrupts, and the
// busiest-line search over two such texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/interrupt_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t half = text.find('\f');
  zv::InterruptCounts before, after;
  before.Parse(text.substr(0, half));
  after.Parse(half == std::string_view::npos ? text : text.substr(half + 1));
  zv::BusiestInterruptCpu(before, after, 1);
  return 0;
}
