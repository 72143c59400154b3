// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zv {
namespace {

// Zero until QpcFrequency first runs; afterwards the frequency every later call returns.
std::atomic<int64_t> cached_frequency{0};
std::atomic<int> frequency_queries{0};

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds scaled to nanoseconds plus the remaining nanoseconds: 2 s and 5 ns give
  // 2,000,000,005.
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t AskPlatformFrequency() {
  // Counts how often the frequency was asked for, read by QpcFrequencyQueries.
  frequency_queries.fetch_add(1, std::memory_order_relaxed);
  timespec res{};
  // CLOCK_MONOTONIC is reported in nanoseconds whatever its resolution.
  clock_getres(CLOCK_MONOTONIC, &res);
  // Counts are nanoseconds, so one second is always 1,000,000,000 of them.
  return 1'000'000'000;
}

}  // namespace

int64_t QpcFrequency() {
  int64_t f = cached_frequency.load(std::memory_order_acquire);
  if (f == 0) {
    // The function-local static is initialised exactly once even when threads race, so
    // AskPlatformFrequency runs at most once.
    static const int64_t asked = AskPlatformFrequency();  // thread-safe, once
    cached_frequency.store(asked, std::memory_order_release);
    f = asked;
  }
  return f;
}

int64_t QpcNow() { return MonotonicNs(); }

// Milliseconds cut to 32 bits, wrapping to 0 after 2^32 ms, about 49.7 days.
uint32_t TickCount() { return static_cast<uint32_t>(MonotonicNs() / 1'000'000); }

uint32_t TickElapsedMs(uint32_t start) { return TickDifferenceMs(start, TickCount()); }

long double QpcElapsedMs(int64_t t0, int64_t t1) {
  // Ticks over ticks per second, times 1000: 2,500,000 ticks at 1e9 per second give 2.5 ms.
  return static_cast<long double>(t1 - t0) / static_cast<long double>(QpcFrequency()) * 1000.0L;
}

void SleepMs(int64_t ms) {
  // Zero or negative durations return at once without sleeping.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int QpcFrequencyQueries() { return frequency_queries.load(std::memory_order_relaxed); }

}  // namespace zv
