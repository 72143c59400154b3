#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <filesystem>

#include "platform/file_io.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

TEST(OpenModes, TranslateToOpenFlags) {
  struct Case {
    const char* name;
    OpenMode mode;
    int must_have;
    int must_not_have;
    int advice;
  } cases[] = {
      {"create test file", TestOpenModes::CreateTestFile(kRandomIoFlags), O_RDWR | O_CREAT | O_TRUNC | O_DIRECT, O_DSYNC | O_EXCL, POSIX_FADV_RANDOM},
      {"create with write-through", TestOpenModes::CreateTestFile(kRandomIoFlagsWriteThrough), O_RDWR | O_CREAT | O_DIRECT | O_DSYNC, O_EXCL, POSIX_FADV_RANDOM},
      {"64K creation", TestOpenModes::kCreate64K, O_RDWR | O_CREAT | O_TRUNC | O_DIRECT | O_DSYNC, O_EXCL, POSIX_FADV_SEQUENTIAL},
      {"sequential read", TestOpenModes::kSequentialRead, O_RDWR | O_DIRECT, O_CREAT, POSIX_FADV_SEQUENTIAL},
      {"read worker", TestOpenModes::ReadWorker(false), O_DIRECT, O_CREAT | O_WRONLY | O_RDWR, POSIX_FADV_RANDOM},
      {"write worker", TestOpenModes::WriteWorker(kRandomIoFlags), O_WRONLY | O_DIRECT, O_CREAT | O_DSYNC, POSIX_FADV_RANDOM},
      {"endurance file", TestOpenModes::kEnduranceFile, O_RDWR | O_CREAT | O_EXCL | O_DIRECT, O_TRUNC, POSIX_FADV_SEQUENTIAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PosixOpen p = TranslateOpenMode(c.mode);
    EXPECT_EQ(p.flags & c.must_have, c.must_have);
    EXPECT_EQ(p.flags & c.must_not_have, 0);
    EXPECT_EQ(p.advice, c.advice);
  }
}

TEST(TestFile, UnbufferedWriteAndReadBackOnTmpfs) {
  testing::TempDir dir;
  const std::string path = dir.File("f.tst");
  AlignedBuffer out(8192), in(8192);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(out.data()) % 4096, 0u);
  std::memset(out.data(), 0xAB, out.size());
  {
    TestFile f = OpenTestFile(path, TestOpenModes::CreateTestFile(kRandomIoFlags));
    ASSERT_TRUE(f.IsOpen()) << f.OpenErrorText();
    EXPECT_EQ(f.WriteAt(out.data(), 4096, 4096), 4096);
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
  EXPECT_EQ(f.ReadAt(nullptr, 0, 0), 0);
}

TEST(TestFile, InjectedWriteFailureStopsWritesAfterTheBudget) {
  testing::TempDir dir;
  InjectWriteFailureAfter("budget.tst", 8192);
  TestFile f = OpenTestFile(dir.File("budget.tst"), TestOpenModes::CreateTestFile(kRandomIoFlags));
  InjectWriteFailureAfter("", -1);
  AlignedBuffer b(4096);
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 0), 4096);
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 4096), 4096);
  EXPECT_EQ(f.WriteAt(b.data(), 4096, 8192), 0);
}

TEST(Files, ExistenceAndDeletion) {
  testing::TempDir dir;
  EXPECT_TRUE(DirectoryExists(dir.path()));
  EXPECT_FALSE(DirectoryExists(dir.File("none")));
  EXPECT_TRUE(DeleteFileIfExists(dir.File("none")));
  { TestFile f = OpenTestFile(dir.File("a"), TestOpenModes::CreateTestFile(kRandomIoFlags)); }
  EXPECT_TRUE(FileExists(dir.File("a")));
  EXPECT_FALSE(DeleteFileIfExists(dir.path())) << "a folder is never deleted as a file";
  EXPECT_TRUE(DeleteFileIfExists(dir.File("a")));
  EXPECT_FALSE(FileExists(dir.File("a")));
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
  EXPECT_TRUE(std::filesystem::is_empty(ramfs.path()));
  EXPECT_TRUE(std::filesystem::is_empty(tmpfs.path()));
}

}  // namespace
}  // namespace zv
