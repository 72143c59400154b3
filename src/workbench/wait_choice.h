// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the io_uring engine waits for a completion: by watching the ring, or
// by sleeping in the kernel. Watching answers a fast drive sooner, but it
// holds a processor; where the requests are finished by kernel threads (a
// file system's completion work, or the ring's own workers where a file
// can't be read without blocking) those threads then wait for it. Which
// way completes more requests depends on the drive, the file system and
// the processors, so the engine measures both: every cycle opens with a
// short trial of each, and the rest of the cycle waits the way that has
// completed more requests per second so far in the run.

#include <cstdint>

namespace zv::workbench {

class WaitChoice {
 public:
  // `ticks_per_second`: of the `now` values it is given.
  WaitChoice(int64_t ticks_per_second, int64_t start);

  // Whether the next wait watches the ring, at `now`.
  bool Watch(int64_t now);
  // Counts the completions taken after a wait.
  void Took(unsigned completions) { taken_ += completions; }

  static constexpr int64_t kCycleMs = 250;
  static constexpr int64_t kTrialMs = 20;
  // Watching costs a processor, so it must win by this much.
  static constexpr double kWatchMargin = 1.05;

 private:
  enum class Phase { SleepTrial, WatchTrial, Chosen };
  bool Watching() const { return phase_ == Phase::WatchTrial || (phase_ == Phase::Chosen && watch_chosen_); }
  // Ends the phase, adding its time and completions to its way's totals.
  void Enter(Phase phase, int64_t now);

  const int64_t cycle_ticks_, trial_ticks_;
  Phase phase_ = Phase::SleepTrial;
  int64_t cycle_start_, phase_start_;
  uint64_t taken_ = 0, taken_at_phase_start_ = 0;
  // Per way, sleeping [0] and watching [1]: time spent and completions.
  int64_t ticks_[2] = {0, 0};
  uint64_t completions_[2] = {0, 0};
  bool watch_chosen_ = false;
};

}  // namespace zv::workbench
