// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line and bar that follow a sequence under way, on every page that
// runs the benchmark's tests: the test and its place ("4K QD4 — 3 of 10"),
// and the planned time spent with what is left.

#include <cstdint>

#include "bench/run_progress.h"

class QLabel;
class QProgressBar;

namespace zv::ui {

// Hidden while no sequence runs.
void ShowRunProgress(QLabel& text, QProgressBar& bar, const bench::RunProgress& progress, int64_t now_ms);

}  // namespace zv::ui
