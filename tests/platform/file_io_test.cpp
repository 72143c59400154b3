// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <filesystem>

#include "platform/file_io.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

// Each row lists flags that must be set and flags that must be clear; any other bits may be
// either.
TEST(OpenModes, TranslateToOpenFlags) {
  struct Case {
    const char* name;
    OpenMode mode;
    int must_have;
    int must_not_have;
    int advice;
  } cases[] = {
      // CREATE_ALWAYS removes what is there and creates exclusively.
      {"create test file", TestOpenModes::CreateTestFile(kRandomIoFlags), O_RDWR | O_CREAT | O_EXCL | O_DIRECT, O_DSYNC | O_TRUNC, POSIX_FADV_RANDOM},
      {"create with write-through", TestOpenModes::CreateTestFile(kRandomIoFlagsWriteThrough), O_RDWR | O_CREAT | O_EXCL | O_DIRECT | O_DSYNC, O_TRUNC, POSIX_FADV_RANDOM},
      {"64K creation", TestOpenModes::kCreate64K, O_RDWR | O_CREAT | O_EXCL | O_DIRECT | O_DSYNC, O_TRUNC, POSIX_FADV_SEQUENTIAL},
      {"sequential read", TestOpenModes::kSequentialRead, O_RDWR | O_DIRECT, O_CREAT, POSIX_FADV_SEQUENTIAL},
      {"read worker", TestOpenModes::ReadWorker(false), O_DIRECT, O_CREAT | O_WRONLY | O_RDWR, POSIX_FADV_RANDOM},
      {"write worker", TestOpenModes::WriteWorker(kRandomIoFlags), O_WRONLY | O_DIRECT, O_CREAT | O_DSYNC, POSIX_FADV_RANDOM},
      {"endurance file", TestOpenModes::kEnduranceFile, O_RDWR | O_CREAT | O_EXCL | O_DIRECT, O_TRUNC, POSIX_FADV_SEQUENTIAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PosixOpen p = TranslateOpenMode(c.mode);
    // O_NOFOLLOW is demanded of every mode on top of that row's own flags.
    EXPECT_EQ(p.flags & (c.must_have | O_NOFOLLOW), c.must_have | O_NOFOLLOW) << "no open follows a link";
    EXPECT_EQ(p.flags & c.must_not_have, 0);
    EXPECT_EQ(p.advice, c.advice);
    // Only CreateAlways unlinks the name first. This is why those rows pair O_EXCL with no
    // O_TRUNC: the old entry is removed and the new one is created exclusively.
    EXPECT_EQ(p.unlink_first, c.mode.disposition == Disposition::CreateAlways);
  }
}

// Another user plants a link where a test file goes, hoping our writes land
// in a file of theirs choosing. No open follows it: creations replace the
// link itself, every other open refuses it, and the target keeps its bytes.
TEST(TestFile, PlantedLinkIsNeverFollowed) {
  testing::TempDir dir;
  const std::string victim = dir.File("victim");
  const std::string planted = dir.File("Bench_test.fileR.tst");
  // Removes whatever is at the planted name, rewrites the victim with the 8-byte "precious", and
  // links the planted name to it. It runs before each case, so each case starts from a fresh link.
  const auto plant = [&] {
    std::remove(planted.c_str());
    std::FILE* f = std::fopen(victim.c_str(), "w");
    std::fputs("precious", f);
    std::fclose(f);
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  };
  struct Case {
    const char* name;
    OpenMode mode;
    bool opens;  // creates a file of its own in the link's place
  } cases[] = {
      {"create", TestOpenModes::CreateTestFile(kRandomIoFlags), true},
      {"64K create", TestOpenModes::kCreate64K, true},
      {"sequential read", TestOpenModes::kSequentialRead, false},
      {"write worker", TestOpenModes::WriteWorker(kRandomIoFlags), false},
      {"endurance file", TestOpenModes::kEnduranceFile, false},
  };
  AlignedBuffer block(4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plant();
    TestFile f = OpenTestFile(planted, c.mode);
    EXPECT_EQ(f.IsOpen(), c.opens);
    if (f.IsOpen()) {
      // The write goes to the new file that replaced the link.
      EXPECT_EQ(f.WriteAt(block.data(), 4096, 0), 4096);
      EXPECT_TRUE(FileExists(planted)) << "a file of ours, not the link";
    }
    // For the refusing modes, FileExists must report false even while the link is still present.
    EXPECT_FALSE(FileExists(planted) && !c.opens) << "a link is not a test file";
    // 8 is the length of "precious", so the victim was neither truncated nor extended.
    EXPECT_EQ(RegularFileSize(victim), 8);
  }
  plant();
  // WriteNewFile reports its refusal by throwing std::system_error, not through a return value.
  EXPECT_THROW(WriteNewFile(planted, "x", 1), std::system_error);
  EXPECT_EQ(RegularFileSize(victim), 8);
}

TEST(TestFile, FailedTransfersKeepTheirError) {
  testing::TempDir dir;
  AlignedBuffer b(8192);
  TestFile f = OpenTestFile(dir.File("e.tst"), TestOpenModes::CreateTestFile(kRandomIoFlags));
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 0), 4096);
  EXPECT_EQ(f.LastError(), 0);
  // A negative offset transfers nothing and keeps EINVAL as the last error.
  EXPECT_EQ(f.ReadAt(b.data(), 4096, -4096), 0);
  EXPECT_EQ(f.LastError(), EINVAL);
  // End of file returns 0 but resets LastError to 0, so a caller tells end of file from failure by
  // LastError.
  EXPECT_EQ(f.ReadAt(b.data(), 4096, 1 << 20), 0) << "past the end";
  EXPECT_EQ(f.LastError(), 0) << "the end of a file is no error";
}

