// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Enterprise Benchmarks" page: the 8K random read row with its
// "Start 8K" button and the 64K sequential write row headed by its
// "Seq 64K" button, each with the mark of its notes, and the progress of
// the test under way. Developer mode shows its tab; the menu item
// "SSD Enterprise Benchmark" brings it to the front.

#include <QWidget>
#include <cstdint>

#include "bench/run_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv::ui {

class EnterprisePage : public QWidget {
  Q_OBJECT

 public:
  explicit EnterprisePage(QWidget* parent = nullptr);

  QPushButton* cxButton_8K = nullptr;  // "Start 8K"
  QPushButton* cxButton11 = nullptr;   // "Seq 64K"

  // The test under way and the time left, as on the Benchmarks page.
  void ShowProgress(const bench::RunProgress& progress, int64_t now_ms);

 private:
  QLabel* progress_text_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
};

}  // namespace zv::ui
