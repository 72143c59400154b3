// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file_io.h"
#include "platform/free_space_trim.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::ScratchMount;

// Reads up to count bytes from the start of the path. The vector starts zeroed, so a short or
// failed read leaves the unread tail zero.
std::vector<char> FirstBytes(const std::string& device, size_t count) {
  std::vector<char> bytes(count);
  std::ifstream(device, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// Every row of the open-mode table, the creating and writing ones included,
// opens a disk read-only and unbuffered, so nothing can write to it.
TEST(DeviceOpen, EveryOpenModeReadsADeviceOnly) {
  // A 64 MiB loop-backed ext4 image. ScratchMount reports a skip reason instead where it cannot
  // make one.
  ScratchMount scratch = ScratchMount::LoopExt4(64ull << 20);
  if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
  // A snapshot of the first MiB of the raw device. It is compared once every mode has been tried,
  // to show that nothing reached the disk.
  const std::vector<char> before = FirstBytes(scratch.device(), 1 << 20);
  const struct {
    const char* name;
    OpenMode mode;
  } rows[] = {
      {"create test file", TestOpenModes::CreateTestFile(kRandomIoFlagsWriteThrough)},
      {"create 64K", TestOpenModes::kCreate64K},
      {"sequential read", TestOpenModes::kSequentialRead},
      {"random read", TestOpenModes::kRandomRead},
      {"read worker", TestOpenModes::ReadWorker(false)},
      {"write worker", TestOpenModes::WriteWorker(kRandomIoFlags)},
      {"endurance file", TestOpenModes::kEnduranceFile},
      {"endurance random write", TestOpenModes::kEnduranceRandomWrite},
  };
  AlignedBuffer block(4096);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The device node itself is opened, not a file on its file system.
    TestFile device = OpenTestFile(scratch.device(), row.mode);
    ASSERT_TRUE(device.IsOpen()) << device.OpenErrorText();
    EXPECT_EQ(device.StatusFlags() & O_ACCMODE, O_RDONLY);
    EXPECT_NE(device.StatusFlags() & O_DIRECT, 0);
    // A write through the read-only descriptor transfers nothing and reports 0.
    EXPECT_EQ(device.WriteAt(block.data(), block.size(), 0), 0);
    // The buffer is 4096-aligned and the offset and length are multiples of 4096, so the
    // unbuffered read meets its alignment.
    EXPECT_EQ(device.ReadAt(block.data(), block.size(), 4096), 4096);
  }
  EXPECT_EQ(FirstBytes(scratch.device(), 1 << 20), before);
}

TEST(DeviceOpen, ARegularFileKeepsTheModesAccess) {
  testing::TempDir dir("zv-device");
  TestFile file = OpenTestFile(dir.File("f"), TestOpenModes::CreateTestFile(kRandomIoFlags));
  ASSERT_TRUE(file.IsOpen()) << file.OpenErrorText();
  // On a regular file the create mode keeps read-write access; only the device opens above came
  // back read-only.
  EXPECT_EQ(file.StatusFlags() & O_ACCMODE, O_RDWR);
}

TEST(AllocatedFile, HasItsSpaceWithoutBeingWritten) {
  ScratchMount scratch = ScratchMount::Tmpfs(64ull << 20);
  if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
  const std::string path = scratch.path() + "/f/a";
  // 16 << 20 is 16 MiB, reserved under a folder opened through OwnedFolder.
  ASSERT_EQ(CreateAllocatedFile(*OwnedFolder::OpenOrCreate(scratch.path(), "f"), "a", 16 << 20), 0);
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16 << 20);
  // st_blocks counts 512-byte units, so a fully reserved 16 MiB file shows 32768 blocks. A sparse
  // file of the same size would show fewer.
  EXPECT_EQ(st.st_blocks * 512, 16 << 20);
}

TEST(AllocatedFile, AFileSystemWithoutFallocateSaysSo) {
  ScratchMount scratch = ScratchMount::Ramfs();
  if (!scratch.ok()) GTEST_SKIP() << scratch.skip_reason();
  const std::string path = scratch.path() + "/f/a";
  // ramfs cannot reserve space, and the call reports EOPNOTSUPP instead of filling the file.
  EXPECT_EQ(CreateAllocatedFile(*OwnedFolder::OpenOrCreate(scratch.path(), "f"), "a", 1 << 20), EOPNOTSUPP);
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);  // nothing written, nothing left sparse
}

TEST(AllocatedFile, ReplacesALinkWithoutFollowingIt) {
  testing::TempDir dir("zv-device");
  const std::string target = dir.File("target");
  std::ofstream(target) << "keep";
  const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "f");
  ASSERT_EQ(symlink(target.c_str(), folder->PathOf("link").c_str()), 0);
  // The link at "link" is replaced by a new file rather than opened through.
  EXPECT_EQ(CreateAllocatedFile(*folder, "link", 4096), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(folder->PathOf("link")));
  std::string text;
  std::ifstream(target) >> text;
  // The link's target still holds its original text, so nothing was written through the link.
  EXPECT_EQ(text, "keep");
}

TEST(FreeSpaceTrim, ReportsTrimmedBytesOrWhyNot) {
  ScratchMount ext4 = ScratchMount::LoopExt4(128ull << 20);
  if (!ext4.ok()) GTEST_SKIP() << ext4.skip_reason();
  const FreeSpaceTrim trimmed = TrimFreeSpace(ext4.path());
  EXPECT_TRUE(trimmed.done) << trimmed.error;
  // A freshly made ext4 image is mostly free space, so some bytes must be reported trimmed.
  EXPECT_GT(trimmed.trimmed_bytes, 0u);

  ScratchMount ramfs = ScratchMount::Ramfs();
  if (!ramfs.ok()) GTEST_SKIP() << ramfs.skip_reason();
  const FreeSpaceTrim refused = TrimFreeSpace(ramfs.path());
  EXPECT_FALSE(refused.done);
  // Either refusal code is accepted from a file system that cannot trim.
  EXPECT_TRUE(refused.error == ENOTTY || refused.error == EOPNOTSUPP) << refused.error;
}

}  // namespace
}  // namespace zv