TEST(TestFile, UnbufferedWriteAndReadBackOnTmpfs) {
  testing::TempDir dir;
  const std::string path = dir.File("f.tst");
  AlignedBuffer out(8192), in(8192);
  // O_DIRECT needs block-aligned memory, which AlignedBuffer supplies.
  ASSERT_EQ(reinterpret_cast<uintptr_t>(out.data()) % 4096, 0u);
  std::memset(out.data(), 0xAB, out.size());
  {
    TestFile f = OpenTestFile(path, TestOpenModes::CreateTestFile(kRandomIoFlags));
    ASSERT_TRUE(f.IsOpen()) << f.OpenErrorText();
    // Writing only the second 4096-byte block still makes the file 8192 bytes long, as Size shows
    // after reopening.
    EXPECT_EQ(f.WriteAt(out.data(), 4096, 4096), 4096);
    // The scope closes this descriptor before the file is reopened for reading.
    EXPECT_TRUE(f.Flush());
  }
  TestFile f = OpenTestFile(path, TestOpenModes::kRandomRead);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Size(), 8192);
  EXPECT_EQ(f.ReadAt(in.data(), 4096, 4096), 4096);
  EXPECT_EQ(in.data()[0], 0xAB);
  EXPECT_EQ(f.ReadAt(in.data(), 4096, 1 << 20), 0) << "reading past the end transfers nothing";
}

TEST(TestFile, MissingFileFailsToOpenWithItsReason) {
  TestFile f = OpenTestFile("/nonexistent-zv/x.tst", TestOpenModes::kRandomRead);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.OpenError(), ENOENT);
  // On a file that failed to open, ReadAt returns 0 even with a null buffer.
  EXPECT_EQ(f.ReadAt(nullptr, 0, 0), 0);
}

TEST(TestFile, InjectedWriteFailureStopsWritesAfterTheBudget) {
  testing::TempDir dir;
  // The budget is taken when a matching file opens. Clearing the injection right after the open
  // leaves this file with its 8192-byte allowance.
  InjectWriteFailureAfter("budget.tst", 8192);
  TestFile f = OpenTestFile(dir.File("budget.tst"), TestOpenModes::CreateTestFile(kRandomIoFlags));
  InjectWriteFailureAfter("", -1);
  AlignedBuffer b(4096);
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 0), 4096);
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 4096), 4096);
  // The third 4096-byte write would pass 8192 bytes, so it transfers nothing and leaves ENOSPC.
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 8192), 0);
  EXPECT_EQ(f.LastError(), ENOSPC);
}

TEST(Files, ExistenceAndDeletion) {
  testing::TempDir dir;
  EXPECT_TRUE(DirectoryExists(dir.path()));
  EXPECT_FALSE(DirectoryExists(dir.File("none")));
  // Deleting a name that does not exist counts as success.
  EXPECT_TRUE(DeleteFileIfExists(dir.File("none")));
  { TestFile f = OpenTestFile(dir.File("a"), TestOpenModes::CreateTestFile(kRandomIoFlags)); }
  EXPECT_TRUE(FileExists(dir.File("a")));
  // A folder path returns false and is left in place.
  EXPECT_FALSE(DeleteFileIfExists(dir.path())) << "a folder is never deleted as a file";
  EXPECT_TRUE(DeleteFileIfExists(dir.File("a")));
  EXPECT_FALSE(FileExists(dir.File("a")));
}

// Unbuffered requests must be multiples of the device's logical block: the
// alignment is known before any request is made, and a request below it
// fails with its error kept.
TEST(DirectIoAlignment, FollowsTheLogicalBlockOfTheDeviceBelowTheFile) {
  // The loop image is made with 512-byte and then 4096-byte logical sectors.
  for (const uint32_t sector : {512u, 4096u}) {
    SCOPED_TRACE(sector);
    testing::ScratchMount drive = testing::ScratchMount::LoopExt4(64ULL << 20, sector);
    if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
    const std::string path = drive.path() + "/f.tst";
    AlignedBuffer block(8192);
    TestFile f = OpenTestFile(path, TestOpenModes::CreateTestFile(kRandomIoFlags));
    ASSERT_TRUE(f.IsOpen()) << f.OpenErrorText();
    // 8192 is a multiple of both sector sizes, so this setup write succeeds either way.
    ASSERT_EQ(f.WriteAt(block.data(), 8192, 0), 8192);
    EXPECT_EQ(DirectIoAlignment(path), sector);
    // 1024 bytes at offset 1024 is aligned to 512 but not to 4096.
    const int64_t small = f.ReadAt(block.data(), 1024, 1024);
    if (sector == 4096) {
      EXPECT_EQ(small, 0);
      EXPECT_EQ(f.LastError(), EINVAL);
    } else {
      EXPECT_EQ(small, 1024);
    }
  }
}

// The probe answers for the file system, leaves nothing behind, and blames
// O_DIRECT only when that is what was refused.
TEST(UnbufferedAccess, RefusedOnlyWhereTheFileSystemRefusesODirect) {
  testing::ScratchMount ramfs = testing::ScratchMount::Ramfs();
  if (!ramfs.ok()) GTEST_SKIP() << ramfs.skip_reason();
  testing::TempDir tmpfs;
  const struct {
    std::string folder;
    bool refused;
  } cases[] = {{ramfs.path(), true}, {tmpfs.path(), false}, {tmpfs.File("missing"), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(RefusesUnbufferedAccess(c.folder), c.refused) << c.folder;
  }
  // The probe leaves no file behind in either folder.
  EXPECT_TRUE(std::filesystem::is_empty(ramfs.path()));
  EXPECT_TRUE(std::filesystem::is_empty(tmpfs.path()));
}

}  // namespace
}  // namespace zv
