// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes and milliseconds into the units every result shows. MB is 2^20
// bytes. A rate over no measurable time, or a response time at no
// throughput, is 0 rather than a division by zero: a test that moved
// nothing shows 0, not "INF".

#include <cstdint>

namespace zv::ThroughputFormulas {

constexpr long double Seconds(long double ms) { return ms / 1000.0L; }
// Floating point, shown with one decimal.
constexpr long double MB(int64_t bytes) { return bytes / 1024.0L / 1024.0L; }
// Whole MB by integer division, for hints and stored rows.
constexpr int64_t MBTotal(int64_t bytes) { return bytes / 1024 / 1024; }
constexpr long double MBs(int64_t bytes, long double ms) { return ms > 0 ? MB(bytes) / Seconds(ms) : 0; }
constexpr long double IOPS(int64_t bytes, int64_t block, long double ms) {
  return ms > 0 && block > 0 ? bytes / static_cast<long double>(block) / Seconds(ms) : 0;
}
// Milliseconds per block at the measured rate: 1000 / (MB/s × 1024 / block KiB).
constexpr long double ResponseTimeMs(long double mbs, int64_t block) {
  return mbs > 0 && block > 0 ? 1000.0L / (mbs * 1024.0L / (block / 1024.0L)) : 0;
}

}  // namespace zv::ThroughputFormulas
