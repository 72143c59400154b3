// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/bench_random.h"

#include "platform/clock.h"

namespace zv {

// Only the low 32 bits of the counter survive the cast.
void BenchRandom::ReseedFromClock() { seed_ = static_cast<uint32_t>(QpcNow()); }

uint32_t BenchRandom::RandomOffset32(uint32_t range, uint32_t alignment, bool reseed) {
  if (reseed) {
    ReseedFromClock();
    // The clock seed is stepped once and then replaced by NextInt(3333), so the seed actually used
    // lies in 0..3332.
    SetSeed(NextInt(3333));
  }
  const uint32_t v = NextInt(range);
  // Rounds down to a multiple of alignment: v = 1000 with alignment 512 gives 488 subtracted, so
  // the result is 512.
  return v - v % alignment;
}

int64_t BenchRandom::RandomOffset64(int64_t range, int64_t alignment) {
  Step();
  // seed × 2^-32 × range, truncated: the exact product's integer part.
  const auto v = static_cast<int64_t>((static_cast<unsigned __int128>(seed_) * static_cast<uint64_t>(range)) >> 32);
  return v - v % alignment;
}

BenchRandom& ProcessRandom() {
  static BenchRandom random = [] {
    BenchRandom r;
    r.ReseedFromClock();
    return r;
  }();
  return random;
}

}  // namespace zv
