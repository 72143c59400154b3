// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-request latency of a workbench run, in nanoseconds, kept in a fixed
// log-linear histogram so the measuring loop never allocates.
//
// Layout: values below 128 ns have a bucket each; above, every power of two
// [2^k, 2^(k+1)) is split into 64 equal sub-buckets. A bucket is reported by
// its midpoint, so a percentile is within 1/128 (0.78 %) of the recorded
// value it stands for. 29 groups of 64 buckets (1856 counters, 14.5 KiB)
// cover 0 to 2^34 ns (about 17 s); longer requests count in the last,
// open-ended bucket, which reports the longest request seen. Every reported
// value is clamped to the exact smallest and largest request.

#include <array>
#include <cstdint>

namespace zv::workbench {

class LatencyHistogram {
 public:
  static constexpr int kSubBucketBits = 6;
  static constexpr int kSubBuckets = 1 << kSubBucketBits;  // 64
  static constexpr int kGroups = 29;
  static constexpr int kBuckets = kGroups * kSubBuckets;   // 1856

  void Record(int64_t nanoseconds) {
    const uint64_t value = nanoseconds < 0 ? 0 : static_cast<uint64_t>(nanoseconds);
    ++counts_[BucketOf(value)];
    ++count_;
    if (value < min_) min_ = value;
    if (value > max_) max_ = value;
  }
  void Merge(const LatencyHistogram& other);
  void Clear();

  uint64_t Count() const { return count_; }
  // The latency at or below which `percent` (0 < percent <= 100) of the
  // requests fall: the first bucket whose running count reaches
  // percent/100 x Count(). 0 when nothing was recorded.
  int64_t Percentile(double percent) const;

  static int BucketOf(uint64_t nanoseconds) {
    if (nanoseconds < 2 * kSubBuckets) return static_cast<int>(nanoseconds);
    const int msb = 63 - __builtin_clzll(nanoseconds);
    const int error_bits = msb - kSubBucketBits;
    const int index = ((error_bits + 1) << kSubBucketBits) +
                      static_cast<int>((nanoseconds >> error_bits) & (kSubBuckets - 1));
    return index < kBuckets ? index : kBuckets - 1;
  }
  // Midpoint of a bucket, in nanoseconds.
  static int64_t BucketValue(int bucket);

 private:
  std::array<uint64_t, kBuckets> counts_{};
  uint64_t count_ = 0;
  uint64_t min_ = UINT64_MAX;
  uint64_t max_ = 0;
};

// The percentiles the workbench reports.
struct LatencyPercentiles {
  int64_t p50 = 0, p90 = 0, p99 = 0, p99_9 = 0, p99_99 = 0;
};
LatencyPercentiles ReportedPercentiles(const LatencyHistogram& histogram);

}  // namespace zv::workbench
