// SPDX-License-Identifier: GPL-3.0-or-later
// The plausibility rules judged over recorded sysfs and mount tables, and
// over drives this test mounts itself.

#include "plausibility/rules.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/compression_property.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv::plausibility {
namespace {

std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

std::vector<std::string> Codes(const std::vector<Note>& notes) {
  std::vector<std::string> codes;
  for (const Note& note : notes) codes.push_back(note.code);
  return codes;
}

// `notes` is the one note `code` with `text`, or none for a `text` of "".
void ExpectOneNoteOrNone(const std::vector<Note>& notes, const char* code, const char* text, const char* what) {
  if (*text == '\0') {
    EXPECT_TRUE(notes.empty()) << what << ": " << (notes.empty() ? "" : notes[0].text);
    return;
  }
  ASSERT_EQ(notes.size(), 1u) << what;
  EXPECT_EQ(notes[0].code, code) << what;
  EXPECT_EQ(notes[0].text, text) << what;
}

TEST(PlausibilityRules, RecordedDrivesGetTheNotesOfTheirFacts) {
  using Codes_ = std::vector<std::string>;
  struct Case {
    const char* fixture;
    const char* path;
    double mbs;
    int compression_level;
    Codes_ expected;
  };
  const Case cases[] = {
      // Memory, directly or below a loop device.
      {"drives-memory-loop", "/mnt/ram/bench", 6000, 5, {"ram-backed"}},
      {"drives-memory-loop", "/mnt/ramfs", 6000, 5, {"ram-backed"}},
      {"drives-memory-loop", "/mnt/zram", 3000, 5, {"ram-backed"}},
      {"drives-memory-loop", "/mnt/ramloop", 3000, 5, {"ram-backed"}},
      // Loop devices: buffered ones cache; an unbuffered one is what the disk below it is
      // (here a SATA SSD at 6.0 Gbps, 572 MiB/s).
      {"drives-memory-loop", "/mnt/cached", 3000, 5, {"host-cache"}},
      {"drives-memory-loop", "/mnt/direct", 300, 5, {}},
      {"drives-memory-loop", "/mnt/direct", 700, 5, {"above-link"}},
      // One whose backing file lies on itself is followed a few levels, not forever.
      {"drives-memory-loop", "/mnt/self", 300, 5, {}},
      // A virtio disk.
      {"sys-vm-nodmi", "/", 300, 5, {"host-cache"}},
      // btrfs with compress=zstd:3 on a SATA link at 3.0 Gbps (286 MiB/s).
      {"sys-desktop", "/data", 250, 5, {}},
      {"sys-desktop", "/data", 250, 0, {"compressing-fs"}},
      {"sys-desktop", "/data", 250, 4, {"compressing-fs"}},
      {"sys-desktop", "/data", 520, 2, {"compressing-fs", "above-link"}},
      // ext4 on a SATA link at 6.0 Gbps (572 MiB/s): no compression whatever the data.
      {"sys-desktop", "/", 560, 0, {}},
      {"sys-desktop", "/", 620, 5, {"above-link"}},
      // NVMe at PCIe 3.0 x4 (3,756 MiB/s), through LVM and on a partition.
      {"sys-nvme-lvm", "/", 3500, 5, {}},
      {"sys-nvme-lvm", "/", 4100, 5, {"above-link"}},
      {"sys-nvme-lvm", "/boot", 4100, 5, {"above-link"}},
  };
  for (const Case& c : cases) {
    const DriveFacts facts = ReadDriveFacts(c.path, Fixture(c.fixture));
    const std::vector<Note> notes = Judge(facts, {"Full, 4MB Seq read", c.mbs, c.compression_level});
    EXPECT_EQ(Codes(notes), c.expected) << c.fixture << " " << c.path << " at " << c.mbs << " MB/s, level "
                                        << c.compression_level;
    for (const Note& note : notes) EXPECT_EQ(note.test, "Full, 4MB Seq read");
  }
}

TEST(PlausibilityRules, ALinkMayBeExceededByFivePercentOnly) {
  DriveFacts facts;
  facts.link = DriveLink{"test", 1000LL * 1024 * 1024};
  const struct {
    double mbs;
    bool noted;
  } cases[] = {{999, false}, {1050, false}, {1050.1, true}, {5000, true}};
  for (const auto& c : cases)
    EXPECT_EQ(!Judge(facts, {"t", c.mbs, 5}).empty(), c.noted) << c.mbs << " MB/s over a 1000 MB/s link";
  // A link whose speed sysfs doesn't tell judges nothing.
  EXPECT_TRUE(Judge(DriveFacts{}, {"t", 1e9, 5}).empty());
}

TEST(PlausibilityRules, NotesTheTextsTheRuleTableGives) {
  DriveFacts facts;
  facts.memory_filesystem = true;
  facts.compressing = true;
  const std::vector<Note> notes = Judge(facts, {"Full, 4KB random QD4", 900, 1});
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].text, "figures are memory speed, not a drive's");
  EXPECT_EQ(notes[1].text, "compressible data on a compressing file system");
}

