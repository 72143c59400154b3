// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Clocks as the measurements see them: a high-resolution counter in
// nanoseconds (the performance counter) and a 32-bit millisecond tick count
// that wraps like the one the run-time limits were written against.

#include <cstdint>

namespace zv {

// Counts per second of QpcNow(); asked of the platform once per process.
int64_t QpcFrequency();
// Monotonic counter value (nanoseconds since an arbitrary start).
int64_t QpcNow();
// Milliseconds of the monotonic clock, truncated to 32 bits.
uint32_t TickCount();
// (TickCount() - start) mod 2^32: correct across the wrap.
uint32_t TickElapsedMs(uint32_t start);
// The same difference between two given tick values.
constexpr uint32_t TickDifferenceMs(uint32_t start, uint32_t now) { return now - start; }
// Elapsed milliseconds between two counter values, in extended precision.
long double QpcElapsedMs(int64_t t0, int64_t t1);
void SleepMs(int64_t ms);

// How many times QpcFrequency() asked the platform: for tests of the
// once-per-process rule.
int QpcFrequencyQueries();

}  // namespace zv
