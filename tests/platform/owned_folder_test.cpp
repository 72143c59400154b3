// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/adverse.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::AsOtherUser;
using testing::OtherUserUnavailable;
using testing::TempDir;

// Read-write, unshared, always-create mode used by these tests to make files.
constexpr OpenMode kCreate{Access::ReadWrite, Share::None, Disposition::CreateAlways, kAttributeNormal};

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat gives a link's own mode rather than its target's. The mask keeps the permission, setuid,
// setgid and sticky bits, and a missing path gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// WriteAt is not const, hence the const_cast. Its result is ignored; the tests check the file
// afterwards.
void WriteText(const TestFile& file, const std::string& text) {
  const_cast<TestFile&>(file).WriteAt(text.data(), text.size(), 0);
}

// A folder that every user may write to, as /dev/shm or /tmp are, inside a
// scratch folder every user may pass through.
struct SharedFolder {
  TempDir dir;
  std::string path = dir.path() + "/shared";
  // 0755 lets the other user pass through the scratch folder. 01777 makes the inner one writable
  // by all, with the sticky bit, as /tmp is.
  SharedFolder() {
    chmod(dir.path().c_str(), 0755);
    fs::create_directory(path);
    chmod(path.c_str(), 01777);
  }
};

TEST(OwnedFolder, MakesAMissingFolderAndWorksInsideItByHandle) {
  TempDir dir;
  // The folder does not exist yet, so it is made and no notice is given.
  const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "_KVT_BENCH");
  ASSERT_TRUE(folder->ok()) << folder->error();
  EXPECT_EQ(folder->path(), dir.path() + "/_KVT_BENCH");
  EXPECT_TRUE(folder->notice().empty());
  {
    TestFile file = folder->Open("a.tst", kCreate);
    ASSERT_TRUE(file.IsOpen()) << file.OpenErrorText();
    WriteText(file, "abc");
  }
  EXPECT_EQ(folder->FileSize("a.tst"), 3);
  // MadeHere is true for files this object created.
  EXPECT_TRUE(folder->MadeHere("a.tst"));
  EXPECT_EQ(folder->List(), std::vector<std::string>{"a.tst"});
  // A name is one entry, never a path that leaves the folder.
  EXPECT_FALSE(folder->Open("../escape", kCreate).IsOpen());
  EXPECT_FALSE(fs::exists(dir.path() + "/escape"));
  EXPECT_TRUE(folder->Unlink("a.tst"));
  // A missing entry reports size -1.
  EXPECT_EQ(folder->FileSize("a.tst"), -1);

  const auto again = OwnedFolder::OpenExisting(dir.path(), "_KVT_BENCH");
  ASSERT_TRUE(again);
  // OpenExisting never creates: it returns nothing and makes no folder.
  EXPECT_FALSE(OwnedFolder::OpenExisting(dir.path(), "missing"));
  EXPECT_FALSE(fs::exists(dir.path() + "/missing"));
}

// What stands at the folder's name decides nothing we write: each case is
// passed over for a folder of our own beside it, and its victim is untouched.
TEST(OwnedFolder, AnythingButOurOwnFolderAtTheNameIsPassedOver) {
  struct Case {
    const char* name;
    std::function<void(const std::string& at, const std::string& victim)> plant;
    const char* says;
  };
  const std::vector<Case> cases{
      {"link to a folder", [](const std::string& at, const std::string& victim) { fs::create_directory_symlink(victim, at); },
       "symbolic link"},
      {"plain file", [](const std::string& at, const std::string&) { std::ofstream(at) << "x"; }, "not a folder"},
      {"folder others may write",
       [](const std::string& at, const std::string&) {
         fs::create_directory(at);
         chmod(at.c_str(), 0777);
       },
       "Other users can write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string victim = dir.path() + "/victim";
    fs::create_directory(victim);
    // Each case plants something at the folder's own name, with the victim folder beside it.
    c.plant(dir.path() + "/_KVT_BENCH", victim);
    const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "_KVT_BENCH");
    ASSERT_TRUE(folder->ok()) << folder->error();
    EXPECT_NE(folder->path(), dir.path() + "/_KVT_BENCH");
    // The replacement sits beside the planted one, named after it with a dot and a suffix.
    EXPECT_TRUE(folder->path().starts_with(dir.path() + "/_KVT_BENCH."));
    EXPECT_NE(folder->notice().find(c.says), std::string::npos) << folder->notice();
    // The notice gives both the cause and the path used instead.
    EXPECT_NE(folder->notice().find("using " + folder->path()), std::string::npos);
    ASSERT_TRUE(folder->Open("Bench_test.fileR.tst", kCreate).IsOpen());
    // Creating a file went into our own folder, so the victim stays empty.
    EXPECT_TRUE(fs::is_empty(victim));
  }
}

