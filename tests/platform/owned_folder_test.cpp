#include "platform/owned_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(OwnedFolder, CreatesAMissingFolderAndAcceptsItAgain) {
  TempDir dir;
  const std::string folder = dir.path() + "/_KVT_BENCH";
  EXPECT_EQ(EnsureOwnedFolder(folder), "");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(EnsureOwnedFolder(folder), "");
}

TEST(OwnedFolder, RefusesLinksFilesAndOtherUsersFolders) {
  TempDir dir;
  const std::string target = dir.path() + "/elsewhere";
  fs::create_directory(target);
  const std::string link = dir.path() + "/_KVT_BENCH";
  fs::create_directory_symlink(target, link);
  EXPECT_NE(EnsureOwnedFolder(link).find("symbolic link"), std::string::npos);

  const std::string file = dir.path() + "/plain";
  std::ofstream(file) << "x";
  EXPECT_EQ(EnsureOwnedFolder(file), file + " is not a folder");

  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const std::string foreign = dir.path() + "/foreign";
  fs::create_directory(foreign);
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  EXPECT_NE(EnsureOwnedFolder(foreign).find("belongs to another user"), std::string::npos);
}

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  {
    FolderLock first = FolderLock::TryAcquire(dir.path());
    ASSERT_TRUE(first.held()) << first.error();
    // flock locks belong to the open file description, so a second open in
    // this process conflicts just as another process would.
    FolderLock second = FolderLock::TryAcquire(dir.path());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.error(), "Another run is using " + dir.path());
  }
  EXPECT_TRUE(FolderLock::TryAcquire(dir.path()).held());
  EXPECT_FALSE(FolderLock::TryAcquire(dir.path() + "/missing").held());
}

}  // namespace
}  // namespace zv
