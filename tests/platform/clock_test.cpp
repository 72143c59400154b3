// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace zv {
namespace {

TEST(TickElapsed, DifferenceAcrossTheWrap) {
  // 0xFFFFFF00 to 0x00000100 crosses the 32-bit wrap: 0x100 ticks up to the wrap and 0x100 after
  // it, 512 in all. That equals the plain difference 612 - 100 on the next line.
  EXPECT_EQ(TickDifferenceMs(0xFFFFFF00u, 0x00000100u), 512u);
  EXPECT_EQ(TickDifferenceMs(100u, 612u), 512u);
}

TEST(Qpc, FrequencyIsAskedOncePerProcess) {
  // This first call makes sure the one query has already happened. The count read next then stays
  // at one through the hundred calls.
  QpcFrequency();
  const int before = QpcFrequencyQueries();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(QpcFrequency(), 1'000'000'000);
  EXPECT_EQ(QpcFrequencyQueries(), before);
  EXPECT_EQ(before, 1);
}

TEST(Qpc, ElapsedMillisecondsFollowASleep) {
  const int64_t t0 = QpcNow();
  SleepMs(20);
  const long double ms = QpcElapsedMs(t0, QpcNow());
  EXPECT_GE(ms, 19.0L);
}

}  // namespace
}  // namespace zv
