// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt_counts.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

// A two-processor virtual machine's counts, as the kernel writes them: a
// virtual disk's request line (36) on CPU1, local timers and IPIs below.
constexpr const char* kBefore =
    "           CPU0       CPU1       \n"
    " 28:          0          0  PCI-MSIX-0000:00:01.0   0-edge      virtio0-config\n"
    " 34:        644          0  PCI-MSIX-0000:00:05.0   1-edge      virtio4-input\n"
    " 36:          0   19077679  PCI-MSIX-0000:00:02.0   1-edge      virtio1-req.0\n"
    "NMI:          0          0   Non-maskable interrupts\n"
    "LOC:    9150432    8820055   Local timer interrupts\n"
    "RES:    1529383    1630081   Rescheduling interrupts\n"
    "ERR:          0\n";

std::string With(int irq36_cpu0, int irq36_cpu1, int irq34_cpu0) {
  return "           CPU0       CPU1       \n"
         " 28:          0          0  PCI-MSIX-0000:00:01.0   0-edge      virtio0-config\n"
         " 34:        " + std::to_string(644 + irq34_cpu0) + "          0  PCI-MSIX   1-edge      virtio4-input\n"
         " 36:          " + std::to_string(irq36_cpu0) + "   " + std::to_string(19077679 + irq36_cpu1) +
         "  PCI-MSIX-0000:00:02.0   1-edge      virtio1-req.0\n"
         "LOC:    9990432    9920055   Local timer interrupts\n"
         "RES:    1929383    1930081   Rescheduling interrupts\n";
}

TEST(InterruptCounts, TakesTheNumberedLinesOfEveryProcessor) {
  InterruptCounts counts;
  counts.Parse(kBefore);
  ASSERT_EQ(counts.Cpus(), (std::vector<int>{0, 1}));
  ASSERT_EQ(counts.Lines(), 3u);
  EXPECT_EQ(counts.Irq(2), 36);
  EXPECT_EQ(counts.Count(2, 1), 19077679u);
  EXPECT_EQ(counts.Count(1, 0), 644u);

  // Processors taken offline leave gaps in the header.
  counts.Parse("      CPU0  CPU2  CPU3\n  9:  5  6  7  IO-APIC   9-fasteoi   acpi\n 10:  1\n");
  EXPECT_EQ(counts.Cpus(), (std::vector<int>{0, 2, 3}));
  ASSERT_EQ(counts.Lines(), 2u);
  EXPECT_EQ(counts.Count(0, 2), 7u);
  EXPECT_EQ(counts.Count(1, 1), 0u);  // a line with fewer counts than processors

  for (const char* text : {"", "garbage\n 1: 2 3\n", "CPU0 CPUx\n 1: 2\n"}) {
    counts.Parse(text);
    EXPECT_TRUE(counts.Cpus().empty()) << text;
  }
}

TEST(InterruptCounts, TheBusiestLineNamesItsProcessorWhereOneTookThreeQuarters) {
  InterruptCounts before, after;
  before.Parse(kBefore);
  struct Case {
    int irq36_cpu0, irq36_cpu1, irq34_cpu0;
    int cpu;
  };
  for (const Case c : {Case{0, 5000, 10, 1},    // the disk's line grew most, all on CPU1
                       Case{0, 5000, 9000, 0},  // another line grew more: its processor
                       Case{1250, 3750, 0, 1},  // exactly three quarters
                       Case{2000, 3000, 0, -1}, // spread over both
                       Case{0, 10, 5, -1}}) {   // too few to tell
    after.Parse(With(c.irq36_cpu0, c.irq36_cpu1, c.irq34_cpu0));
    EXPECT_EQ(BusiestInterruptCpu(before, after, 16), c.cpu)
        << c.irq36_cpu0 << " " << c.irq36_cpu1 << " " << c.irq34_cpu0;
  }
  // A line gone between the reads is passed over; other processors can't be compared.
  after.Parse("           CPU0       CPU1\n 36:  0  19080000\n");
  EXPECT_EQ(BusiestInterruptCpu(before, after, 16), 1);
  after.Parse("           CPU0\n 36:  9999999\n");
  EXPECT_EQ(BusiestInterruptCpu(before, after, 16), -1);
}

TEST(InterruptCounts, ReadsThoseOfTheRunningSystem) {
  InterruptCounts counts;
  if (!counts.Read()) GTEST_SKIP() << "/proc/interrupts can't be read here";
  EXPECT_FALSE(counts.Cpus().empty());
  EXPECT_FALSE(counts.Read("/nonexistent/interrupts"));
}

}  // namespace
}  // namespace zv
