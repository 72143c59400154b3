// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/bench_random.h"

#include <gtest/gtest.h>

#include <set>

namespace zv {
namespace {

// Seed 0 steps to 0 × 134775813 + 1 = 1, then to 134775814, then to 3698175007. Each draw is (seed
// × 30) >> 32, so the first two give 0 and the third gives 25.
TEST(BenchRandom, KnownSequenceFromSeedZero) {
  BenchRandom random;
  const uint32_t expected_values[] = {0, 0, 25};
  const uint32_t expected_seeds[] = {1, 134775814, 3698175007u};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(random.NextInt(30), expected_values[i]) << "draw " << i;
    EXPECT_EQ(random.Seed(), expected_seeds[i]) << "draw " << i;
  }
  random.SetSeed(0);
  // NextReal steps the seed first and scales it by 2^-32, so starting from seed 0 it returns 1 ×
  // 2^-32.
  EXPECT_EQ(random.NextReal(), 0x1p-32);
}

TEST(BenchRandom, NextIntUsesTheHighWordOfTheProduct) {
  BenchRandom random(0xFFFFFFFFu);  // next seed: 0xFFFFFFFF × 134775813 + 1 mod 2^32
  const uint32_t next = 0xFFFFFFFFu * BenchRandom::kMultiplier + 1u;
  // The expected value is the high 32 bits of the 64-bit product of the new seed and the range.
  // That value always stays below the range without any modulo.
  EXPECT_EQ(random.NextInt(0x7FFFFFFF), static_cast<uint32_t>((uint64_t{next} * 0x7FFFFFFFu) >> 32));
}

TEST(BenchRandom, Offset32StaysAlignedAndBelowTheRange) {
  BenchRandom random(7);
  // 2,095,054,848 still fits in uint32_t. Every offset must be below it and a multiple of 4096.
  const uint32_t range = 1'047'527'424u * 2;
  for (int i = 0; i < 20000; ++i) {
    const uint32_t offset = random.RandomOffset32(range, 4096, false);
    ASSERT_LT(offset, range);
    ASSERT_EQ(offset % 4096, 0u);
  }
}

TEST(BenchRandom, Offset32WithReseedVisitsAtMost3333Offsets) {
  BenchRandom random;
  std::set<uint32_t> offsets;
  for (int i = 0; i < 30000; ++i) offsets.insert(random.RandomOffset32(1'047'527'424u, 4096, true));
  // Reseeding limits the draws to at most 3333 distinct offsets. Requiring more than one shows
  // they still vary.
  EXPECT_LE(offsets.size(), 3333u);
  EXPECT_GT(offsets.size(), 1u);
}

TEST(BenchRandom, Offset64IsTheTruncatedProductOfNextReal) {
  struct Case {
    const char* name;
    int64_t range;
    int64_t alignment;
  };
  const Case cases[] = {
      {"64 GiB test size", 1'048'576'000LL * 64, 131072},
      {"whole 8 TB disk", 8'001'563'222'016LL, 4096},
      {"below 4 KiB alignment", 1'047'527'424LL * 8, 4096},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu, 0x80000000u}) {
      BenchRandom a(seed), b(seed);
      const int64_t offset = a.RandomOffset64(c.range, c.alignment);
      // A twin generator with the same seed gives the real the offset was scaled from. The checks
      // below require offset ≤ exact < offset + alignment, that is, the product rounded down to
      // the alignment.
      const long double exact = static_cast<long double>(b.NextReal()) * c.range;
      EXPECT_LT(offset, c.range) << c.name;
      EXPECT_EQ(offset % c.alignment, 0) << c.name;
      EXPECT_LE(static_cast<long double>(offset), exact) << c.name;
      EXPECT_LT(exact, static_cast<long double>(offset + c.alignment)) << c.name;
    }
  }
  // The largest seed must not round up to the range itself.
  const int64_t range = 0x7FFFFFFFFFFFLL;
  // Multiplying (0xFFFFFFFE × inverse) by 134775813 and adding 1 gives 0xFFFFFFFF. So the next
  // step yields the largest seed and NextReal its largest value.
  BenchRandom top(0);
  const uint32_t inverse_multiplier = 0xD94FA8CDu;  // 134775813 × this = 1 mod 2^32
  top.SetSeed((0xFFFFFFFFu - 1u) * inverse_multiplier);  // the step then lands on 0xFFFFFFFF
  EXPECT_LT(top.RandomOffset64(range, 1), range);
  EXPECT_EQ(top.Seed(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zv
