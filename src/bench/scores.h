// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's score fields: each holds the MB/s of its test, 0 until the
// test has run, kept between runs. The weighted sums are the read, write and
// total scores.

#include <string>
#include <string_view>

namespace zv::bench {

struct BenchScores {
  long double _Seq_Points = 0;
  long double _4K_Points = 0;
  long double _4KQD4_Points = 0;
  long double _4KQD16_Points = 0;
  long double _32K_Points = 0;
  long double _128K_Points = 0;
  long double _4K_Write_Points = 0;
  long double _4KQD4_Write_Points = 0;
  long double _4KQD16_Write_Points = 0;
  long double _Seq_Write_Points = 0;
  long double _Seq_Write64KB_Points = 0;  // enterprise page; not part of any score
  long double _8K_Points = 0;             // enterprise page; not part of any score

  long double TotPointsRead = 0;
  long double TotPointsWrite = 0;

  // A part whose sequence began and did not measure every one of its tests
  // (a stop, a failure): its sum is no score, only a figure of part of it.
  bool read_partial = false;
  bool write_partial = false;
};

// A sequence starts its side from nothing, so a test that fails or never
// runs scores 0 instead of a figure of an earlier run (maybe of another drive).
// The side counts as partial until its sequence has measured every test.
void ZeroReadScores(BenchScores& s);
void ZeroWriteScores(BenchScores& s);

long double WeightedReadScore(const BenchScores& s);
long double WeightedWriteScore(const BenchScores& s);
// The total label is written only once both scores exist.
bool TotalScoreShown(const BenchScores& s);

enum class ScorePart { Read, Write, Total };

inline constexpr std::string_view kIncompleteScore = "incomplete";
// A score label's caption before its part has run.
inline constexpr std::string_view kNoScore = "SCORE";

// What a score label shows: its figure, or "incomplete" with the partial
// figure kept for its tooltip (`partial_figure`, empty for a whole score).
// A total is whole only when both parts are; it has no figure until both
// scores exist (kNoScore).
struct ScoreCaption {
  std::string caption;
  std::string partial_figure;
};
ScoreCaption ScoreCaptionOf(const BenchScores& s, ScorePart part);

// What a score weighs, for its label's tooltip: "Read score: 4.5 × 4K + …".
std::string ScoreWeights(ScorePart part);

}  // namespace zv::bench
