// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/scores.h"

#include "core/text_format.h"

namespace zv::bench {
namespace {

// A weight reaches its score field through a member pointer, so one table feeds both the weighted
// sum and the tooltip text.
struct Weight {
  long double BenchScores::*field;
  long double factor;
  std::string_view text;  // the factor and the row it weighs, as its tooltip says them
};

// Example: with 4K at 20 MB/s and every other read field at 0, the read sum is 4.5 × 20 = 90.
constexpr Weight kReadWeights[] = {
    {&BenchScores::_4K_Points, 4.5L, "4.5 × 4K"},          {&BenchScores::_4KQD4_Points, 2.75L, "2.75 × 4K QD4"},
    {&BenchScores::_4KQD16_Points, 1.75L, "1.75 × 4K QD16"}, {&BenchScores::_32K_Points, 1.0L, "1 × 32K"},
    {&BenchScores::_128K_Points, 1.5L, "1.5 × 128K"},       {&BenchScores::_Seq_Points, 1.0L, "1 × Seq 4MB"},
};

constexpr Weight kWriteWeights[] = {
    {&BenchScores::_4K_Write_Points, 4.0L, "4 × 4K"},
    {&BenchScores::_4KQD4_Write_Points, 3.0L, "3 × 4K QD4"},
    {&BenchScores::_4KQD16_Write_Points, 3.0L, "3 × 4K QD16"},
    {&BenchScores::_Seq_Write_Points, 1.0L, "1 × Seq 4MB"},
};

// Each field is read through its member pointer, multiplied by its factor and added. An empty
// table would give 0.
template <size_t N>
long double Weighted(const BenchScores& s, const Weight (&weights)[N]) {
  long double sum = 0;
  for (const Weight& weight : weights) sum += weight.factor * (s.*weight.field);
  return sum;
}

// Entries are joined with " + ", and each is followed by the side's unit. For the write side this
// gives "4 × 4K write MB/s + 3 × 4K QD4 write MB/s + …".
template <size_t N>
std::string WeightList(std::string_view side, const Weight (&weights)[N]) {
  std::string text;
  for (const Weight& weight : weights) {
    if (!text.empty()) text += " + ";
    text += weight.text;
    text += ' ';
    text += side;
  }
  return text;
}

}  // namespace

long double WeightedReadScore(const BenchScores& s) { return Weighted(s, kReadWeights); }

long double WeightedWriteScore(const BenchScores& s) { return Weighted(s, kWriteWeights); }

// Both sides must be nonzero, so a side that measured exactly 0 keeps the total hidden.
bool TotalScoreShown(const BenchScores& s) { return s.TotPointsRead != 0 && s.TotPointsWrite != 0; }

void ZeroReadScores(BenchScores& s) {
  // The chained assignment zeroes every field that kReadWeights weighs. _8K_Points is left as it
  // is.
  s._Seq_Points = s._4K_Points = s._4KQD4_Points = s._4KQD16_Points = s._32K_Points = s._128K_Points = 0;
  s.TotPointsRead = 0;
  // The flag is set here and is not cleared anywhere in this file.
  s.read_partial = true;
}

void ZeroWriteScores(BenchScores& s) {
  // This zeroes the four fields of kWriteWeights. _Seq_Write64KB_Points is left as it is.
  s._4K_Write_Points = s._4KQD4_Write_Points = s._4KQD16_Write_Points = s._Seq_Write_Points = 0;
  s.TotPointsWrite = 0;
  s.write_partial = true;
}

ScoreCaption ScoreCaptionOf(const BenchScores& s, ScorePart part) {
  long double figure = 0;
  bool partial = false;
  switch (part) {
    case ScorePart::Read:
      figure = s.TotPointsRead;
      partial = s.read_partial;
      break;
    case ScorePart::Write:
      figure = s.TotPointsWrite;
      partial = s.write_partial;
      break;
    case ScorePart::Total:
      figure = s.TotPointsRead + s.TotPointsWrite;
      partial = s.read_partial || s.write_partial;
      // A whole total whose sides are not both nonzero shows kNoScore and no figure.
      if (!partial && !TotalScoreShown(s)) return {std::string(kNoScore), ""};
      break;
  }
  // A partial figure moves to the tooltip with two decimals. For example, a partial read of
  // 123.456 gives {"incomplete", "123.46"}.
  if (partial) return {std::string(kIncompleteScore), FormatFixed(figure, 2)};
  return {FormatFixed(figure, 2), ""};
}

std::string ScoreWeights(ScorePart part) {
  switch (part) {
    case ScorePart::Read:
      return "Read score: " + WeightList("read MB/s", kReadWeights);
    case ScorePart::Write:
      return "Write score: " + WeightList("write MB/s", kWriteWeights);
    case ScorePart::Total:
      break;
  }
  // Total leaves the switch by break and gets this text.
  return "Total score: the read score plus the write score";
}

}  // namespace zv::bench
