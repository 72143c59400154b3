// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's actions: one test by its button, "Run read", "Run write"
// and the full "Run" that stores a history row. Each action holds the test
// files while it runs (TestFileAction: a second start here or in another
// process is refused at once), reports every error through the host, and
// returns true only when every test ran and no stop was requested. A history
// row, once opened, is always closed.

#include <string>

#include "bench/bench_context.h"
#include "bench/catalog.h"

namespace zv::bench {

// Fill of the total-score label outside a full run (it is red during one).
inline constexpr uint32_t kTotalScoreFill = 0x04C4FB;

// The texts of the main window that a history row stores.
struct RunDescription {
  std::string processor;  // the "Processor" label
  std::string notes;      // the whole notes memo
};

// One test of the catalog, as its button or `test NAME` runs it: a
// whole-disk test holds only this process's action slot.
bool RunTest(BenchContext& context, const BenchTest& test);

// "Run read" (cxButton_AllClick).
bool RunReadSequence(BenchContext& context);
// "Run write" (cxButton_StartWriteAllClick).
bool RunWriteSequence(BenchContext& context);
// "Run" (cxButton_RunAllClick). Its history row is marked complete only when
// every test measured what it defines and no stop came.
bool RunFullBenchmark(BenchContext& context, const RunDescription& description);
// The workbench menu items: the test files their window needs, made under
// the same hold as a test, before the window shows.
bool EnsureWorkbenchFiles(BenchContext& context, bool read_file, bool write_file);

// Score label clicks: recompute and show the read or the write score.
void ShowReadScore(BenchContext& context);
void ShowWriteScore(BenchContext& context);

}  // namespace zv::bench
