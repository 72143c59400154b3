#include "cli/terminal_host.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>

namespace zv::cli {
namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted.store(true); }

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

TerminalHost::TerminalHost() : terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalHost::SetStatus(std::string_view text) {
  if (!quiet && !text.empty()) Progress(text);
}

void TerminalHost::Announce(std::string_view text) {
  if (quiet || text.empty()) return;
  EndProgress();
  std::cerr << text << '\n';
}

void TerminalHost::SetCaption(std::string_view, std::string_view) {}
void TerminalHost::SetHint(std::string_view, std::string_view) {}
void TerminalHost::SetFill(std::string_view, uint32_t) {}
void TerminalHost::SetTextColor(std::string_view, uint32_t) {}

void TerminalHost::ShowMessage(std::string_view text) {
  EndProgress();
  shown.emplace_back(text);
  std::cerr << text << '\n';
}

void TerminalHost::ShowError(std::string_view text) {
  EndProgress();
  shown.emplace_back(text);
  std::cerr << "error: " << text << '\n';
}

bool TerminalHost::AskYesNo(std::string_view title, std::string_view question) {
  EndProgress();
  if (assume_yes) return true;
  if (!isatty(STDIN_FILENO)) {
    std::cerr << title << ": " << question << " (no terminal to answer; pass --yes)\n";
    return false;
  }
  std::cerr << title << ": " << question << " [y/N] " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

bool TerminalHost::Shown(std::string_view text) const {
  return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::string TerminalHost::FirstShownAfter(size_t count, std::string_view otherwise) const {
  return shown.size() > count ? shown[count] : std::string(otherwise);
}

void TerminalHost::ProcessMessages() {}

bool TerminalHost::StopRequested() { return interrupted.load(); }

void TerminalHost::Progress(std::string_view text) {
  if (!terminal_ || quiet) return;
  std::cerr << "\r\033[K" << text << std::flush;
  progress_shown_ = true;
}

void TerminalHost::EndProgress() {
  if (progress_shown_) {
    std::cerr << "\r\033[K" << std::flush;
    progress_shown_ = false;
  }
}

}  // namespace zv::cli
