// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `zavodaz --export-chart ...`: the window program's start when it is asked
// for a chart picture instead of its window.

#include <string>
#include <vector>

namespace zv {
struct StartupOptions;
}

namespace zv::ui {

// Exit status for `options.arguments` that ask for an export (see
// ReadChartExportArguments): 0 written, 1 nothing to chart or the file could
// not be written, 2 bad usage; messages go to stderr. Needs a QApplication.
int RunChartExport(const StartupOptions& options);

// Keeps the export's stderr to its own messages and Qt's errors: the
// offscreen platform's notes (no runtime folder, no window manager hints)
// say nothing about the chart. Call before the QApplication exists.
void QuietQtNotes();

}  // namespace zv::ui
