// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's 32-bit linear congruential generator (seed × 134775813 + 1).
// Its exact sequence is part of what the measurements mean: the same seed
// gives the same test data and the same offsets on every machine. An
// instance is not thread-safe; each worker thread owns one, the GUI thread
// draws from ProcessRandom().

#include <cstdint>

namespace zv {

class BenchRandom {
 public:
  explicit BenchRandom(uint32_t seed = 0) : seed_(seed) {}

  // Integer in 0..n-1 for 1 <= n <= 2^31-1: the high 32 bits of seed × n.
  uint32_t NextInt(uint32_t n) {
    Step();
    return static_cast<uint32_t>((static_cast<uint64_t>(seed_) * n) >> 32);
  }
  // Real in [0, 1): seed × 2^-32.
  double NextReal() {
    Step();
    return static_cast<double>(seed_) * 0x1p-32;
  }
  // Seed := low 32 bits of the high-resolution counter.
  void ReseedFromClock();
  void SetSeed(uint32_t seed) { seed_ = seed; }
  uint32_t Seed() const { return seed_; }

  // Offset in [0, range), a multiple of `alignment` (> 0). With `reseed` the
  // draw starts from one of only 3333 seeds taken from the clock, so one
  // range yields at most 3333 distinct offsets.
  uint32_t RandomOffset32(uint32_t range, uint32_t alignment, bool reseed);
  // Offset in [0, range), a multiple of `alignment` (> 0): NextReal() × range
  // truncated, computed exactly in integers so no rounding can reach `range`.
  int64_t RandomOffset64(int64_t range, int64_t alignment);

  static constexpr uint32_t kMultiplier = 134775813u;  // 0x08088405

 private:
  void Step() { seed_ = seed_ * kMultiplier + 1u; }
  uint32_t seed_;
};

// The generator of the GUI thread, seeded from the clock on first use (the
// process start).
BenchRandom& ProcessRandom();

}  // namespace zv
