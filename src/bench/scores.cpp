#include "bench/scores.h"

namespace zv::bench {

long double WeightedReadScore(const BenchScores& s) {
  return 4.5L * s._4K_Points + 2.75L * s._4KQD4_Points + 1.75L * s._4KQD16_Points + 1.0L * s._32K_Points +
         1.5L * s._128K_Points + 1.0L * s._Seq_Points;
}

long double WeightedWriteScore(const BenchScores& s) {
  return 4.0L * s._4K_Write_Points + 3.0L * s._4KQD4_Write_Points + 3.0L * s._4KQD16_Write_Points +
         1.0L * s._Seq_Write_Points;
}

bool TotalScoreShown(const BenchScores& s) { return s.TotPointsRead != 0 && s.TotPointsWrite != 0; }

void ZeroReadScores(BenchScores& s) {
  s._Seq_Points = s._4K_Points = s._4KQD4_Points = s._4KQD16_Points = s._32K_Points = s._128K_Points = 0;
  s.TotPointsRead = 0;
}

void ZeroWriteScores(BenchScores& s) {
  s._4K_Write_Points = s._4KQD4_Write_Points = s._4KQD16_Write_Points = s._Seq_Write_Points = 0;
  s.TotPointsWrite = 0;
}

}  // namespace zv::bench
