#pragma once
// The command line's Host: status and progress on stderr when it is a
// terminal, messages and errors on stderr, questions answered by --yes or on
// the terminal, Ctrl-C and every other way a session is ended (a hang-up, a
// quit, a termination) as the stop request.

#include <string>
#include <vector>

#include "core/host.h"

namespace zv::cli {

class TerminalHost : public Host {
 public:
  TerminalHost();
  void SetStatus(std::string_view text) override;
  // On stderr whether or not it is a terminal (not with --quiet).
  void Announce(std::string_view text) override;
  void SetCaption(std::string_view cell, std::string_view caption) override;
  void SetHint(std::string_view cell, std::string_view hint) override;
  void SetFill(std::string_view cell, uint32_t bgr) override;
  void SetTextColor(std::string_view cell, uint32_t bgr) override;
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view question) override;
  void ProcessMessages() override;
  bool StopRequested() override;

  // A progress line rewritten in place on a terminal; nothing elsewhere.
  void Progress(std::string_view text);
  void EndProgress();

  bool quiet = false;
  bool assume_yes = false;
  // Errors and messages shown so far, in order, so a failed action can tell
  // why without saying it twice.
  std::vector<std::string> shown;
  bool Shown(std::string_view text) const;
  // The first text shown after the first `count`, else `otherwise`: what a
  // failed action said first.
  std::string FirstShownAfter(size_t count, std::string_view otherwise) const;

 private:
  bool terminal_;
  bool progress_shown_ = false;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT set the flag StopRequested() reads, so
// the action ends as a Stop (files deleted, history row closed). SIGPIPE is
// ignored: output to a reader that went away with the session fails instead
// of killing the process before it has cleaned up.
void InstallInterruptHandler();

}  // namespace zv::cli
