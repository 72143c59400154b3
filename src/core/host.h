// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a long action needs from whichever front end runs it: the window, the
// command line or a test recorder. Cells and labels are addressed as typed
// cells (core/cells.h); the core formats every text, front ends only place
// it. Tests announce themselves by their catalog id, so a front end that
// shows no cells still follows a run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cells.h"

namespace zv {

// 24-bit colours in the platform's BGR order, as the texts give them.
inline constexpr uint32_t kColorRed = 0x0000FF;
inline constexpr uint32_t kColorCellDone = 0x7D491F;

class Host {
 public:
  virtual ~Host() = default;

  // The status line (AdvSmoothLabel78 of the main window).
  virtual void SetStatus(std::string_view text) = 0;
  // A labelled result cell or label: its caption, hint and fill colour.
  virtual void SetCaption(Cell cell, std::string_view caption) = 0;
  virtual void SetHint(Cell cell, std::string_view hint) = 0;
  virtual void SetFill(Cell cell, uint32_t bgr) = 0;
  // Font colour of a label (drive description texts).
  virtual void SetTextColor(Cell cell, uint32_t bgr) = 0;
  // A message box with one OK button.
  virtual void ShowMessage(std::string_view text) = 0;
  // An error box (failed folder creation, database errors).
  virtual void ShowError(std::string_view text) = 0;
  // A yes/no confirmation; true for Yes.
  virtual bool AskYesNo(std::string_view title, std::string_view question) = 0;
  // Let pending window messages be processed (keeps a window painting).
  virtual void ProcessMessages() = 0;
  // A "Stop" was pressed (or Ctrl-C on the command line).
  virtual bool StopRequested() = 0;
  // A line worth keeping, such as the folder a long action writes in: the
  // status line in a window, a line of its own on the command line.
  virtual void Announce(std::string_view text) { SetStatus(text); }
  // Repaint a cell now (after a fill change); defaults to processing messages.
  virtual void Repaint(Cell /*cell*/) { ProcessMessages(); }
  // A test of the catalog (by its id, "seq-read") begins, and ends having
  // measured what it defines or not; its figures are the action's results.
  virtual void TestStarted(std::string_view /*id*/) {}
  virtual void TestFinished(std::string_view /*id*/, bool /*measured*/) {}
  // A long action of known size has done `done_bytes` of `total_bytes` (a
  // test file being written). Called per request; a front end that draws
  // it keeps the call cheap.
  virtual void AmountDone(int64_t /*done_bytes*/, int64_t /*total_bytes*/) {}
  // The figures just kept for test `id` got plausibility notes (their
  // texts, in rule order). Told between its start and end; a test that
  // starts again starts without notes.
  virtual void TestNoted(std::string_view /*id*/, const std::vector<std::string>& /*texts*/) {}
};

// A front end with no cells, status line or event loop to show anything in
// and no Stop: it keeps only the messages and answers the questions.
class MessagesOnlyHost : public Host {
 public:
  void SetStatus(std::string_view) override {}
  void SetCaption(Cell, std::string_view) override {}
  void SetHint(Cell, std::string_view) override {}
  void SetFill(Cell, uint32_t) override {}
  void SetTextColor(Cell, uint32_t) override {}
  void ProcessMessages() override {}
  bool StopRequested() override { return false; }
};

}  // namespace zv
