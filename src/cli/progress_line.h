#pragma once
// A long action's progress line. On a terminal it is the live line,
// rewritten in place. Where stderr is no terminal (nohup, CI, a service's
// journal) a rewritten line would leave nothing to read for days, so there
// the line is printed whole, once per interval: the first an interval after
// the action began (a short action prints none), then one per interval
// however often the text changes.

#include <chrono>
#include <string_view>

#include "cli/terminal_host.h"

namespace zv::cli {

// Between two progress lines printed where stderr is no terminal.
inline constexpr std::chrono::seconds kLoggedProgressInterval{60};
// Seconds that replace kLoggedProgressInterval, for a log that wants lines
// more often (and for tests, which can't wait a minute).
inline constexpr const char* kProgressIntervalVariable = "ZAVODAZ_PROGRESS_SECONDS";

class ProgressLine {
 public:
  explicit ProgressLine(TerminalHost& terminal);
  void Show(std::string_view line);

 private:
  using Clock = std::chrono::steady_clock;
  TerminalHost& terminal_;
  bool logged_;
  Clock::duration interval_;
  Clock::time_point next_;
};

}  // namespace zv::cli
