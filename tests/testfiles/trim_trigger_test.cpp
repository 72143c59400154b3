// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/trim_trigger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/free_space_trim.h"
#include "platform/volumes.h"
#include "support/command_runner.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"

namespace zv {
namespace {

using testing::RecordingHost;
using testing::ScratchMount;

constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kFullTrimFileBlocks = kTrimFileBytes / 512;

// All of the file's space is allocated; the file system may add a block or
// two for its extent tree.
void ExpectFullyAllocated(int64_t blocks) {
  EXPECT_GE(blocks, kFullTrimFileBlocks);
  EXPECT_LT(blocks, kFullTrimFileBlocks + 2048);
}

// Records, whenever the trigger lets messages through (before each new
// file), how many 512-byte blocks the file made just before holds.
class WatchingHost : public RecordingHost {
 public:
  explicit WatchingHost(RunSettings& settings) : settings_(settings) {}
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    struct stat st{};
    const int32_t previous = settings_.TrimFileCounter - 1;
    if (stat(TrimFilePath(settings_, previous).c_str(), &st) == 0) blocks_of[previous] = st.st_blocks;
  }
  std::map<int32_t, int64_t> blocks_of;

 private:
  RunSettings& settings_;
};

class TrimTrigger : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sparse: the TRIM files are allocated, never written, so the image
    // stays small on the disk below.
    scratch_ = std::make_unique<ScratchMount>(ScratchMount::LoopExt4(12ull << 30));
    if (!scratch_->ok()) GTEST_SKIP() << scratch_->skip_reason();
    settings_.TestDrive = settings_.TestRoot = scratch_->path();
  }

  // Pads the volume with allocated space until a user without root's
  // reserve may fill `mib` MiB of it.
  void LeaveFreeMiB(int64_t mib) {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_->path()))
      if (entry.path().filename().string().rfind("pad", 0) == 0) std::filesystem::remove_all(entry.path());
    const auto pads = OwnedFolder::OpenOrCreate(scratch_->path(), "pad");
    for (int i = 0; i < 8; ++i) {
      const int64_t excess = QueryVolumeSpace(scratch_->path()).available_bytes - (mib * kMiB + 256 * 1024);
      if (excess < 4096) break;
      ASSERT_EQ(CreateAllocatedFile(*pads, "pad" + std::to_string(i), excess / 4096 * 4096), 0);
    }
    ASSERT_EQ(QueryVolumeSpace(scratch_->path()).available_bytes / kMiB, mib);
  }

  std::vector<std::string> TrimFilesLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(BenchFolder(settings_)))
      if (entry.path().filename() != kFolderLockName) names.push_back(entry.path().filename().string());
    return names;
  }

  std::unique_ptr<ScratchMount> scratch_;
  RunSettings settings_;
};

TEST_F(TrimTrigger, FillsFreeSpaceWithAllocatedFilesAndDeletesExactlyThose) {
  const struct {
    const char* name;
    int64_t free_mib;
    int32_t first_number;
    int files;
  } cases[] = {
      {"10.5 GiB available: ten files", 10752, 1, 10},
      {"again: numbers go on from 11", 10752, 11, 10},
      {"exactly 2.0 GiB available: one file", 2048, 21, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LeaveFreeMiB(c.free_mib);
    // Root's reserve (5 % of 12 GiB) is more than half a file: filling it
    // too would make one file more.
    const VolumeSpace space = QueryVolumeSpace(scratch_->path());
    ASSERT_GT(space.free_bytes - space.available_bytes, kTrimFileBytes / 2);
    WatchingHost host(settings_);
    ASSERT_EQ(settings_.TrimFileCounter, c.first_number);
    EXPECT_TRUE(TriggerTrim(settings_, host));
    EXPECT_EQ(settings_.TrimFileCounter, c.first_number + c.files);
    // Each file seen before the next was made held its full size.
    ASSERT_EQ(static_cast<int>(host.blocks_of.size()), c.files - 1);
    for (const auto& [number, blocks] : host.blocks_of) {
      EXPECT_GE(number, c.first_number);
      SCOPED_TRACE("KVT_" + std::to_string(number));
      ExpectFullyAllocated(blocks);
    }
    EXPECT_TRUE(TrimFilesLeft().empty());
    ASSERT_EQ(host.Messages().size(), 1u);
    const std::string message = host.Messages()[0];
    EXPECT_EQ(message.rfind("Triggering TRIM completed on drive " + scratch_->path() + "\r\n\r\n" +
                                "All drives do not respond to the \"TRIM\" command!\r\n",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("FITRIM on " + scratch_->path() + " trimmed "), std::string::npos) << message;
    EXPECT_EQ(message.find("trimmed 0 bytes"), std::string::npos) << message;
  }
}

TEST_F(TrimTrigger, OneGibibyteFreeOrANoIsRefusedAndChangesNothing) {
  LeaveFreeMiB(1024);
  RecordingHost host;
  EXPECT_FALSE(TriggerTrim(settings_, host));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"There is not enough free space on drive " + scratch_->path() +
                                                      "\r\nA minimum of 1GB is required for running the \"TRIM\" procedure!"
                                                      "\r\nNeeded: more than 1GB; free: 1.00GB."});
  EXPECT_EQ(settings_.TrimFileCounter, 1);

  LeaveFreeMiB(4096);
  RecordingHost no;
  no.answer_yes = false;
  EXPECT_FALSE(TriggerTrim(settings_, no));
  EXPECT_TRUE(no.Messages().empty());
  EXPECT_EQ(settings_.TrimFileCounter, 1);
  EXPECT_FALSE(std::filesystem::exists(BenchFolder(settings_)));
}

