// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Interrupt counts per processor (/proc/interrupts), to find the processor
// that takes a drive's completion interrupts. A drive with one interrupt
// line (a virtual disk, an AHCI port) interrupts one processor; a thread
// waiting for its completions on another is woken from that one each time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class InterruptCounts {
 public:
  // Reads the counts of the running system; false where they can't be read.
  // A later read reuses the room of the first, so it allocates nothing
  // while the machine's lines and processors stay the same.
  bool Read(const char* path = "/proc/interrupts");
  // Takes the counts from text in the form of /proc/interrupts: a header of
  // processors ("CPU0 CPU1 ..."), then a line per interrupt source. Only
  // numbered lines, a device's own, are kept.
  void Parse(std::string_view text);

  const std::vector<int>& Cpus() const { return cpus_; }  // of the columns
  size_t Lines() const { return irqs_.size(); }
  int Irq(size_t line) const { return irqs_[line]; }
  uint64_t Count(size_t line, size_t column) const { return counts_[line * cpus_.size() + column]; }

 private:
  std::string text_;
  std::vector<int> cpus_;
  std::vector<int> irqs_;
  std::vector<uint64_t> counts_;  // line by line, a count per column
};

// The processor that took most of the growth of the interrupt line that grew
// most from `before` to `after`; -1 where no line grew by `min_growth`, or
// where no processor took three quarters of that line's growth (as with a
// drive that has a queue and a line per processor).
int BusiestInterruptCpu(const InterruptCounts& before, const InterruptCounts& after, uint64_t min_growth);

}  // namespace zv
