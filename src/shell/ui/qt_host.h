// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's Host: a cell is the control of its control name on its own
// page of the main window, the status line is a control of the window
// itself; message boxes for messages and questions, the event loop for
// pending messages, and a stop flag that closing the window or a "Stop"
// button sets.

#include <QHash>
#include <functional>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "bench/run_progress.h"
#include "core/host.h"
#include "widgets/qt_strings.h"

namespace zv::ui {

class QtHost : public Host {
 public:
  explicit QtHost(QWidget* main_window) : main_window_(main_window) {}

  // The control of a cell; null when its page has none.
  QWidget* Find(Cell cell);

  void SetStatus(std::string_view text) override;
  void SetCaption(Cell cell, std::string_view caption) override;
  void SetHint(Cell cell, std::string_view hint) override;
  void SetFill(Cell cell, uint32_t bgr) override;
  void SetTextColor(Cell cell, uint32_t bgr) override;
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  // Every question asks before something destructive or long (TRIM, a
  // deletion): Enter answers No.
  bool AskYesNo(std::string_view title, std::string_view question) override;
  void ProcessMessages() override;
  bool StopRequested() override { return stop_requested_; }
  void Repaint(Cell cell) override;

  // The action ends at its next check, which may be seconds away: the
  // status line says at once that the stop was heard.
  void RequestStop();
  void ClearStop() { stop_requested_ = false; }

  // The announced tests feed the progress of the sequence under way; each
  // start and end is told to `changed` (the page showing it).
  void TestStarted(std::string_view id) override;
  void TestFinished(std::string_view id, bool measured) override;
  // The mark beside the test's row; a start takes it away.
  void TestNoted(std::string_view id, const std::vector<std::string>& texts) override;
  bench::RunProgress& progress() { return progress_; }
  void OnProgress(std::function<void()> changed) { progress_changed_ = std::move(changed); }
  // The monotonic clock the progress is kept in.
  static int64_t NowMs();

 private:
  QWidget* main_window_;
  QHash<int, QPointer<QWidget>> found_;
  bool stop_requested_ = false;
  bench::RunProgress progress_;
  std::function<void()> progress_changed_;

  void MarkNotes(std::string_view id, const QStringList& texts);
};

}  // namespace zv::ui
