// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/throughput.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace ThroughputFormulas;

// 2^30 bytes over 2^20 gives 1024 MB, and over 2 s that is 512 MB/s. 2^30 / 4096 = 262,144
// transfers over 2 s gives 131,072 IOPS.
TEST(ThroughputFormulas, OneGibibyteInTwoSeconds) {
  const int64_t bytes = 1'073'741'824;
  EXPECT_EQ(Seconds(2000), 2.0L);
  EXPECT_EQ(MB(bytes), 1024.0L);
  EXPECT_EQ(MBs(bytes, 2000), 512.0L);
  EXPECT_EQ(IOPS(bytes, 4096, 2000), 131072.0L);
  // At 512 MB/s in 4 KiB transfers there are 131,072 transfers per second, so each takes 1000 /
  // 131,072 ≈ 0.00763 ms.
  EXPECT_NEAR(static_cast<double>(ResponseTimeMs(512, 4096)), 0.0076293945, 1e-10);
  EXPECT_EQ(ResponseTimeMs(512, 4096), 1000.0L / (512.0L * 1024 / 4));
}

TEST(ThroughputFormulas, WholeMegabytesUseIntegerDivision) {
  // MBTotal truncates to whole MiB, so one byte short of 1 MiB counts as 0, while MB keeps the
  // fraction.
  EXPECT_EQ(MBTotal(1'048'575), 0);
  EXPECT_EQ(MBTotal(1'048'576 * 3 + 1'048'575), 3);
  EXPECT_EQ(MB(1'048'576 * 3 + 524'288), 3.5L);
  // 5 TiB must come out as 5 × 2^20 MiB, which shows that the division is done in 64 bits.
  EXPECT_EQ(MBTotal(int64_t{5} << 40), int64_t{5} << 20) << "totals above 2^32 bytes";
}

// A zero duration or zero bytes gives 0, never a division by zero that would show as infinity.
TEST(ThroughputFormulas, NothingMeasuredGivesZeroNotInfinity) {
  EXPECT_EQ(MBs(4096, 0), 0);
  EXPECT_EQ(IOPS(4096, 4096, 0), 0);
  EXPECT_EQ(ResponseTimeMs(0, 4096), 0) << "a test whose transfers all failed";
  EXPECT_EQ(MBs(0, 1500), 0);
}

}  // namespace
}  // namespace zv