// A second user who plants folders and links ahead of a root run can neither
// redirect its files nor block it.
TEST(OwnedFolder, AnotherUsersPlantedFoldersNeitherRedirectNorBlock) {
  SharedFolder shared;
  const std::string victim = shared.dir.path() + "/victim";
  fs::create_directory(victim);
  std::ofstream(victim + "/Bench_test.fileR.tst") << "theirs";
  if (const std::string why = OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // The other user makes a folder everyone may write at the base name, and a link to the victim at
  // the ".root" name. Both names are then unusable.
  ASSERT_TRUE(AsOtherUser([&] {
    return mkdir((shared.path + "/_KVT_BENCH").c_str(), 0777) == 0 &&
           symlink(victim.c_str(), (shared.path + "/_KVT_BENCH.root").c_str()) == 0;
  }));

  const auto folder = OwnedFolder::OpenOrCreate(shared.path, "_KVT_BENCH");
  ASSERT_TRUE(folder->ok()) << folder->error();
  // Both planted names are passed over, so the folder lands under the ".root." prefix with a
  // suffix.
  EXPECT_TRUE(folder->path().starts_with(shared.path + "/_KVT_BENCH.root."));
  EXPECT_NE(folder->notice().find("belongs to nobody"), std::string::npos) << folder->notice();
  TestFile file = folder->Open("Bench_test.fileR.tst", kCreate);
  ASSERT_TRUE(file.IsOpen());
  WriteText(file, "ours");
  // The victim's same-named file keeps its text, so our write did not pass through the link.
  EXPECT_EQ(Contents(victim + "/Bench_test.fileR.tst"), "theirs");
}

// Fallback folders are drawn from mkdtemp's space and found again by the
// next command, so kept files are reused and cleaned; a folder another user
// planted under such a name is passed over, one of ours is not.
TEST(OwnedFolder, FallbackFoldersOfOursAreFoundAgainAndPlantedOnesPassedOver) {
  SharedFolder shared;
  if (const std::string why = OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string base = shared.path + "/_KVT_BENCH";
  ASSERT_TRUE(AsOtherUser([&] {
    // The other user takes the base name, the ".root" name and one ".root." fallback name, each
    // with a folder of their own.
    return mkdir(base.c_str(), 0777) == 0 && mkdir((base + ".root").c_str(), 0755) == 0 &&
           mkdir((base + ".root.AAAAAAAA").c_str(), 0755) == 0;
  }));
  const auto first = OwnedFolder::OpenOrCreate(shared.path, "_KVT_BENCH");
  ASSERT_TRUE(first->ok()) << first->error();
  // The suffix after base + ".root." must be eight letters or digits.
  const std::string suffix = first->path().substr(base.size() + std::string(".root.").size());
  EXPECT_EQ(suffix.size(), 8u) << first->path();
  EXPECT_EQ(suffix.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);
  ASSERT_TRUE(first->Open("Bench_test.fileR.tst", kCreate).IsOpen());

  // A second call finds the same fallback rather than drawing a new one.
  const auto again = OwnedFolder::OpenOrCreate(shared.path, "_KVT_BENCH");
  EXPECT_EQ(again->path(), first->path());
  const auto existing = OwnedFolder::OpenExisting(shared.path, "_KVT_BENCH");
  ASSERT_TRUE(existing);
  EXPECT_EQ(existing->path(), first->path());

  // A folder we make ourselves under the fallback pattern counts as ours.
  ASSERT_EQ(mkdir((base + ".root.zzzzzzzz").c_str(), 0755), 0);
  std::vector<std::string> all;
  for (const auto& folder : OwnedFolder::OpenAllExisting(shared.path, "_KVT_BENCH")) all.push_back(folder->path());
  // Exactly our two fallback folders are listed; the one the other user planted is left out.
  EXPECT_EQ(all, (std::vector<std::string>{first->path(), base + ".root.zzzzzzzz"}));
  // A base name with no folders gives an empty list.
  EXPECT_TRUE(OwnedFolder::OpenAllExisting(shared.path, "TEST").empty());
}

// The folder is checked once; swapping its path for a link afterwards moves
// nothing we create, size or delete.
TEST(OwnedFolder, APathSwappedForALinkMidRunRedirectsNothing) {
  TempDir dir;
  const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "TEST");
  ASSERT_TRUE(folder->ok());
  const std::string victim = dir.path() + "/victim";
  fs::create_directory(victim);
  std::ofstream(victim + "/TESTFILE3.TXT") << "keep me";
  // After opening, the real folder is moved away and a link to the victim takes its path.
  fs::rename(dir.path() + "/TEST", dir.path() + "/moved");
  fs::create_directory_symlink(victim, dir.path() + "/TEST");

  // The object works through the handle it already holds, so the new file lands in the moved
  // folder.
  ASSERT_TRUE(folder->Open("TESTFILE1.TXT", kCreate).IsOpen());
  // The name is absent from the held folder, yet Unlink reports true, and the victim's file of
  // that name stays.
  EXPECT_TRUE(folder->Unlink("TESTFILE3.TXT"));
  EXPECT_TRUE(fs::exists(dir.path() + "/moved/TESTFILE1.TXT"));
  EXPECT_FALSE(fs::exists(victim + "/TESTFILE1.TXT"));
  EXPECT_EQ(Contents(victim + "/TESTFILE3.TXT"), "keep me");
}

TEST(OwnedFolder, PrivateFilesAreMadeNewWithMode0600) {
  TempDir dir;
  const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "TEST");
  ASSERT_TRUE(folder->ok());
  // The third argument gives the created file mode 0600.
  ASSERT_TRUE(folder->Open("TEST.MD5", kCreate, 0600).IsOpen());
  EXPECT_EQ(ModeOf(folder->PathOf("TEST.MD5")), 0600u);
  const int fd = folder->CreatePrivateFile("export.tmp");
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(ModeOf(folder->PathOf("export.tmp")), 0600u);
  // CreatePrivateFile returns a negative value when the name already exists.
  EXPECT_LT(folder->CreatePrivateFile("export.tmp"), 0);  // never reused
}