// Deleting up to the counter inclusive would also take the number after the
// last file made: a file the developer item of an earlier run left there.
TEST_F(TrimTrigger, DeletesOnlyTheNumbersItUsed) {
  LeaveFreeMiB(2048);
  std::filesystem::create_directories(BenchFolder(settings_));
  std::ofstream(TrimFilePath(settings_, 2)) << "left by an earlier run";
  RecordingHost host;
  EXPECT_TRUE(TriggerTrim(settings_, host));
  EXPECT_EQ(settings_.TrimFileCounter, 2);
  EXPECT_EQ(TrimFilesLeft(), std::vector<std::string>{"KVT_2.TRM"});
}

// A new process counts from 1 again: the files the developer item left in an
// earlier one are skipped, not replaced, and stay.
TEST_F(TrimTrigger, KeepsTheFilesAnEarlierProcessLeft) {
  LeaveFreeMiB(5120);
  RecordingHost host;
  RunSettings earlier = settings_;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(CreateTrimFile(earlier, 1).created);
  ASSERT_EQ(settings_.TrimFileCounter, 1);
  EXPECT_TRUE(TriggerTrim(settings_, host));
  // 3 GiB available after the two kept files: numbers 3 and 4 were made.
  EXPECT_EQ(settings_.TrimFileCounter, 5);
  std::vector<std::string> left = TrimFilesLeft();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"KVT_1.TRM", "KVT_2.TRM"}));
  for (int32_t n = 1; n <= 2; ++n) {
    struct stat st{};
    ASSERT_EQ(stat(TrimFilePath(settings_, n).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kTrimFileBytes);
  }
}

// ext4 without online discard frees a deleted file's blocks only when the
// journal commits; a FITRIM before that passes them over. Stale data below the
// free space must be gone from the sparse image as far as a later fstrim
// would take it.
TEST_F(TrimTrigger, TrimsAsMuchAsALaterFstrim) {
  {
    std::ofstream stale(scratch_->path() + "/stale", std::ios::binary);
    const std::string chunk(kMiB, 'x');
    for (int i = 0; i < 2048; ++i) stale.write(chunk.data(), kMiB);
    ASSERT_TRUE(stale.good());
  }
  ASSERT_EQ(testing::RunCommand("sync -f " + scratch_->path()).exit_code, 0);
  std::filesystem::remove(scratch_->path() + "/stale");
  ASSERT_EQ(testing::RunCommand("sync -f " + scratch_->path()).exit_code, 0);
  const auto allocated = [&] {
    struct stat st{};
    EXPECT_EQ(stat(scratch_->image().c_str(), &st), 0);
    return static_cast<int64_t>(st.st_blocks) * 512;
  };
  const int64_t before = allocated();
  ASSERT_GT(before, 2048 * kMiB);

  RecordingHost host;
  ASSERT_TRUE(TriggerTrim(settings_, host));
  const int64_t after_trigger = allocated();
  // The comparison's own fstrim comes after a commit, as a later one would.
  ASSERT_EQ(testing::RunCommand("sync -f " + scratch_->path()).exit_code, 0);
  const testing::CommandOutcome fstrim = testing::RunCommand("fstrim " + scratch_->path());
  if (fstrim.exit_code != 0) GTEST_SKIP() << "fstrim is not there to compare with: " << fstrim.output;
  const int64_t after_fstrim = allocated();
  std::cout << "image allocated: " << before / kMiB << " MiB before, " << after_trigger / kMiB
            << " MiB after the trigger, " << after_fstrim / kMiB << " MiB after fstrim\n";
  EXPECT_LE(after_trigger, after_fstrim + after_fstrim / 10);
}

