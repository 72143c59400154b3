// The plausibility rules judged over recorded sysfs and mount tables, and
// over drives this test mounts itself.

#include "plausibility/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scratch_mount.h"

namespace zv::plausibility {
namespace {

std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

std::vector<std::string> Codes(const std::vector<Note>& notes) {
  std::vector<std::string> codes;
  for (const Note& note : notes) codes.push_back(note.code);
  return codes;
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
