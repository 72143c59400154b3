// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch_mount.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>

namespace zv::testing {
namespace {

TEST(ScratchMount, TmpfsHasItsSizeAndVanishesAfterwards) {
  std::string mount_point;
  {
    // 64ull << 20 is 64 MiB; statvfs must report exactly that many bytes as blocks times fragment
    // size.
    ScratchMount scratch = ScratchMount::Tmpfs(64ull << 20);
    if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
    mount_point = scratch.path();
    struct statvfs info {};
    ASSERT_EQ(statvfs(scratch.path().c_str(), &info), 0);
    EXPECT_EQ(info.f_blocks * info.f_frsize, 64ull << 20);
    std::ofstream(scratch.path() + "/file") << "x";
  }
  // Leaving the block destroyed scratch, and after that the mount point itself must be gone, not
  // only the mount.
  EXPECT_FALSE(std::filesystem::exists(mount_point));
}

TEST(ScratchMount, LoopExt4NamesItsDeviceWithTheChosenSectorSize) {
  ScratchMount scratch = ScratchMount::LoopExt4(64ull << 20, 4096);
  if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
  // The kernel reports a block device's logical sector size here; it must equal the 4096
  // requested.
  std::ifstream sector("/sys/block/" + scratch.device_name() + "/queue/logical_block_size");
  int size = 0;
  sector >> size;
  EXPECT_EQ(size, 4096);
  // lost+found in the mounted root shows the new ext4 file system is mounted at path.
  EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "/lost+found"));
}

}  // namespace
}  // namespace zv::testing
