// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's Host: status and progress on stderr when it is a
// terminal, messages and errors on stderr, questions answered by --yes or on
// the terminal, Ctrl-C and every other way a session is ended (a hang-up, a
// quit, a termination) as the stop request. It keeps the captions the core
// sets, for the commands that print them or draw them as their progress, and
// shows a running test with its time against its limit and an amount of
// work with its rate and the time left.
//
// The progress line: on a terminal it is rewritten in place, cut to the
// terminal's width so it never wraps. Where stderr is no terminal (nohup,
// CI, a service's journal) a rewritten line would leave nothing to read for
// days, so there the line is printed whole, once per interval: the first an
// interval after the command began (a short action prints none), then one
// per interval however often the text changes.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"

namespace zv::cli {

// Between two progress lines printed where stderr is no terminal.
inline constexpr std::chrono::seconds kLoggedProgressInterval{60};
// Seconds that replace kLoggedProgressInterval, for a log that wants lines
// more often (and for tests, which can't wait a minute).
inline constexpr const char* kProgressIntervalVariable = "ZAVODAZ_PROGRESS_SECONDS";

class TerminalHost : public Host {
 public:
  TerminalHost();
  void SetStatus(std::string_view text) override;
  // On stderr whether or not it is a terminal (not with --quiet).
  void Announce(std::string_view text) override;
  void SetCaption(Cell cell, std::string_view caption) override;
  void SetHint(Cell, std::string_view) override {}
  void SetFill(Cell, uint32_t) override {}
  void SetTextColor(Cell, uint32_t) override {}
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view question) override;
  // Redraws a running test's progress line now and then.
  void ProcessMessages() override;
  bool StopRequested() override;
  // Asks the action to stop as Ctrl-C would: its output has nowhere to go.
  void RequestStop() { stop_requested_ = true; }
  void TestStarted(std::string_view id) override;
  void TestFinished(std::string_view id, bool measured) override;
  // Shown with the status as "done of total MB", the rate and the time left.
  void AmountDone(int64_t done_bytes, int64_t total_bytes) override;

  // The last caption the core set in `cell`; empty when none.
  std::string Caption(Cell cell) const;
  // The last status text.
  const std::string& status() const { return status_; }
  // Called after a caption (its cell) or the status (nullopt) changed, for a
  // command that draws a long action's figures as its progress line; without
  // it the status is the progress line.
  std::function<void(std::optional<Cell> changed)> on_change;
  // Tests announced from now on show as the progress line, with their time
  // limits under `settings`.
  void FollowTests(const RunSettings& settings) { test_settings_ = &settings; }
  // A long action that reports nothing of itself until it ends (a workbench
  // run): shown as `text` with its time against `limit` until TimedActionEnded.
  void TimedActionStarted(std::string text, std::chrono::milliseconds limit);
  void TimedActionEnded();

  // The progress line (see above).
  void Progress(std::string_view text);
  void EndProgress();

  bool quiet = false;
  bool assume_yes = false;
  // Errors and messages shown so far, in order, so a failed action can tell
  // why without saying it twice.
  std::vector<std::string> shown;
  // How many of them were errors.
  size_t errors = 0;
  // The newest of each.
  std::string last_error;
  std::string last_message;
  bool Shown(std::string_view text) const;
  // The first text shown after the first `count`, else `otherwise`: what a
  // failed action said first.
  std::string FirstShownAfter(size_t count, std::string_view otherwise) const;

 private:
  using Clock = std::chrono::steady_clock;
  // A catalog test by its id, or a timed action by its own text and limit.
  struct RunningTest {
    std::string_view id;
    Clock::time_point started;
    std::string text;
    std::chrono::milliseconds limit{0};
  };
  struct Amount {
    int64_t done = 0;
    int64_t total = 0;
    Clock::time_point started;
    bool active() const { return total > 0 && done < total; }
  };
  void ShowTestProgress();

  bool terminal_;
  bool stop_requested_ = false;
  bool progress_shown_ = false;
  Clock::duration logged_interval_;
  Clock::time_point next_logged_;
  Amount amount_;
  std::map<Cell, std::string> captions_;
  std::string status_;
  const RunSettings* test_settings_ = nullptr;
  // Innermost last: a test may make its test file first, itself a test.
  std::vector<RunningTest> running_;
  Clock::time_point last_drawn_{};
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT set the flag StopRequested() reads, so
// the action ends as a Stop (files deleted, history row closed). SIGPIPE is
// ignored: output to a reader that went away with the session fails instead
// of killing the process before it has cleaned up.
void InstallInterruptHandler();

}  // namespace zv::cli
