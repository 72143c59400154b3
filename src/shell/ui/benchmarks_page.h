// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Benchmarks" page: the read and write columns of result cells with
// their test buttons, the run buttons, the three score labels, the system
// panel and the notes memo. Controls carry their control names.

#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "bench/catalog.h"
#include "bench/run_progress.h"
#include "bench/scores.h"
#include "widgets/note_mark.h"
#include "widgets/result_cell.h"

namespace zv::ui {

// One test's row: its button, its result cells (response time, MB, IOPS,
// MB/s) and the mark of its figures' notes.
struct CellRow {
  const bench::BenchTest* test;
  QPushButton* button;
  ResultCell* resp;
  ResultCell* mb;
  ResultCell* iops;
  ResultCell* mbs;
  NoteMark* notes;
};

class BenchmarksPage : public QWidget {
  Q_OBJECT

 public:
  explicit BenchmarksPage(QWidget* parent = nullptr);

  // Read rows: Seq 4MB, 4K, 4K QD4, 4K QD16, 32K, 128K; write rows: Seq 4MB, 4K, 4K QD4, 4K QD16.
  QList<CellRow> read_rows;
  QList<CellRow> write_rows;
  QList<ResultCell*> headings;
  ResultCell* read_score;   // AdvSmoothLabel32
  ResultCell* write_score;  // AdvSmoothLabel68
  ResultCell* total_score;  // AdvSmoothLabel69
  QPushButton* run_all;     // cxButton_RunAll
  QPushButton* run_read;    // cxButton_All
  QPushButton* run_write;   // cxButton_StartWriteAll
  QPushButton* stop;        // cxButton_Stop: enabled only while an action runs
  QLabel* progress_text;    // the test under way and its place
  QProgressBar* progress_bar;  // ProgressBar_Run: the planned time spent, and what is left
  QPlainTextEdit* notes;    // CurvyMemo1

  // Every button that starts a test or a sequence.
  QList<QPushButton*> TestButtons() const;
  // A label of the system panel by its control name.
  QLabel* SystemLabel(const QString& name) const;
  // The system panel: a dark box on which every fixed text colour of the
  // drive description reads.
  QWidget* SystemPanel() const { return system_panel_; }

  // Each row's button and MB/s cell say what its test measures for these
  // settings, each score label what it weighs.
  void ShowTooltips(const RunSettings& settings);
  // The sequence under way at `now_ms`; hidden when none is.
  void ShowProgress(const bench::RunProgress& progress, int64_t now_ms);

  // The rows of `tests` read as before any run: a run clears what it will
  // measure, so a row it does not reach (a stop, a failure) shows no figure
  // of an earlier run, maybe of another drive.
  void ClearFigures(const std::vector<const bench::BenchTest*>& tests);
  // Every row and score: the drive or the test size changed.
  void ClearAllFigures();

  // The captions of the write "Seq 4MB" row.
  QStringList SeqWriteCaptions() const;
  // Opening a workbench created a test file, which measured the write
  // "Seq 4MB" row: its tooltips say so until the row is measured again.
  void MarkSeqWriteFromWorkbench();

 signals:
  void shown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* system_panel_ = nullptr;
  QWidget* BuildColumn(const QString& title, const QString& mb_heading, bench::Section section, QList<CellRow>& rows);
  QWidget* BuildSidePanel();
};

}  // namespace zv::ui
