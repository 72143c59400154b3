// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/latency_histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zv::workbench {
namespace {

// The percentiles the workbench reports, in hundred-thousandths, so the rank
// of the raw sample is computed in integers, independently of the histogram.
constexpr int64_t kPercentiles[] = {50'000, 90'000, 99'000, 99'900, 99'990};

int64_t RawPercentile(std::vector<int64_t> sorted, int64_t per_100k) {
  const int64_t n = static_cast<int64_t>(sorted.size());
  const int64_t rank = std::max<int64_t>(1, (n * per_100k + 99'999) / 100'000);
  return sorted[static_cast<size_t>(rank - 1)];
}

struct SampleSet {
  const char* name;
  std::vector<int64_t> (*make)();
};

std::vector<int64_t> Draw(size_t count, auto distribution) {
  std::mt19937_64 engine(7);
  std::vector<int64_t> values(count);
  for (int64_t& v : values) v = std::max<int64_t>(0, static_cast<int64_t>(distribution(engine)));
  return values;
}

const SampleSet kSampleSets[] = {
    // Below 128 ns every value has its own bucket.
    {"tiny exact values", [] { return Draw(5000, std::uniform_int_distribution<int64_t>(0, 127)); }},
    // tmpfs-like requests: microseconds with a long tail.
    {"log-normal around 8 us", [] { return Draw(200'000, std::lognormal_distribution<double>(9.0, 0.8)); }},
    // A disk: milliseconds, spread over several powers of two.
    {"uniform 0.1 to 40 ms", [] { return Draw(50'000, std::uniform_int_distribution<int64_t>(100'000, 40'000'000)); }},
    // Requests beyond the histogram's range (17 s) stay exact at the top.
    {"stalls beyond 17 s", [] {
       std::vector<int64_t> v = Draw(999, std::uniform_int_distribution<int64_t>(50'000, 60'000));
       v.push_back(25'000'000'000);
       return v;
     }},
    {"a single request", [] { return std::vector<int64_t>{123'456}; }},
};

TEST(LatencyHistogram, PercentilesMatchSortedRawSamplesWithinBucketError) {
  for (const SampleSet& set : kSampleSets) {
    SCOPED_TRACE(set.name);
    std::vector<int64_t> samples = set.make();
    LatencyHistogram histogram;
    for (int64_t v : samples) histogram.Record(v);
    std::sort(samples.begin(), samples.end());
    ASSERT_EQ(histogram.Count(), samples.size());
    for (int64_t p : kPercentiles) {
      const int64_t exact = RawPercentile(samples, p);
      const int64_t reported = histogram.Percentile(static_cast<double>(p) / 1000.0);
      // Midpoint of a bucket 1/64 of its power of two wide, rounded to 1 ns.
      EXPECT_LE(std::llabs(reported - exact), exact / 128 + 1) << "p" << p / 1000.0 << " exact " << exact;
    }
  }
}

TEST(LatencyHistogram, MergedWorkersReportAsOneRun) {
  const std::vector<int64_t> fast = Draw(30'000, std::lognormal_distribution<double>(8.0, 0.5));
  const std::vector<int64_t> slow = Draw(10'000, std::lognormal_distribution<double>(12.0, 0.5));
  LatencyHistogram first, second, whole;
  for (int64_t v : fast) first.Record(v), whole.Record(v);
  for (int64_t v : slow) second.Record(v), whole.Record(v);
  first.Merge(second);
  EXPECT_EQ(first.Count(), whole.Count());
  for (int64_t p : kPercentiles)
    EXPECT_EQ(first.Percentile(p / 1000.0), whole.Percentile(p / 1000.0)) << "p" << p / 1000.0;
}

TEST(LatencyHistogram, EmptyReportsZero) {
  const LatencyPercentiles p = ReportedPercentiles(LatencyHistogram{});
  EXPECT_EQ(p.p50, 0);
  EXPECT_EQ(p.p99_99, 0);
}

}  // namespace
}  // namespace zv::workbench
