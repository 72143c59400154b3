#pragma once
// The benchmark's score fields: each holds the MB/s of its test, 0 until the
// test has run, kept between runs. The weighted sums are the read, write and
// total scores.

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
};

// A sequence starts its side from nothing, so a test that fails or never
// runs scores 0 instead of a figure of an earlier run (maybe of another drive).
void ZeroReadScores(BenchScores& s);
void ZeroWriteScores(BenchScores& s);

long double WeightedReadScore(const BenchScores& s);
long double WeightedWriteScore(const BenchScores& s);
// The total label is written only once both scores exist.
bool TotalScoreShown(const BenchScores& s);

}  // namespace zv::bench