TEST(PlausibilityRules, PerSecondIopsThatVaryByMoreThanAQuarterAreNoted) {
  const struct {
    const char* what;
    std::vector<double> iops;
    const char* text;  // "" for no note
  } cases[] = {
      {"steady", {50000, 51000, 49500, 50500, 50200}, ""},
      {"40 % coefficient of variation", {30000, 70000, 30000, 70000}, "per-second IOPS varied by 40 % (coefficient of variation)"},
      {"one stall in five seconds", {60000, 60000, 5000, 60000, 60000}, "per-second IOPS varied by 45 % (coefficient of variation)"},
      {"just 25 %", {37500, 62500, 37500, 62500}, ""},
      {"two seconds tell no spread", {10000, 90000}, ""},
      {"nothing moved", {0, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    JudgedTest test{"Full, 4KB random QD4", 200, 5};
    test.course.iops_per_second = c.iops;
    ExpectOneNoteOrNone(Judge(DriveFacts{}, test), "unstable-iops", c.text, c.what);
  }
}

TEST(PlausibilityRules, ASequentialWriteThatFallsToUnderHalfItsRateIsNoted) {
  constexpr int64_t kStep = 128 << 20;
  const auto steps = [](std::initializer_list<std::pair<int, double>> runs) {
    std::vector<double> rates;
    for (const auto& [count, mbs] : runs) rates.insert(rates.end(), static_cast<size_t>(count), mbs);
    return rates;
  };
  const struct {
    const char* what;
    std::vector<double> mbs;
    const char* text;
  } cases[] = {
      // A cache of 3 GiB filling up in a 8 GiB write.
      {"2,000 to 600 MB/s", steps({{24, 2000}, {40, 600}}), "rate fell from 2,000 MB/s to 600 MB/s after 3 GiB"},
      {"after 384 MiB", steps({{3, 2000}, {5, 600}}), "rate fell from 2,000 MB/s to 600 MB/s after 0.375 GiB"},
      {"to just half", steps({{4, 2000}, {4, 1000}}), ""},
      {"steady", steps({{8, 1800}}), ""},
      {"one slow step at the end", steps({{7, 2000}, {1, 300}}), ""},
      {"a slow start", steps({{2, 500}, {6, 2000}}), ""},
      {"too short to tell", steps({{2, 2000}, {1, 300}}), ""},
  };
  for (const auto& c : cases) {
    JudgedTest test{"Full, 4MB Seq write", 900, 5};
    test.course.write_mbs = c.mbs;
    test.course.write_step_bytes = kStep;
    ExpectOneNoteOrNone(Judge(DriveFacts{}, test), "unstable-write", c.text, c.what);
  }
}

// The NVMe drive of sys-nvme-lvm reports 81.85 °C against a warning
// threshold of 76.85 °C; the SATA disk under /data, through drivetemp, a
// cool 41 °C; the virtio disk none.
TEST(PlausibilityRules, ADriveAboveItsWarningTemperatureMayHaveThrottled) {
  const struct {
    const char* fixture;
    const char* path;
    std::optional<double> celsius;
    std::vector<std::string> codes;
  } cases[] = {
      {"sys-nvme-lvm", "/", 81.85, {"throttling"}},
      {"sys-nvme-lvm", "/boot", 81.85, {"throttling"}},
      {"sys-desktop", "/data", 41, {}},
      {"sys-vm-nodmi", "/", std::nullopt, {"host-cache"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.path);
    const DriveFacts facts = ReadDriveFacts(c.path, Fixture(c.fixture));
    const std::optional<DriveTemperature> reading = ReadDriveTemperature(facts.temperature_sensor);
    ASSERT_EQ(reading.has_value(), c.celsius.has_value()) << facts.temperature_sensor;
    if (reading) {
      EXPECT_DOUBLE_EQ(reading->celsius, *c.celsius);
    }
    JudgedTest test{"Full, 4KB random QD16", 100, 5};
    test.temperature = reading;
    const std::vector<Note> notes = Judge(facts, test);
    EXPECT_EQ(Codes(notes), c.codes);
    if (!c.codes.empty() && c.codes[0] == "throttling") {
      EXPECT_EQ(notes[0].text, "the drive reached 82 °C, above its warning threshold of 77 °C: it may have throttled");
    }
  }
  // A reading without a threshold, or at it, says nothing.
  EXPECT_TRUE(Judge(DriveFacts{}, {"t", 1, 5, {}, DriveTemperature{95, std::nullopt}}).empty());
  EXPECT_TRUE(Judge(DriveFacts{}, {"t", 1, 5, {}, DriveTemperature{70, 70}}).empty());
}

// An NVMe namespace under native multipath: its device is the subsystem,
// whose controllers hold the sensor.
TEST(PlausibilityRules, TheSensorOfAMultipathNamespaceIsItsControllers) {
  testing::TempDir root{"zv-hwmon"};
  namespace fs = std::filesystem;
  const fs::path subsystem = fs::path(root.path()) / "sys/devices/virtual/nvme-subsystem/nvme-subsys0";
  fs::create_directories(subsystem / "nvme0n1");
  fs::create_directories(subsystem / "nvme0/hwmon2");
  std::ofstream(subsystem / "nvme0/hwmon2/temp1_input") << "45850\n";
  fs::create_directories(fs::path(root.path()) / "sys/block");
  fs::create_directory_symlink("../devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1",
                               fs::path(root.path()) / "sys/block/nvme0n1");
  fs::create_directory_symlink("..", subsystem / "nvme0n1/device");
  const std::string sensor = FindTemperatureSensor("nvme0n1", root.path());
  EXPECT_EQ(fs::path(sensor).filename(), "hwmon2");
  const std::optional<DriveTemperature> reading = ReadDriveTemperature(sensor);
  ASSERT_TRUE(reading.has_value());
  EXPECT_DOUBLE_EQ(reading->celsius, 45.85);
  EXPECT_FALSE(reading->warning_celsius.has_value());
  EXPECT_EQ(FindTemperatureSensor("nvme1n1", root.path()), "");
}

TEST(PlausibilityRules, HwmonTextsReadAsMillidegrees) {
  const struct {
    const char* text;
    std::optional<double> celsius;
  } cases[] = {{"41850\n", 41.85}, {"-5000", -5}, {" 0 ", 0.0}, {"", std::nullopt}, {"N/A\n", std::nullopt},
               {"41.5", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseMillidegrees(c.text), c.celsius) << '"' << c.text << '"';
}

// btrfs compresses a folder whose compression property is set, whatever
// the mount options say; so do the files made in it.
TEST(PlausibilityRules, ABtrfsFolderWithTheCompressionPropertyCompresses) {
  testing::ScratchMount btrfs = testing::ScratchMount::LoopBtrfs(256 << 20);
  if (!btrfs.ok()) GTEST_SKIP() << btrfs.skip_reason();
  const std::string plain = btrfs.path() + "/plain", packed = btrfs.path() + "/packed";
  std::filesystem::create_directory(plain);
  std::filesystem::create_directory(packed);
  ASSERT_EQ(setxattr(packed.c_str(), "btrfs.compression", "zstd", 4, 0), 0) << std::strerror(errno);
  EXPECT_FALSE(CompressionPropertySet(plain));
  EXPECT_TRUE(CompressionPropertySet(packed));
  EXPECT_FALSE(ReadDriveFacts(plain).compressing);
  EXPECT_TRUE(ReadDriveFacts(packed).compressing);
  EXPECT_TRUE(ReadDriveFacts(packed + "/_KVT_BENCH").compressing) << "the folder not made yet is judged by its parent";
  // The loop device below may add its own note (a buffered loop caches).
  const auto has_compressing = [](const std::vector<std::string>& codes) {
    return std::find(codes.begin(), codes.end(), "compressing-fs") != codes.end();
  };
  EXPECT_TRUE(has_compressing(Codes(Judge(ReadDriveFacts(packed), {"t", 100, 0}))));
  EXPECT_FALSE(has_compressing(Codes(Judge(ReadDriveFacts(plain), {"t", 100, 0}))));
}

TEST(PlausibilityRules, DrivesMountedHereAreJudgedByWhatTheKernelSays) {
  testing::ScratchMount tmpfs = testing::ScratchMount::Tmpfs(64 << 20);
  if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.skip_reason();
  EXPECT_EQ(Codes(Judge(ReadDriveFacts(tmpfs.path() + "/_KVT_BENCH"), {"t", 100, 5})),
            std::vector<std::string>{"ram-backed"});

  // losetup attaches a file buffered unless told otherwise: loop/dio is 0.
  testing::ScratchMount loop = testing::ScratchMount::LoopExt4(64 << 20);
  if (!loop.ok()) GTEST_SKIP() << loop.skip_reason();
  const DriveFacts facts = ReadDriveFacts(loop.path());
  EXPECT_EQ(facts.driver, "loop");
  ASSERT_TRUE(facts.loop_direct_io.has_value());
  EXPECT_FALSE(*facts.loop_direct_io);
  const std::vector<std::string> codes = Codes(Judge(facts, {"t", 100, 5}));
  EXPECT_NE(std::find(codes.begin(), codes.end(), "host-cache"), codes.end());
}

}  // namespace
}  // namespace zv::plausibility