TEST(OwnedFolder, CleanupRemovesOnlyWhatThisProcessMade) {
  TempDir dir;
  {
    const auto earlier = OwnedFolder::OpenOrCreate(dir.path(), "_KVT_BENCH");
    // This object goes out of scope, so the next object did not make this file.
    ASSERT_TRUE(earlier->Open("left_by_earlier_run.tst", kCreate).IsOpen());
  }
  const auto folder = OwnedFolder::OpenOrCreate(dir.path(), "_KVT_BENCH");
  ASSERT_TRUE(folder->Open("Bench_test.fileR.tst", kCreate).IsOpen());
  // Only the file this object made is removed. The call returns false while the earlier file
  // remains and no lock is held.
  EXPECT_FALSE(folder->RemoveMadeFiles());
  EXPECT_EQ(folder->List(), std::vector<std::string>{"left_by_earlier_run.tst"});

  ASSERT_TRUE(folder->Unlink("left_by_earlier_run.tst"));
  ASSERT_TRUE(folder->Open("Bench_test.fileW.tst", kCreate).IsOpen());
  {
    const FolderLock lock = folder->TryLock();
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(folder->RemoveMadeFiles());
  }
  // With the leftover gone and the lock held, the folder itself is removed too.
  EXPECT_FALSE(fs::exists(dir.path() + "/_KVT_BENCH"));
}

TEST(FolderLock, OneHolderAtATimeAndNoOtherUserCanTakeIt) {
  SharedFolder shared;
  const auto folder = OwnedFolder::OpenOrCreate(shared.path, "_KVT_BENCH");
  ASSERT_TRUE(folder->ok());
  {
    FolderLock first = folder->TryLock();
    ASSERT_TRUE(first.held()) << first.error();
    // flock locks belong to the open file description, so a second lock in
    // this process conflicts just as another process would.
    FolderLock second = folder->TryLock();
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.error(), "Another run is using " + folder->path());
  }
  // The lock file lives inside the folder under kFolderLockName.
  const std::string lock_file = folder->PathOf(kFolderLockName);
  // Mode 0600 keeps other users from opening it at all.
  EXPECT_EQ(ModeOf(lock_file), 0600u);
  if (const std::string why = OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // Without a descriptor the other user cannot take the lock, even with read-only access asked
  // for.
  EXPECT_FALSE(AsOtherUser([&] { return open(lock_file.c_str(), O_RDONLY) >= 0; }));
  // Both earlier locks were released when their scope ended, so the lock can be taken again.
  EXPECT_TRUE(folder->TryLock().held());
}

}  // namespace
}  // namespace zv
