// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/machine_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Writes text to root/file, creating any missing parent folders first.
void Put(const std::string& root, const std::string& file, const std::string& text) {
  fs::create_directories(fs::path(root + "/" + file).parent_path());
  std::ofstream(root + "/" + file) << text;
}

TEST(CpuInfo, ClockIsRoundedToTheNearestMegahertz) {
  // The clock a WMI class and the system panel both show: once truncated by
  // one and rounded by the other, 2095.998 MHz read 2095 and 2096.
  const struct {
    const char* text;
    std::optional<int32_t> mhz;
  } cases[] = {
      {"2095.998", 2096}, {"3191.998", 3192}, {"3600.000", 3600}, {"3599.4", 3599}, {"800", 800},
      {"", std::nullopt}, {"unknown", std::nullopt}, {"-5", std::nullopt},
  };
  for (const auto& c : cases) {
    CpuRecord record;
    // An empty case leaves the field out entirely, so the missing-field path is what gets tested.
    if (*c.text != '\0') record.fields.emplace("cpu MHz", c.text);
    EXPECT_EQ(CpuClockMhz(record), c.mhz) << '"' << c.text << '"';
  }
}

TEST(CpuInfo, RecordsSplitAtBlankLinesAndAtTheNextProcessor) {
  // Trailing spaces are trimmed ("First  " gives "First"). A repeated key keeps its first value. A
  // new "processor" line opens a record even without a blank line, and runs of blank lines make no
  // empty records.
  const std::vector<CpuRecord> records = ParseCpuInfoRecords(
      "processor\t: 0\nmodel name\t: First  \ncpu MHz\t\t: 1.5\n\n"
      "processor\t: 1\nmodel name\t: Second\n"  // no blank line before the next one
      "processor\t: 2\nmodel name\t: Third\nmodel name\t: ignored repeat\n\n\n"
      "Hardware\t: BCM2835\n");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Field("model name"), "First");
  EXPECT_EQ(records[0].Field("cpu MHz"), "1.5");
  EXPECT_EQ(records[1].Field("processor"), "1");
  EXPECT_EQ(records[2].Field("model name"), "Third");
  EXPECT_FALSE(records[3].Has("processor"));
  EXPECT_EQ(records[3].Field("Hardware"), "BCM2835");
  // A missing field reads as an empty string.
  EXPECT_EQ(records[3].Field("missing"), "");
  EXPECT_TRUE(ParseCpuInfoRecords("").empty());
}

TEST(MachineFiles, ReadBelowTheirRoot) {
  testing::TempDir root;
  // Only the usr/lib file exists here. Its single-quoted NAME is unquoted, and the empty
  // PRETTY_NAME makes ProductName fall back to NAME.
  Put(root.path(), "usr/lib/os-release", "# vendor file\nNAME='Plain OS'\nPRETTY_NAME=\"\"\n");
  // "MemTotalish" must not match "MemTotal", so keys are matched whole. Values are in KiB as
  // written.
  Put(root.path(), "proc/meminfo", "MemTotalish:   1 kB\nMemTotal:       8388608 kB\nMemAvailable: 12 kB\n");
  // Surrounding spaces and the newline are trimmed from the kernel text.
  Put(root.path(), "proc/sys/kernel/osrelease", "  6.1.0-18-amd64 \n");
  // The sysfs value is in kHz: 1800000 kHz gives 1800 MHz.
  Put(root.path(), "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "1800000\n");

  // Only the fallback file exists, and its PRETTY_NAME is empty.
  const OsRelease release = ReadOsRelease(root.path());
  EXPECT_TRUE(release.found);
  EXPECT_EQ(release.Field("NAME"), "Plain OS");
  EXPECT_EQ(release.ProductName(), "Plain OS");
  EXPECT_EQ(MemInfoKiB("MemTotal", root.path()), 8388608);
  EXPECT_EQ(MemInfoKiB("MemAvailable", root.path()), 12);
  EXPECT_EQ(MemInfoKiB("SwapTotal", root.path()), std::nullopt);
  EXPECT_EQ(KernelText("osrelease", root.path()), "6.1.0-18-amd64");
  EXPECT_EQ(RatedClockMhz(root.path()), 1800);
  // A recorded tree without a host name has none: the running machine's
  // name must not leak into a fixture's answers.
  EXPECT_EQ(HostName(root.path()), "");

  // etc/os-release takes precedence over the usr/lib file.
  Put(root.path(), "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  EXPECT_EQ(ReadOsRelease(root.path()).ProductName(), "Debian GNU/Linux 12 (bookworm)");
  // Once etc/os-release exists, the usr/lib NAME is no longer consulted. With neither PRETTY_NAME
  // nor NAME, ProductName falls back to "Linux".
  Put(root.path(), "etc/os-release", "ID=bare\n");
  EXPECT_EQ(ReadOsRelease(root.path()).ProductName(), "Linux");

  testing::TempDir empty;
  // With no os-release at all, found is false and ProductName is empty, not "Linux".
  EXPECT_FALSE(ReadOsRelease(empty.path()).found);
  EXPECT_EQ(ReadOsRelease(empty.path()).ProductName(), "");
  EXPECT_EQ(RatedClockMhz(empty.path()), std::nullopt);
  EXPECT_TRUE(ReadCpuInfo(empty.path()).empty());
}

TEST(MachineFiles, RunningSystemHasAHostName) { EXPECT_NE(HostName(), ""); }

}  // namespace
}  // namespace zv
