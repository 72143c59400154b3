// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ui/run_progress_view.h"

#include <QLabel>
#include <QProgressBar>

#include "widgets/qt_strings.h"

namespace zv::ui {

// Visibility is set from Active() on every call, so an ended sequence hides both widgets. Text,
// per-mille value and remaining-time format are updated only while active.
void ShowRunProgress(QLabel& text, QProgressBar& bar, const bench::RunProgress& progress, int64_t now_ms) {
  text.setVisible(progress.Active());
  bar.setVisible(progress.Active());
  if (!progress.Active()) return;
  text.setText(ToQString(progress.Text()));
  bar.setValue(progress.PerMille(now_ms));
  bar.setFormat(ToQString(bench::RemainingText(progress.RemainingMs(now_ms))));
}

}  // namespace zv::ui
