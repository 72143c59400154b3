// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/wait_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::workbench {
namespace {

// A run on a clock of one tick per millisecond, with a wait every tick that
// takes as many completions as the way it waited gives per millisecond.
// Returns the way of every wait: 'w' watched, 's' slept.
std::string Waits(int64_t ms, unsigned sleep_rate, unsigned watch_rate) {
  WaitChoice choice(1000, 0);
  std::string ways;
  for (int64_t t = 0; t < ms; ++t) {
    const bool watch = choice.Watch(t);
    ways += watch ? 'w' : 's';
    choice.Took(watch ? watch_rate : sleep_rate);
  }
  return ways;
}

TEST(WaitChoice, EachCycleTriesBothWaysAndThenWaitsTheFasterOne) {
  const auto trial = static_cast<size_t>(WaitChoice::kTrialMs);
  const auto cycle = static_cast<size_t>(WaitChoice::kCycleMs);
  struct Case {
    unsigned sleep_rate, watch_rate;
    char chosen;
  };
  for (const Case c : {Case{10, 20, 'w'}, Case{20, 10, 's'}, Case{100, 104, 's'}, Case{100, 106, 'w'}, Case{7, 7, 's'},
                       Case{0, 3, 'w'}}) {
    SCOPED_TRACE(std::to_string(c.sleep_rate) + " asleep, " + std::to_string(c.watch_rate) + " watching");
    const std::string ways = Waits(3 * cycle, c.sleep_rate, c.watch_rate);
    for (size_t start = 0; start < ways.size(); start += cycle) {
      EXPECT_EQ(ways.substr(start, trial), std::string(trial, 's')) << "cycle at " << start;
      EXPECT_EQ(ways.substr(start + trial, trial), std::string(trial, 'w')) << "cycle at " << start;
      EXPECT_EQ(ways.substr(start + 2 * trial, cycle - 2 * trial), std::string(cycle - 2 * trial, c.chosen))
          << "cycle at " << start;
    }
  }
}

// The choice rests on the whole run so far, so one disturbed trial doesn't
// turn it, while a way that stays slower loses it.
TEST(WaitChoice, TheChoiceFollowsTheRatesOfTheWholeRunSoFar) {
  WaitChoice choice(1000, 0);
  int64_t t = 0;
  // Runs until `until`, the sleeping way taking `sleep_rate` a tick, the
  // watching way `watch_rate`; returns the way of the last wait.
  const auto run = [&](int64_t until, unsigned sleep_rate, unsigned watch_rate) {
    bool watch = false;
    for (; t < until; ++t) {
      watch = choice.Watch(t);
      choice.Took(watch ? watch_rate : sleep_rate);
    }
    return watch;
  };
  EXPECT_TRUE(run(WaitChoice::kCycleMs, 10, 30));
  // One cycle in which watching does no better: the run's rates still favour it.
  EXPECT_TRUE(run(2 * WaitChoice::kCycleMs, 10, 10));
  // Watching slower cycle after cycle: sleeping takes over.
  EXPECT_FALSE(run(12 * WaitChoice::kCycleMs, 10, 2));
}

}  // namespace
}  // namespace zv::workbench
