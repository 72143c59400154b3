// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/scores.h"

#include <gtest/gtest.h>

namespace zv::bench {
namespace {

// What each score label shows for the state its parts were left in.
TEST(ScoreCaption, APartialPartShowsIncompleteAndKeepsItsFigureApart) {
  // Each case gives the read and write totals, their partial flags, and the caption and partial
  // figure expected for each of the three labels.
  struct Case {
    const char* name;
    long double read, write;
    bool read_partial, write_partial;
    ScoreCaption read_shown, write_shown, total_shown;
  };
  // Figures carry thousands separators and two decimals. A zero write that is not partial leaves
  // the total at "SCORE". A partial part reads "incomplete" but keeps its figure apart, and the
  // total's figure sums both sides, so 1000 plus 40 gives 1,040.00.
  const Case cases[] = {
      {"both whole", 1000, 500.5, false, false, {"1,000.00", ""}, {"500.50", ""}, {"1,500.50", ""}},
      {"read only, whole", 1000, 0, false, false, {"1,000.00", ""}, {"0.00", ""}, {"SCORE", ""}},
      {"read stopped", 250, 0, true, true, {"incomplete", "250.00"}, {"incomplete", "0.00"},
       {"incomplete", "250.00"}},
      {"write failed", 1000, 40, false, true, {"1,000.00", ""}, {"incomplete", "40.00"},
       {"incomplete", "1,040.00"}},
  };
  for (const Case& c : cases) {
    BenchScores scores;
    scores.TotPointsRead = c.read;
    scores.TotPointsWrite = c.write;
    scores.read_partial = c.read_partial;
    scores.write_partial = c.write_partial;
    const std::pair<ScorePart, const ScoreCaption*> parts[] = {
        {ScorePart::Read, &c.read_shown}, {ScorePart::Write, &c.write_shown}, {ScorePart::Total, &c.total_shown}};
    for (const auto& [part, expected] : parts) {
      const ScoreCaption shown = ScoreCaptionOf(scores, part);
      // The case name and part number are streamed so that a failure names which label went wrong.
      EXPECT_EQ(shown.caption, expected->caption) << c.name << " part " << static_cast<int>(part);
      EXPECT_EQ(shown.partial_figure, expected->partial_figure) << c.name << " part " << static_cast<int>(part);
    }
  }
}

}  // namespace
}  // namespace zv::bench
