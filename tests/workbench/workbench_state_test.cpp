// SPDX-License-Identifier: GPL-3.0-or-later
// The window rules of the three workbenches, checked without running a worker.

#include <gtest/gtest.h>

#include <string>

#include "core/run_settings.h"
#include "workbench/workbench.h"

namespace zv::workbench {
namespace {

// Expected state of one workbench window right after construction; position is also checked as the
// thread count, so the slider start and NumThreads must agree.
struct WindowCase {
  WorkbenchKind kind;
  const char* caption;
  int slider_min, slider_max, page, tick, position;
  const char* dial_text;
  const char* mb_caption;
};

// Write starts at QD4 with page 4, read at QD4 with tick 2, and mixed has minimum 2, so its dial
// starts at QD3.
const WindowCase kWindows[] = {
    {WorkbenchKind::Write, "IO - Threaded QD (Random Write)", 1, 64, 4, 1, 4, "RW IOPS QD4", "MB written"},
    {WorkbenchKind::Read, "IO - Threaded QD (Random Read)", 1, 128, 1, 2, 4, "RR IOPS QD4", "MB read"},
    // The mixed window's maximum is MaxQD (48 here) from its creation.
    {WorkbenchKind::Mixed, "IO - Threaded QD Mixed IO (Random)", 2, 48, 1, 2, 3, "R/W IOPS QD3", "MB read"},
};

// Every kind must also start with a 4096-byte IO size, which is block-size list item 1.
TEST(WorkbenchWindow, CreationFixesSliderQueueDepthAndTexts) {
  RunSettings settings;
  settings.MaxQD = 48;
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.caption);
    Workbench bench(c.kind, settings);
    EXPECT_EQ(bench.Caption(), c.caption);
    EXPECT_EQ(bench.SliderMinimum(), c.slider_min);
    EXPECT_EQ(bench.SliderMaximum(), c.slider_max);
    EXPECT_EQ(bench.SliderPageSize(), c.page);
    EXPECT_EQ(bench.SliderTickFrequency(), c.tick);
    EXPECT_EQ(bench.SliderPosition(), c.position);
    EXPECT_EQ(bench.NumThreads(), c.position);
    EXPECT_EQ(bench.DialText(), c.dial_text);
    EXPECT_EQ(bench.MBLabelDesignCaption(), c.mb_caption);
    EXPECT_EQ(bench.t_IO_Size(), 4096);
    EXPECT_EQ(bench.BlockSizeItem(), 1);
  }
}

// For write and read, the expected maximum is the larger of the built-in maximum (64 or 128) and
// MaxQD; the read cases follow the same rule as the write ones.
TEST(WorkbenchWindow, MenuAppliesMaxQDToTheSlider) {
  struct Case {
    WorkbenchKind kind;
    int max_qd;
    int expected_maximum;
  } cases[] = {
      {WorkbenchKind::Write, 32, 64},    // only a MaxQD above 64 widens the write slider
      {WorkbenchKind::Write, 100, 100},
      {WorkbenchKind::Read, 32, 128},
      {WorkbenchKind::Read, 100, 100},
      {WorkbenchKind::Mixed, 16, 16},    // the mixed slider always takes MaxQD
  };
  for (const Case& c : cases) {
    RunSettings settings;
    Workbench bench(c.kind, settings);
    // The settings change after the window is built, so only PrepareToShow can carry the new MaxQD
    // to the slider.
    settings.MaxQD = c.max_qd;
    bench.PrepareToShow(settings);
    EXPECT_EQ(bench.SliderMaximum(), c.expected_maximum) << "MaxQD " << c.max_qd;
  }
}

// A queue depth below the slider minimum is clamped to that minimum, and the thread count and dial
// text follow the clamped value.
TEST(WorkbenchWindow, SliderSetsNumThreadsWithinItsRange) {
  RunSettings settings;
  Workbench mixed(WorkbenchKind::Mixed, settings);
  mixed.SetQueueDepth(16);
  EXPECT_EQ(mixed.NumThreads(), 16);
  EXPECT_EQ(mixed.DialText(), "R/W IOPS QD16");
  mixed.SetQueueDepth(1);  // a mixed run needs a reader and a writer
  EXPECT_EQ(mixed.SliderPosition(), 2);
  EXPECT_EQ(mixed.NumThreads(), 2);
}

