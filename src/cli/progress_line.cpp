#include "cli/progress_line.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace zv::cli {
namespace {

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

}  // namespace

ProgressLine::ProgressLine(TerminalHost& terminal)
    : terminal_(terminal),
      logged_(isatty(STDERR_FILENO) != 1),
      interval_(IntervalFromEnvironment()),
      next_(Clock::now() + interval_) {}

void ProgressLine::Show(std::string_view line) {
  if (!logged_) return terminal_.Progress(line);
  const Clock::time_point now = Clock::now();
  if (now < next_ || line.empty()) return;
  // Counted from this line, not from the last due time: after a long phase
  // without news the next lines don't come in a burst.
  next_ = now + interval_;
  terminal_.Announce(line);
}

}  // namespace zv::cli
