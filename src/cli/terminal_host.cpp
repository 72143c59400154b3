// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_host.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bench/catalog.h"
#include "core/text_format.h"

namespace zv::cli {
namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted.store(true); }

std::chrono::seconds IntervalFromEnvironment() {
  const char* text = std::getenv(kProgressIntervalVariable);
  if (text == nullptr || *text == '\0') return kLoggedProgressInterval;
  int seconds = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, seconds);
  // A value that is no positive number of seconds is passed over, not obeyed.
  if (error != std::errc() || stop != end || seconds <= 0) return kLoggedProgressInterval;
  return std::chrono::seconds(seconds);
}

// The last column stays free: a terminal that wraps there would scroll.
size_t UsableColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1u;
  return 79;
}

constexpr std::chrono::milliseconds kRedrawEvery{250};

// "about 40 s", "about 3 min", "about 2 h 5 min".
std::string AboutTime(double seconds) {
  const int64_t s = std::max<int64_t>(1, std::llround(seconds));
  if (s < 90) return "about " + std::to_string(s) + " s";
  const int64_t minutes = (s + 30) / 60;
  if (minutes < 90) return "about " + std::to_string(minutes) + " min";
  return "about " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// "512 of 1,024 MB, about 1 s left, 850.3 MB/s": `done` of `total` bytes
// after `seconds`; the time left and the rate once there is a rate.
std::string AmountText(int64_t done, int64_t total, double seconds) {
  std::string text = FormatThousands(done >> 20) + " of " + FormatThousands(total >> 20) + " MB";
  if (seconds <= 0 || done <= 0) return text;
  // The time left before the rate: on a narrow terminal the line's end is cut.
  const double rate = static_cast<double>(done) / seconds;
  if (done < total) text += ", " + AboutTime(static_cast<double>(total - done) / rate) + " left";
  return text + ", " + FormatFixed(rate / (1 << 20), 1) + " MB/s";
}

// `text` cut to `columns` characters, UTF-8 sequences kept whole.
std::string CutToColumns(std::string_view text, size_t columns) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte that begins a character (not a UTF-8 continuation byte).
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == columns) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

TerminalHost::TerminalHost()
    : terminal_(isatty(STDERR_FILENO) == 1),
      logged_interval_(IntervalFromEnvironment()),
      next_logged_(Clock::now() + logged_interval_) {}

void TerminalHost::SetStatus(std::string_view text) {
  // An amount belongs to the status it was shown with.
  if (text != status_) amount_ = {};
  status_ = text;
  if (on_change)
    on_change(std::nullopt);
  else if (!quiet && !text.empty())
    Progress(text);
}

void TerminalHost::Announce(std::string_view text) {
  if (quiet || text.empty()) return;
  EndProgress();
  std::cerr << PrintableLines(text) << '\n';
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
  std::cerr << PrintableLines(text) << '\n';
}

void TerminalHost::ShowError(std::string_view text) {
  EndProgress();
  shown.emplace_back(text);
  last_error = text;
  ++errors;
  std::cerr << "error: " << PrintableLines(text) << '\n';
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
  // A file being written shows its amount, which says more than the time.
  if (amount_.active()) return;
  if (!running_.empty() && Clock::now() - last_drawn_ >= kRedrawEvery) ShowTestProgress();
}

void TerminalHost::TestStarted(std::string_view id) {
  if (test_settings_ == nullptr) return;
  running_.push_back({id, Clock::now(), {}, {}});
  ShowTestProgress();
}

void TerminalHost::TimedActionStarted(std::string text, std::chrono::milliseconds limit) {
  running_.push_back({{}, Clock::now(), std::move(text), limit});
  ShowTestProgress();
}

void TerminalHost::TimedActionEnded() {
  if (!running_.empty() && running_.back().id.empty()) running_.pop_back();
}

void TerminalHost::AmountDone(int64_t done_bytes, int64_t total_bytes) {
  const Clock::time_point now = Clock::now();
  if (!amount_.active() || total_bytes != amount_.total || done_bytes < amount_.done) amount_ = {0, total_bytes, now};
  amount_.done = done_bytes;
  if (now - last_drawn_ < kRedrawEvery && amount_.active()) return;
  last_drawn_ = now;
  const double seconds = std::chrono::duration<double>(now - amount_.started).count();
  Progress(status_ + "  " + AmountText(done_bytes, total_bytes, seconds));
}

void TerminalHost::TestFinished(std::string_view id, bool) {
  if (!running_.empty() && running_.back().id == id) running_.pop_back();
  if (!running_.empty()) ShowTestProgress();
}

void TerminalHost::ShowTestProgress() {
  const RunningTest& running = running_.back();
  std::string text = running.text;
  double limit = std::chrono::duration<double>(running.limit).count();
  if (!running.id.empty()) {
    const bench::BenchTest* test = bench::FindBenchTest(running.id);
    if (test == nullptr) return;
    text = test->description;
    limit = static_cast<double>(test->limit_ms(*test_settings_)) / 1000.0;
  }
  last_drawn_ = Clock::now();
  const double elapsed = std::chrono::duration<double>(last_drawn_ - running.started).count();
  text += "  " + FormatFixed(elapsed, 1) + " s of at most " + FormatFixed(limit, 1) + " s";
  Progress(text);
}

bool TerminalHost::StopRequested() { return stop_requested_ || interrupted.load(); }

void TerminalHost::Progress(std::string_view text) {
  if (quiet || text.empty()) return;
  if (terminal_) {
    std::cerr << "\r\033[K" << CutToColumns(EscapeControlCharacters(text), UsableColumns()) << std::flush;
    progress_shown_ = true;
    return;
  }
  const Clock::time_point now = Clock::now();
  if (now < next_logged_) return;
  // Counted from this line, not from the last due time: after a long phase
  // without news the next lines don't come in a burst.
  next_logged_ = now + logged_interval_;
  std::cerr << EscapeControlCharacters(text) << '\n';
}

void TerminalHost::EndProgress() {
  if (progress_shown_) {
    std::cerr << "\r\033[K" << std::flush;
    progress_shown_ = false;
  }
}

}  // namespace zv::cli
