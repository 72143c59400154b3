// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace zv::workbench {

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (int i = 0; i < kBuckets; ++i) counts_[i] += other.counts_[i];
  count_ += other.count_;
  min_ = std::min(min_, other.min_);
  max_ = std::max(max_, other.max_);
}

void LatencyHistogram::Clear() { *this = LatencyHistogram(); }

int64_t LatencyHistogram::BucketValue(int bucket) {
  if (bucket < 2 * kSubBuckets) return bucket;
  const int error_bits = (bucket >> kSubBucketBits) - 1;
  const uint64_t base = uint64_t{1} << (error_bits + kSubBucketBits);
  const uint64_t offset = static_cast<uint64_t>(bucket & (kSubBuckets - 1));
  return static_cast<int64_t>(base + (offset << error_bits) + ((uint64_t{1} << error_bits) >> 1));
}

int64_t LatencyHistogram::Percentile(double percent) const {
  if (count_ == 0) return 0;
  // The rank of the sample that stands for the percentile, 1-based; the
  // margin keeps 99.9 % of 1000 at rank 999 despite binary rounding.
  const double exact = percent * static_cast<double>(count_) / 100.0;
  const double wanted = std::max(1.0, std::ceil(exact * (1.0 - 1e-12)));
  uint64_t running = 0;
  int bucket = kBuckets - 1;
  for (int i = 0; i < kBuckets; ++i) {
    running += counts_[i];
    if (static_cast<double>(running) >= wanted) {
      bucket = i;
      break;
    }
  }
  // The last bucket is open-ended: its requests are best told by the longest.
  if (bucket == kBuckets - 1) return static_cast<int64_t>(max_);
  const int64_t value = BucketValue(bucket);
  return std::clamp(value, static_cast<int64_t>(min_), static_cast<int64_t>(max_));
}

LatencyPercentiles ReportedPercentiles(const LatencyHistogram& histogram) {
  return {histogram.Percentile(50), histogram.Percentile(90), histogram.Percentile(99),
          histogram.Percentile(99.9), histogram.Percentile(99.99)};
}

}  // namespace zv::workbench
