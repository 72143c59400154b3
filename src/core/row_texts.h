// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four cells of a result row as texts: made here once from what a test
// measured, so the window's cells and the command line's table can never
// word a figure two ways. The wordings differ from test to test (a hint in
// "1,234ms" or "1234ms", MB whole or with its fraction) because the stored
// and remembered figures of each test read that way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/cells.h"
#include "core/host.h"

namespace zv {

// How a row words its cells.
enum class RowWording : uint8_t {
  SeqRead,          // the 4 MiB sequential read
  RandomRead,       // the 32 KiB random read
  RandomRead128K,   // as RandomRead, its elapsed time hint in " ms"
  Random8K,         // the enterprise page's 8 KiB read
  SeqWrite,         // the 4 MiB creation of a test file
  Seq64KWrite,      // the 64 KiB write-through creation
  QueueDepthRead,   // a workbench run of readers (and the whole-disk reads)
  QueueDepthWrite,  // a workbench run of writers
};

// What a test measured. A single-threaded test moved `bytes` in `ms`; a
// workbench run's figures are its workers' sums (`ms` their run times).
struct Measured {
  int64_t bytes = 0;
  long double ms = 0;
  int64_t block = 0;
  int32_t workers = 1;
  long double mb = 0;
  long double mbs = 0;
  long double iops = 0;
  // A workbench run's shortest and longest request, in ms.
  std::optional<long double> min_ms, max_ms;
};

// One test on one thread: `bytes` in `ms` in requests of `block` bytes.
Measured MeasuredAlone(int64_t bytes, long double ms, int64_t block);
// The time of one request of one worker at its rate, in ms.
long double ResponseTimeOf(const Measured& measured);

// Index by CellPart; a hint that is empty stays as the cell had it.
enum CellPart : size_t { kResponsePart, kMBPart, kIOPSPart, kMBsPart };
struct RowTexts {
  std::array<std::string, 4> captions;
  std::array<std::optional<std::string>, 4> hints;
};

RowTexts MakeRowTexts(RowWording wording, const Measured& measured);
// The texts into the row's cells, as a test shows its result.
void ShowRowTexts(Host& host, const RowCells& cells, const RowTexts& texts);

}  // namespace zv