TEST_F(TrimTrigger, TheDeveloperItemLeavesItsFilesUntilSpaceRunsOut) {
  LeaveFreeMiB(3584);
  RecordingHost host;
  EXPECT_FALSE(CreateTrimFiles(settings_, host));
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Out of disk space!"});
  EXPECT_EQ(settings_.TrimFileCounter, 4);
  for (int32_t n = 1; n <= 3; ++n) {
    struct stat st{};
    ASSERT_EQ(stat(TrimFilePath(settings_, n).c_str(), &st), 0) << n;
    ExpectFullyAllocated(st.st_blocks);
    EXPECT_EQ(st.st_size, kTrimFileBytes);
  }
}

// Memory has no blocks to trim: filling it would only take the RAM.
TEST(TrimTriggerFaults, FileSystemsInMemoryAreRefusedBeforeAnythingIsMade) {
  const struct {
    const char* kind;
    ScratchMount (*mount)();
  } cases[] = {
      {"tmpfs", [] { return ScratchMount::Tmpfs(4ull << 30); }},
      {"ramfs", [] { return ScratchMount::Ramfs(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ScratchMount memory = c.mount();
    if (!memory.ok()) GTEST_SKIP() << memory.skip_reason();
    InjectFreeSpace(memory.path(), 10ll << 30);
    RunSettings settings;
    settings.TestDrive = settings.TestRoot = memory.path();
    RecordingHost host;
    EXPECT_FALSE(TriggerTrim(settings, host));
    InjectFreeSpace(memory.path(), -1);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{"Drive " + memory.path() + " is a " + c.kind +
                                                        " file system, kept in memory: it has no blocks to trim, "
                                                        "so TRIM is not triggered there."});
    EXPECT_EQ(settings.TrimFileCounter, 1);
    EXPECT_FALSE(std::filesystem::exists(BenchFolder(settings)));
  }
}

// ext2 files have no extents: space can only be had by writing it.
TEST(TrimTriggerFaults, WithoutFallocateItOffersFitrimAloneAndTrimsOnlyWhenAsked) {
  ScratchMount disk = ScratchMount::LoopExt2(4ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "FITRIM alone" : "no");
    RunSettings settings;
    settings.TestDrive = settings.TestRoot = disk.path();
    // The first question is the trigger's own; the second offers FITRIM alone.
    struct AnsweringHost : RecordingHost {
      bool AskYesNo(std::string_view title, std::string_view question) override {
        RecordingHost::AskYesNo(title, question);
        questions.emplace_back(question);
        return questions.size() == 1 || fitrim_alone;
      }
      bool fitrim_alone = false;
      std::vector<std::string> questions;
    } host;
    host.fitrim_alone = yes;
    EXPECT_EQ(TriggerTrim(settings, host), yes);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_NE(host.questions[1].find("no fallocate"), std::string::npos) << host.questions[1];
    if (yes) {
      ASSERT_EQ(host.Messages().size(), 1u);
      EXPECT_EQ(host.Messages()[0].rfind("FITRIM on " + disk.path() + " trimmed ", 0), 0u) << host.Messages()[0];
    } else {
      EXPECT_TRUE(host.Messages().empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(BenchFolder(settings)) ||
                std::filesystem::directory_iterator(BenchFolder(settings))->path().filename() == kFolderLockName);
  }
}

TEST(TrimTriggerFaults, AFolderThatCantBeMadeIsReportedAndNothingIsCounted) {
  ScratchMount disk = ScratchMount::LoopExt4(4ull << 30);
  if (!disk.ok()) GTEST_SKIP() << disk.skip_reason();
  RunSettings settings;
  settings.TestDrive = disk.path();
  settings.TestRoot = disk.path() + "/plain";
  std::ofstream(settings.TestRoot) << "a file where the drive's folder belongs";
  RecordingHost host;
  EXPECT_FALSE(TriggerTrim(settings, host));
  EXPECT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(settings.TrimFileCounter, 1);
}

}  // namespace
}  // namespace zv
