// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/run_progress.h"

#include <gtest/gtest.h>

namespace zv::bench {
namespace {

// Keeps every time limit short and the test size at 1 GB, so the planned totals below stay small
// and easy to trace.
RunSettings ShortSettings() {
  RunSettings settings;
  settings.TestSizeGB = 1;
  settings.def_bench_RR_ms = 1000;
  settings.def_bench_RW_ms = 2000;
  settings.RandomReadRunMs = 3000;
  return settings;
}

// Sums each test's limit_ms under these settings; the tests treat this sum as the full-run total
// that RemainingMs(0) must equal right after Begin.
int64_t PlannedMs(const std::vector<const BenchTest*>& tests, const RunSettings& settings) {
  int64_t total = 0;
  for (const BenchTest* test : tests) total += test->limit_ms(settings);
  return total;
}

TEST(RunProgress, FollowsAFullRunTestByTestWithTheTimeLeft) {
  const RunSettings settings = ShortSettings();
  const std::vector<const BenchTest*> sequence = SequenceOf({Section::Read, Section::Write});
  // The Read and Write sections together give ten tests, which is where the "of 10" in the
  // captions comes from.
  ASSERT_EQ(sequence.size(), 10u);
  const int64_t planned = PlannedMs(sequence, settings);
  RunProgress progress;
  EXPECT_FALSE(progress.Active());
  EXPECT_EQ(progress.Text(), "");
  progress.Begin(sequence, settings);
  // Before any Started call, Text already names the first test and its position.
  EXPECT_EQ(progress.Text(), "Seq 4MB — 1 of 10");
  EXPECT_EQ(progress.RemainingMs(0), planned);

  // The read test file made first takes no place in the sequence.
  progress.Started("seq-write", 0);
  EXPECT_EQ(progress.Text(), "Seq 4MB");
  progress.Finished("seq-write");
  EXPECT_EQ(progress.RemainingMs(5000), planned);

  // Seq 4MB read ends early: its whole limit counts as spent.
  progress.Started("seq-read", 5000);
  // One second into seq-read, the remaining time falls by exactly the 1000 ms spent.
  EXPECT_EQ(progress.RemainingMs(6000), planned - 1000);
  progress.Finished("seq-read");
  EXPECT_EQ(progress.RemainingMs(6000), planned - TestById("seq-read").limit_ms(settings));

  progress.Started("4k", 6000);
  progress.Finished("4k");
  progress.Started("4k-qd4", 7000);
  EXPECT_EQ(progress.Text(), "4K QD4 — 3 of 10");
  // A test that overruns its limit counts only its limit.
  const int64_t before_4k_qd4 = planned - TestById("seq-read").limit_ms(settings) - 1000;
  EXPECT_EQ(progress.RemainingMs(7500), before_4k_qd4 - 500);
  // At 99000 ms the deduction stops at 1000 ms rather than 92000, so an overrun counts only its
  // limit.
  EXPECT_EQ(progress.RemainingMs(99000), before_4k_qd4 - 1000);
  // PerMille is the time spent times 1000 over the plan, using integer division.
  EXPECT_EQ(progress.PerMille(7500), (planned - before_4k_qd4 + 500) * 1000 / planned);

  // An ending that is not the running test's changes nothing.
  progress.Finished("4k-qd16");
  EXPECT_EQ(progress.Text(), "4K QD4 — 3 of 10");

  progress.End();
  EXPECT_FALSE(progress.Active());
  EXPECT_EQ(progress.RemainingMs(0), 0);
}

TEST(RunProgress, ATestFileMadeInsideATestShowsAndThenGivesWayToIt) {
  const RunSettings settings = ShortSettings();
  RunProgress progress;
  progress.Begin(SequenceOf({Section::Read}), settings);
  progress.Started("seq-read", 0);
  progress.Started("seq-write", 10);
  EXPECT_EQ(progress.Text(), "Seq 4MB");
  progress.Finished("seq-write");
  // Once the nested seq-write ends, the caption returns to the running seq-read; the Read section
  // alone holds six tests.
  EXPECT_EQ(progress.Text(), "Seq 4MB — 1 of 6");
  progress.Finished("seq-read");
  // Finishing seq-read moves the caption on to the next test before that test has started.
  EXPECT_EQ(progress.Text(), "4K — 2 of 6");
}

TEST(RunProgress, RemainingTimeReadsInMinutesAndSeconds) {
  const std::pair<int64_t, const char*> cases[] = {
      {-5, "0:00 left"}, {0, "0:00 left"}, {1, "0:01 left"}, {59'001, "1:00 left"}, {65'000, "1:05 left"},
      {600'000, "10:00 left"},
  };
  // Negative input clamps to 0:00, and seconds round up: 1 ms shows 0:01 and 59001 ms shows 1:00.
  for (const auto& [ms, text] : cases) EXPECT_EQ(RemainingText(ms), text) << ms;
}

}  // namespace
}  // namespace zv::bench
