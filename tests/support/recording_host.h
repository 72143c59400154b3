// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Host that keeps every call, for tests of the texts the core produces.

#include <map>
#include <string>
#include <vector>

#include "core/host.h"

namespace zv::testing {

class RecordingHost : public Host {
 public:
  struct Call {
    // "status", "caption", "hint", "fill", "color", "message", "error", "ask", "pump", "started", "finished",
    // "noted" (its text the note texts, one a line)
    std::string kind;
    std::string target;  // a cell's control name, or the question's title
    std::string text;
    uint32_t color = 0;
  };

  void SetStatus(std::string_view text) override;
  void SetCaption(Cell cell, std::string_view caption) override;
  void SetHint(Cell cell, std::string_view hint) override;
  void SetFill(Cell cell, uint32_t bgr) override;
  void SetTextColor(Cell cell, uint32_t bgr) override;
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view question) override;
  void ProcessMessages() override;
  bool StopRequested() override;
  void TestStarted(std::string_view id) override;
  // Recorded with the text "measured" or "failed".
  void TestFinished(std::string_view id, bool measured) override;
  void TestNoted(std::string_view id, const std::vector<std::string>& texts) override;

  // Latest values per cell, by the cell or its control name.
  std::string Caption(const std::string& cell) const;
  std::string Hint(const std::string& cell) const;
  uint32_t Fill(const std::string& cell) const;
  std::string Caption(Cell cell) const { return Caption(std::string(ControlName(cell))); }
  std::string Hint(Cell cell) const { return Hint(std::string(ControlName(cell))); }
  uint32_t Fill(Cell cell) const { return Fill(std::string(ControlName(cell))); }
  std::vector<std::string> Messages() const;  // message boxes in order
  std::vector<std::string> Errors() const;
  std::vector<std::string> Statuses() const;
  // "started ID" and "finished ID measured|failed", in order.
  std::vector<std::string> TestEvents() const;

  std::vector<Call> calls;
  bool answer_yes = true;      // reply to AskYesNo
  int stop_after_pumps = -1;   // StopRequested() turns true after this many ProcessMessages(); -1 never
  int pumps = 0;

 private:
  std::map<std::string, std::string> captions_, hints_;
  std::map<std::string, uint32_t> fills_;
  std::vector<std::string> Texts(const std::string& kind) const;
};

}  // namespace zv::testing
