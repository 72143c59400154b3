// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/size_classes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace zv::filedist {
namespace {

TEST(SizeClasses, EachSizeLandsInItsClassesWithItsKiB) {
  // Each case traces one file size through Add: kb is the size rounded up to whole KiB with at
  // least 1, small is the 512B–4096B bucket and size_class the row of the seven-class table.
  struct Case {
    int64_t size;
    int small;  // index into SizeTallies::small, -1 for none
    int size_class;
    int64_t kb;
  };
  // Worked examples: 1025 bytes rounds up to 2 KiB and lands in small[2] (1025–2048) and class 0;
  // 4097 bytes is 5 KiB, leaves the small buckets and goes to class 1; 0 bytes still counts as 1
  // KiB. The last case keeps a KiB total above the 32-bit range.
  const Case cases[] = {
      {0, 0, 0, 1},         {1, 0, 0, 1},        {512, 0, 0, 1},        {513, 1, 0, 1},
      {1024, 1, 0, 1},      {1025, 2, 0, 2},     {2048, 2, 0, 2},       {2049, 3, 0, 3},
      {4096, 3, 0, 4},      {4097, -1, 1, 5},    {8192, -1, 1, 8},      {8193, -1, 2, 9},
      {16384, -1, 2, 16},   {32768, -1, 3, 32},  {65536, -1, 4, 64},    {131072, -1, 5, 128},
      {131073, -1, 6, 129}, {int64_t(5) << 40, -1, 6, int64_t(5) << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SizeTallies tallies;
    tallies.Add(c.size);
    EXPECT_EQ(tallies.cnt, 1);
    // Only the one class chosen for the size may hold the file; the other six stay at zero.
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(tallies.classes[i].count, i == c.size_class ? 1 : 0);
      EXPECT_EQ(tallies.classes[i].size, i == c.size_class ? c.kb : 0);
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(tallies.small[i].count, i == c.small ? 1 : 0);
      EXPECT_EQ(tallies.small[i].size, i == c.small ? c.kb : 0);
    }
  }
}

// With no file added, only the 512B–4096B block and the heading of the share table are printed,
// and none of the seven class rows.
TEST(SizeClasses, NoFileGivesTheTwoHeaderBlocksOnly) {
  const std::vector<std::string> expected = {
      "Block\tCount\tSize", "512B\t0\t0", "1024B\t0\t0", "2048B\t0\t0", "4096B\t0\t0",
      "--- 512B-4096B are included in 4096B---", "", "Block\tCount\tSize\t%"};
  EXPECT_EQ(ReportLines(SizeTallies{}), expected);
}

TEST(SizeClasses, SharesArePrintedShortestAndAddUpToAHundred) {
  SizeTallies tallies;
  for (int64_t size : {100, 5000, 200000}) tallies.Add(size);
  const std::vector<std::string> lines = ReportLines(tallies);
  // Eight lines of header block, note, blank and share heading, then the seven class rows at 8–14.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[1], "512B\t1\t1");
  // 100 bytes counts as 1 KiB in 4KB, 5000 bytes as 5 KiB in 8KB, and 200000 bytes as 196 KiB
  // (195.3 rounded up) in >128KB; each is one file of three.
  EXPECT_EQ(lines[8], "4KB\t1\t1\t33.3333333333333");
  EXPECT_EQ(lines[9], "8KB\t1\t5\t33.3333333333333");
  EXPECT_EQ(lines[10], "16KB\t0\t0\t0");
  EXPECT_EQ(lines[14], ">128KB\t1\t196\t33.3333333333333");

  SizeTallies eight;
  // Seven tiny files make 7 of 8 (87.5%) in 4KB, and 70000 bytes rounds up to 69 KiB in the 128KB
  // class (12.5%); the loop sums the last field of rows 8–14.
  for (int64_t size : {1, 2, 3, 4, 5, 6, 7, 70000}) eight.Add(size);
  const std::vector<std::string> eight_lines = ReportLines(eight);
  double total = 0;
  for (size_t i = 8; i < 15; ++i) {
    const std::string& line = eight_lines[i];
    total += std::strtod(line.substr(line.rfind('\t') + 1).c_str(), nullptr);
  }
  EXPECT_NEAR(total, 100.0, 1e-9);
  EXPECT_EQ(eight_lines[8], "4KB\t7\t7\t87.5");
  EXPECT_EQ(eight_lines[13], "128KB\t1\t69\t12.5");
}

}  // namespace
}  // namespace zv::filedist
