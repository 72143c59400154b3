// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a run of the catalog's tests stands, for a front end to show: the
// test under way and its place in the sequence, and how much of the longest
// time the sequence may take is left. Fed by the host's test announcements;
// times are the caller's milliseconds of a monotonic clock.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/catalog.h"
#include "core/run_settings.h"

namespace zv::bench {

// The tests a run button runs, in order.
std::vector<const BenchTest*> SequenceOf(std::initializer_list<Section> sections);

class RunProgress {
 public:
  // A sequence begins; its tests' limits are taken from `settings` now.
  void Begin(std::vector<const BenchTest*> tests, const RunSettings& settings);
  void End() { tests_.clear(); }
  bool Active() const { return !tests_.empty(); }

  // A test the sequence did not plan (the read test file made before the
  // read tests need it) is shown while it runs but takes no place.
  void Started(std::string_view id, int64_t now_ms);
  void Finished(std::string_view id);

  // "4K QD4 — 3 of 10"; empty when no sequence runs.
  std::string Text() const;
  // The planned time already spent, in thousandths.
  int PerMille(int64_t now_ms) const;
  // At most this much of the planned time is left.
  int64_t RemainingMs(int64_t now_ms) const;

 private:
  int64_t SpentMs(int64_t now_ms) const;

  std::vector<const BenchTest*> tests_;
  std::vector<int64_t> limits_ms_;
  int64_t total_ms_ = 0;
  size_t next_ = 0;        // the first test not yet ended
  bool running_ = false;   // tests_[next_] has started
  int64_t started_ms_ = 0;
  int64_t done_ms_ = 0;    // the limits of the tests ended
  const BenchTest* extra_ = nullptr;
};

// "1:05 left" (minutes and seconds, rounded up).
std::string RemainingText(int64_t ms);

}  // namespace zv::bench
