// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/wait_choice.h"

namespace zv::workbench {

// At 1,000,000,000 ticks per second a cycle is 250,000,000 ticks and a trial 20,000,000.
WaitChoice::WaitChoice(int64_t ticks_per_second, int64_t start)
    : cycle_ticks_(ticks_per_second * kCycleMs / 1000),
      trial_ticks_(ticks_per_second * kTrialMs / 1000),
      cycle_start_(start),
      phase_start_(start) {}

void WaitChoice::Enter(Phase phase, int64_t now) {
  // Taken before phase_ changes, so the ending phase's time and completions count for the way it
  // waited, Chosen phases included.
  const int way = Watching() ? 1 : 0;
  ticks_[way] += now - phase_start_;
  completions_[way] += taken_ - taken_at_phase_start_;
  phase_ = phase;
  phase_start_ = now;
  taken_at_phase_start_ = taken_;
}

bool WaitChoice::Watch(int64_t now) {
  switch (phase_) {
    case Phase::SleepTrial:
      if (now - phase_start_ >= trial_ticks_) Enter(Phase::WatchTrial, now);
      break;
    case Phase::WatchTrial:
      if (now - phase_start_ >= trial_ticks_) {
        // Example: 1,000 sleeping and 1,040 watching completions over equal ticks give 1,040
        // against 1,050, so sleeping is kept.
        Enter(Phase::Chosen, now);
        // Rates compared without division: watch/ticks_w > margin × sleep/ticks_s.
        watch_chosen_ = static_cast<double>(completions_[1]) * static_cast<double>(ticks_[0]) >
                        kWatchMargin * static_cast<double>(completions_[0]) * static_cast<double>(ticks_[1]);
      }
      break;
    case Phase::Chosen:
      // Measured from the cycle's start, so the two trials are part of its 250 ms.
      if (now - cycle_start_ >= cycle_ticks_) {
        Enter(Phase::SleepTrial, now);
        cycle_start_ = now;
      }
      break;
  }
  return Watching();
}

}  // namespace zv::workbench