// The nine items map to powers of two from 1024 to 524288 bytes, and BlockSizeItemOf turns each
// item's label back into its index.
TEST(WorkbenchWindow, BlockSizeListMapsItemsToBytes) {
  RunSettings settings;
  Workbench bench(WorkbenchKind::Write, settings);
  const int32_t expected[] = {1024, 4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288};
  for (int item = 0; item < 9; ++item) {
    bench.SelectBlockSize(item);
    EXPECT_EQ(bench.t_IO_Size(), expected[item]) << Workbench::BlockSizeItems()[item];
    EXPECT_EQ(Workbench::BlockSizeItemOf(Workbench::BlockSizeItems()[item]), item);
  }
  // Any index outside 0..8 falls back to the 4096-byte default instead of keeping the previous
  // size.
  for (int other : {-1, 9, 42}) {
    bench.SelectBlockSize(other);
    EXPECT_EQ(bench.t_IO_Size(), 4096) << "item " << other;
  }
  // A label that is not in the list gives an empty optional.
  EXPECT_FALSE(Workbench::BlockSizeItemOf("2K").has_value());
}

// The random range is computed once from the start-up TestSizeGB; a later PrepareToShow with 8 GB
// leaves it unchanged.
TEST(WorkbenchWindow, ReadRangeIsFixedWhenTheWindowIsCreated) {
  RunSettings settings;  // TestSizeGB 1 at start-up
  Workbench read(WorkbenchKind::Read, settings);
  settings.TestSizeGB = 8;
  read.PrepareToShow(settings);
  EXPECT_EQ(read.MaxRandom_Limit(), 1'048'576'000);
}

// The cases match rounding the total to a whole number, flooring it to a multiple of 5000 and
// adding 10000. For example, 4999.4 rounds to 4999 and gives 10000, while 4999.5 rounds to 5000
// and gives 15000.
TEST(WorkbenchWindow, GaugeMaximumLeavesRoomAboveTheTotal) {
  struct Case {
    long double iops;
    double maximum;
  } cases[] = {{12345.6L, 20000}, {0, 10000}, {4999.4L, 10000}, {4999.5L, 15000}, {250000.2L, 260000}};
  for (const Case& c : cases) EXPECT_EQ(GaugeMaximumFor(c.iops), c.maximum) << static_cast<double>(c.iops);
}

// Update without a finished run must still give zero totals, dash placeholders for access times
// and the same gauge maximum as GaugeMaximumFor(0).
TEST(WorkbenchWindow, UpdateBeforeAnyRunShowsDefinedTexts) {
  RunSettings settings;
  Workbench read(WorkbenchKind::Read, settings);
  read.Update();
  EXPECT_EQ(read.MBLabel(), "0.00MB read / 0");
  EXPECT_EQ(read.Label2(), "Avg.access time (response time) -.--- ms");
  EXPECT_EQ(read.MBsLabel(), "0.000MB/s (thread) - 0.000MB/s total");
  EXPECT_EQ(read.GaugeMaximum(), 10000);
  ASSERT_EQ(read.Log().size(), 2u);
  EXPECT_EQ(read.Log()[0], "Min acc. -.-----ms");
  EXPECT_EQ(read.Log()[1], "Max acc. -.-----ms");
}

TEST(WorkbenchWindow, DriveLabelAndScreenShotName) {
  RunSettings settings;
  settings.DriveModel = "Samsung SSD 870";
  settings.DriveSizeText = "500GB";
  settings.DriveFirmware = "SVT02B6Q";
  EXPECT_EQ(WorkbenchDriveLabel(settings), "Samsung SSD 870 500GB/SVT02B6Q");
  // std::tm counts years from 1900 and months from zero, so tm_mon 2 is the third month.
  std::tm at{};
  at.tm_year = 2026 - 1900;
  at.tm_mon = 2;
  at.tm_mday = 5;
  at.tm_hour = 9;
  at.tm_min = 7;
  // The name joins model, size, a per-kind tag and a yyyymmdd-hhmm stamp with underscores.
  EXPECT_EQ(ScreenShotFileName(WorkbenchKind::Write, settings, at), "Samsung SSD 870_500GB_TH-W-IO_20260305-0907.png");
  EXPECT_EQ(ScreenShotFileName(WorkbenchKind::Read, settings, at), "Samsung SSD 870_500GB_TH-R-IO_20260305-0907.png");
  // The mixed kind has no screenshot name.
  EXPECT_EQ(ScreenShotFileName(WorkbenchKind::Mixed, settings, at), "");
}

}  // namespace
}  // namespace zv::workbench
