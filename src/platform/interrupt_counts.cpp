// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt_counts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace zv {
namespace {

// Splits off the next word of `rest`, skipping blanks before it.
std::string_view NextWord(std::string_view& rest) {
  // A line of blanks only, or an empty one, gives an empty word and empties `rest`, which ends the
  // callers' loops.
  const size_t begin = rest.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    rest = {};
    return {};
  }
  // find_first_of gives npos for the last word; min clamps it to the end.
  const size_t end = std::min(rest.find_first_of(" \t", begin), rest.size());
  const std::string_view word = rest.substr(begin, end - begin);
  rest.remove_prefix(end);
  return word;
}

template <class Number>
bool ParseNumber(std::string_view word, Number& number) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

bool InterruptCounts::Read(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel gives the file no size: read until it ends, growing the
  // room only where it is full.
  size_t used = 0;
  // The room is kept between reads. It starts at 4096 bytes and doubles just before a read would
  // have no space, so a read is never asked for zero bytes and a 0 return means the end of the
  // file.
  if (text_.size() < 4096) text_.resize(4096);
  for (;;) {
    if (used == text_.size()) text_.resize(2 * text_.size());
    const ssize_t got = ::read(fd, text_.data() + used, text_.size() - used);
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  ::close(fd);
  // Only the bytes read count; the room beyond `used` may hold an older, longer read.
  Parse(std::string_view(text_).substr(0, used));
  // False also when the header was not a processor list, as Parse then leaves no processors.
  return !cpus_.empty();
}

void InterruptCounts::Parse(std::string_view text) {
  // All three are emptied so a second read replaces the first instead of adding to it.
  cpus_.clear();
  irqs_.clear();
  counts_.clear();
  size_t at = 0;
  bool header = true;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view rest = text.substr(at, end - at);
    at = end + 1;
    if (header) {
      header = false;
      for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        int cpu = 0;
        // One header word that is not "CPU" followed by a whole number discards the header and
        // stops: no processors and no lines are kept.
        if (word.substr(0, 3) != "CPU" || !ParseNumber(word.substr(3), cpu)) {
          cpus_.clear();
          return;
        }
        cpus_.push_back(cpu);
      }
      continue;
    }
    const std::string_view label = NextWord(rest);
    int irq = 0;
    // Labels such as "NMI:" or "LOC:" fail the number parse and are skipped; "24:" gives irq 24.
    if (label.size() < 2 || label.back() != ':' || !ParseNumber(label.substr(0, label.size() - 1), irq)) continue;
    // A line may list fewer counts than processors; the rest count as none.
    irqs_.push_back(irq);
    for (size_t column = 0; column < cpus_.size(); ++column) {
      uint64_t count = 0;
      std::string_view probe = rest;
      // A word that is not a count is not consumed, so every later column tries the same word,
      // fails and counts 0. For "24: 5 7 IO-APIC" with four processors the counts are 5, 7, 0, 0.
      if (ParseNumber(NextWord(probe), count)) rest = probe;
      counts_.push_back(count);
    }
  }
}

// Counts are compared column by column, so both reads must list the same processors in the same
// order; otherwise -1.
int BusiestInterruptCpu(const InterruptCounts& before, const InterruptCounts& after, uint64_t min_growth) {
  if (before.Cpus() != after.Cpus()) return -1;
  const size_t columns = after.Cpus().size();
  const auto growth = [&](size_t old, size_t line, size_t column) {
    const uint64_t was = before.Count(old, column), is = after.Count(line, column);
    // A count that went down counts as no growth instead of wrapping around.
    return is > was ? is - was : 0;
  };
  uint64_t best_growth = 0;
  size_t best_old = 0, best_line = 0;
  for (size_t line = 0; line < after.Lines(); ++line) {
    // Lines are matched by number, as a device may come or go between reads.
    size_t old = line < before.Lines() && before.Irq(line) == after.Irq(line) ? line : 0;
    while (old < before.Lines() && before.Irq(old) != after.Irq(line)) ++old;
    if (old == before.Lines()) continue;
    uint64_t total = 0;
    for (size_t column = 0; column < columns; ++column) total += growth(old, line, column);
    // A tie keeps the earlier line.
    if (total > best_growth) {
      best_growth = total;
      best_old = old;
      best_line = line;
    }
  }
  // A min_growth of 0 still needs some growth.
  if (best_growth == 0 || best_growth < min_growth) return -1;
  for (size_t column = 0; column < columns; ++column)
    if (4 * growth(best_old, best_line, column) >= 3 * best_growth) return after.Cpus()[column];
  return -1;
}

}  // namespace zv
