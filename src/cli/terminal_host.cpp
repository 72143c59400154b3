#include "cli/terminal_host.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>

#include "bench/catalog.h"
#include "core/text_format.h"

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
  status_ = text;
  if (on_change)
    on_change(std::nullopt);
  else if (!quiet && !text.empty())
    Progress(text);
}

void TerminalHost::Announce(std::string_view text) {
  if (quiet || text.empty()) return;
  EndProgress();
  std::cerr << text << '\n';
}

void TerminalHost::SetCaption(Cell cell, std::string_view caption) {
  captions_[cell] = caption;
  if (on_change) on_change(cell);
}

std::string TerminalHost::Caption(Cell cell) const {
  const auto it = captions_.find(cell);
  return it == captions_.end() ? std::string() : it->second;
}

void TerminalHost::ShowMessage(std::string_view text) {
  EndProgress();
  shown.emplace_back(text);
  last_message = text;
  std::cerr << text << '\n';
}

void TerminalHost::ShowError(std::string_view text) {
  EndProgress();
  shown.emplace_back(text);
  last_error = text;
  ++errors;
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

void TerminalHost::ProcessMessages() {
  if (!running_.empty() && std::chrono::steady_clock::now() - last_drawn_ >= std::chrono::milliseconds(250))
    ShowTestProgress();
}

void TerminalHost::TestStarted(std::string_view id) {
  if (test_settings_ == nullptr) return;
  running_.push_back({id, std::chrono::steady_clock::now()});
  ShowTestProgress();
}

void TerminalHost::TestFinished(std::string_view id, bool) {
  if (!running_.empty() && running_.back().id == id) running_.pop_back();
  if (!running_.empty()) ShowTestProgress();
}

void TerminalHost::ShowTestProgress() {
  const bench::BenchTest* test = bench::FindBenchTest(running_.back().id);
  if (test == nullptr) return;
  last_drawn_ = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(last_drawn_ - running_.back().started).count();
  Progress(std::string(test->description) + "  " + FormatFixed(elapsed, 1) + " s of at most " +
           FormatFixed(test->limit_ms(*test_settings_) / 1000.0L, 1) + " s");
}

bool TerminalHost::StopRequested() { return stop_requested_ || interrupted.load(); }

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
