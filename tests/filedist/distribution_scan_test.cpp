// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/distribution_scan.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "store/database.h"
#include "store/filedist_statements.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv::filedist {
namespace {

namespace fs = std::filesystem;

// The file is filled with bytes of 'x', so its size on disk is exactly `bytes`.
void WriteFile(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

// Makes the walk run without the right to read everything, also as root:
// a non-zero file-system uid drops the overriding capabilities for this
// thread, so a folder's missing permissions count.
class WithoutOverride {
 public:
  WithoutOverride() {
    // Only root needs this; for other users the permission checks already apply, and nothing is
    // changed.
    if (geteuid() == 0) {
      // setfsuid affects only this thread's file access checks, so the scan in the guarded scope
      // is held to ordinary permissions.
      setfsuid(65534);
      dropped_ = true;
    }
  }
  ~WithoutOverride() {
    // The file-system uid goes back to root only if it was changed, before the test restores the
    // modes it set.
    if (dropped_) setfsuid(0);
  }

 private:
  bool dropped_ = false;
};

// A chain of `levels` folders named `name`, one below the other under
// `root`, each holding one empty file "f"; made through descriptors, as a
// path to its bottom is longer than any path the kernel takes. At the levels
// in `branches`, folders "branch_a" (made before the next level) and
// "branch_z" (made after it), each with one file, sit beside the next
// level, so that whatever the listing order one of them is entered after
// the chain below. Returns false when a step failed.
bool MakeChain(const std::string& root, int levels, const std::string& name, const std::set<int>& branches = {}) {
  // Makes a folder under `parent` with one file "f" inside; a failed openat gives -1, close(-1)
  // then fails, and the step reports false.
  const auto branch = [](int parent, const char* branch_name) {
    if (mkdirat(parent, branch_name, 0755) != 0) return false;
    const int fd = openat(parent, branch_name, O_RDONLY | O_DIRECTORY);
    const bool made = close(openat(fd, "f", O_WRONLY | O_CREAT, 0644)) == 0;
    close(fd);
    return made;
  };
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  // Every step works relative to the open descriptor `fd`, so no path longer than one name is ever
  // passed to the kernel.
  for (int level = 0; level < levels && fd >= 0; ++level) {
    const bool branching = branches.count(level) > 0;
    // branch_a is made before the next level and branch_z after it, so one of them lies on either
    // side of the chain in any listing order.
    if (branching && !branch(fd, "branch_a")) break;
    if (mkdirat(fd, name.c_str(), 0755) != 0) break;
    if (branching && !branch(fd, "branch_z")) break;
    // The walk moves down by opening the new level from its parent's descriptor, then giving up
    // the parent's.
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    // Each level gets its own "f", so a chain of N levels holds N files, and 2 more for each
    // branching level.
    if (fd < 0 || close(openat(fd, "f", O_WRONLY | O_CREAT, 0644)) != 0) break;
    if (level == levels - 1) {
      close(fd);
      return true;
    }
  }
  // Any failed step ends up here with the current descriptor closed and false returned.
  if (fd >= 0) close(fd);
  return false;
}

// Cuts a chain made by MakeChain into pieces moved up to `root`, so that
// the folder's ordinary removal (by paths) can delete it.
void CutChain(const std::string& root, const std::string& name) {
  const int top = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  int fd = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY);
  // The walk goes down level by level, each time opening the child before the parent's descriptor
  // is closed.
  for (int level = 1; fd >= 0; ++level) {
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    // Every 50th level is renamed up to `root` as "pieceN"; the open descriptor `next` stays valid
    // after the move, so the walk goes on inside the moved piece, and no piece is more than 50
    // levels deep.
    if (next >= 0 && level % 50 == 0) renameat(fd, name.c_str(), top, ("piece" + std::to_string(level)).c_str());
    close(fd);
    fd = next;
  }
  close(top);
}

// Lowers the soft limit of open descriptors for a while.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    // The soft limit cannot exceed the hard one, so the lower of the two is used.
    lowered.rlim_cur = std::min(soft, saved_.rlim_max);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  // The saved limits are restored when the object leaves its scope.
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

class DistributionScanTest : public ::testing::Test {
 protected:
  DistributionScanTest() {
    // A throw from the constructor fails the test before any scan runs without a store.
    database = store::Database::Open(host, data.path());
    if (!database || !database->CreateDataFiles(host) || !database->ProvisionInstallerTables(host))
      throw std::runtime_error("no database");
    // The tree: the size edges at the top, one file and a hidden folder
    // below, and a link that points back up.
    chmod(tree.path().c_str(), 0755);
    WriteFile(tree.File("empty.dat"), 0);
    WriteFile(tree.File("exact.4096"), 4096);
    WriteFile(tree.File("over.TXT"), 4097);
    fs::create_directory(tree.File("sub"));
    WriteFile(tree.File("sub/inner.txt"), 1500);
    WriteFile(tree.File("sub/.profile"), 10);
    // Mode 0444 together with the leading dot gives the read-only and hidden attributes checked
    // later.
    chmod(tree.File("sub/.profile").c_str(), 0444);
    fs::create_directory(tree.File(".cache"));
    WriteFile(tree.File(".cache/skipped.txt"), 10);
    // "sub/up" points at the tree's own top; the scan lists it as a file and does not enter it.
    fs::create_directory_symlink("..", tree.File("sub/up"));
  }

  ScanOutcome Scan(const std::string& folder, const std::string& mask, bool subfolders,
                   std::vector<std::string>* listed = nullptr) {
    // The lambda is wrapped in a std::function only when `listed` is given; otherwise no callback
    // is passed.
    auto list = [listed](std::string_view path) { listed->emplace_back(path); };
    return RunDistributionScan(database->Sql(), host, {folder, mask, subfolders},
                               listed ? std::function<void(std::string_view)>(list) : nullptr);
  }

  std::map<std::string, store::FilesRow> StoredByName() {
    std::map<std::string, store::FilesRow> rows;
    // Rows are keyed by Path + Name; Path ends with "/", so the key is the full file path.
    for (store::FilesRow& row : store::ListFiles(database->Sql())) rows[row.Path + row.Name] = row;
    return rows;
  }

  testing::TempDir data{"zv-filedist-data"};
  testing::TempDir tree{"zv-filedist-tree"};
  testing::RecordingHost host;
  std::unique_ptr<store::Database> database;
};

TEST_F(DistributionScanTest, TopFolderOnlyCountsItsOwnFilesAtTheSizeEdges) {
  const ScanOutcome outcome = Scan(tree.path(), "*.*", false);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.tallies.cnt, 3);
  // empty.dat counts as 1 KB and goes in 512B; exact.4096 goes in 4096B with 4; 4KB therefore
  // holds 2 files of 1 + 4 = 5 KB, and over.TXT's 4097 bytes round up to 5 KB in 8KB: 2 of 3 files
  // gives 66.67%.
  const std::vector<std::string> expected = {"Block\tCount\tSize",
                                             "512B\t1\t1",
                                             "1024B\t0\t0",
                                             "2048B\t0\t0",
                                             "4096B\t1\t4",
                                             "--- 512B-4096B are included in 4096B---",
                                             "",
                                             "Block\tCount\tSize\t%",
                                             "4KB\t2\t5\t66.6666666666667",
                                             "8KB\t1\t5\t33.3333333333333",
                                             "16KB\t0\t0\t0",
                                             "32KB\t0\t0\t0",
                                             "64KB\t0\t0\t0",
                                             "128KB\t0\t0\t0",
                                             ">128KB\t0\t0\t0"};
  EXPECT_EQ(outcome.memo, expected);
  // The caption carries the scan's own elapsed_ms, so the exact text can be built from the
  // outcome.
  EXPECT_EQ(host.Caption(Cell::FilesFound), "3 files found. [" + std::to_string(outcome.elapsed_ms) + "ms]");
  EXPECT_EQ(store::ListFiles(database->Sql()).size(), 3u);
}

TEST_F(DistributionScanTest, SubfoldersAddOneRowPerFileAndFollowNoLink) {
  std::vector<std::string> listed;
  const ScanOutcome outcome = Scan(tree.path(), "*.*", true, &listed);
  ASSERT_TRUE(outcome.ok);
  // Three at the top, two in sub/ and the link itself; .cache is hidden.
  EXPECT_EQ(outcome.tallies.cnt, 6);
  const std::string root = tree.path() + "/";
  const std::set<std::string> expected_paths = {root + "empty.dat",     root + "exact.4096",  root + "over.TXT",
                                                root + "sub/inner.txt", root + "sub/.profile", root + "sub/up"};
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected_paths);
  // The size is compared as well as the set, so a path listed twice would fail.
  EXPECT_EQ(listed.size(), 6u);

  std::map<std::string, store::FilesRow> rows = StoredByName();
  ASSERT_EQ(rows.size(), 6u);
  const store::FilesRow& over = rows[root + "over.TXT"];
  EXPECT_EQ(over.Size, 4097);
  EXPECT_EQ(over.KB, 5);
  EXPECT_EQ(over.Attr, kAttrArchive);
  EXPECT_EQ(over.ExcludeAttr, 0);
  EXPECT_EQ(over.Extension, ".TXT");
  EXPECT_EQ(over.Path, root);
  EXPECT_FALSE(over.Drive.empty());
  EXPECT_EQ(over.TimeStamp.size(), 23u);  // "YYYY-MM-DD hh:mm:ss.zzz"
  EXPECT_EQ(rows[root + "empty.dat"].KB, 1);
  EXPECT_EQ(rows[root + "sub/.profile"].Attr, kAttrReadOnly | kAttrHidden);
  EXPECT_EQ(rows[root + "sub/.profile"].Extension, ".profile");
  // Links are stored by their own lstat size: the two bytes of their target "..".
  EXPECT_EQ(rows[root + "sub/up"].Size, 2);  // the link's own size: "..".
  EXPECT_EQ(rows[root + "sub/inner.txt"].Path, root + "sub/");
}

TEST_F(DistributionScanTest, MasksMatchFileNamesOnlyIgnoringCase) {
  struct Case {
    const char* mask;
    int64_t found;  // with subfolders
  };
  const Case cases[] = {
      {"*.*", 6},        // every name, with or without a dot
      {"*", 6},          //
      {"*.txt", 2},      // over.TXT and sub/inner.txt: subfolders are walked whatever the mask
      {"EXACT.????", 1}, //
      {"*.none", 0},     //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const ScanOutcome outcome = Scan(tree.path(), c.mask, true);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.tallies.cnt, c.found);
    EXPECT_EQ(static_cast<int64_t>(store::ListFiles(database->Sql()).size()), c.found);
  }
  // "*.*" matches a name without a dot, but "*.txt" must match the whole name, not just a part of
  // it.
  EXPECT_TRUE(MaskMatches("*.*", "no_dot"));
  EXPECT_FALSE(MaskMatches("*.txt", "a.txt.bak"));
}

TEST_F(DistributionScanTest, LinkLoopsAreListedAndNeverEntered) {
  // The three new links are each listed as one file and none is entered: 6 + 3 = 9.
  fs::create_directory_symlink(".", tree.File("self"));
  fs::create_symlink(tree.File("loop_b"), tree.File("loop_a"));
  fs::create_symlink(tree.File("loop_a"), tree.File("loop_b"));
  const ScanOutcome outcome = Scan(tree.path(), "*.*", true);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.tallies.cnt, 9);
}

TEST_F(DistributionScanTest, UnreadableFolderIsSkippedAndCounted) {
  fs::create_directory(tree.File("locked"));
  WriteFile(tree.File("locked/secret.txt"), 10);
  // Mode 0 takes away reading and entering for everyone except a process that overrides
  // permissions.
  chmod(tree.File("locked").c_str(), 0);
  ScanOutcome outcome;
  {
    // The override is restored at the end of this scope, before the chmod below needs root again
    // to undo mode 0.
    WithoutOverride unprivileged;
    outcome = Scan(tree.path(), "*.*", true);
  }
  // The mode is put back before any assertion, so a failed check still leaves a folder that can be
  // deleted.
  chmod(tree.File("locked").c_str(), 0755);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.tallies.cnt, 6);
  // Unreadable folders are reported with a trailing "/", the same way stored Paths are written.
  EXPECT_EQ(outcome.unreadable_folders, std::vector<std::string>{tree.File("locked/")});
  EXPECT_EQ(outcome.memo.back(), "1 folders could not be read");
}

TEST_F(DistributionScanTest, UnreadableStartFolderIsAnErrorAndStoresNothing) {
  // A good scan stores three rows first; each failed scan below must leave those rows as they are.
  ASSERT_TRUE(Scan(tree.path(), "*.*", false).ok);
  // No read, no search (listed, but nothing in it can be looked at), no
  // listing (searchable only).
  for (const mode_t mode : {0000, 0444, 0111}) {
    SCOPED_TRACE(mode);
    chmod(tree.File("sub").c_str(), mode);
    ScanOutcome outcome;
    {
      WithoutOverride unprivileged;
      outcome = Scan(tree.File("sub"), "*.*", true);
    }
    chmod(tree.File("sub").c_str(), 0755);
    EXPECT_FALSE(outcome.ok);
    ASSERT_FALSE(host.Errors().empty());
    EXPECT_EQ(host.Errors().back(), "Folder cannot be read: " + tree.File("sub") + ": Permission denied");
    EXPECT_EQ(store::ListFiles(database->Sql()).size(), 3u);
  }
}

TEST_F(DistributionScanTest, StrangeNamesAreStoredWholeAsUtf8) {
  // The name holds a newline and two bytes that are not valid UTF-8.
  const std::string odd = "line\nbreak \xff\xfe name.txt";
  WriteFile(tree.File(odd), 7);
  WriteFile(tree.File("Grüße.txt"), 7);
  std::vector<std::string> listed;
  ASSERT_TRUE(Scan(tree.path(), "*.txt", false, &listed).ok);
  // The listing callback gets the raw bytes as they are on disk.
  EXPECT_NE(std::find(listed.begin(), listed.end(), tree.File(odd)), listed.end());  // the bytes on disk
  std::set<std::string> names;
  for (const store::FilesRow& row : store::ListFiles(database->Sql())) names.insert(row.Name);
  // In the store each invalid byte becomes one replacement character, and valid UTF-8 such as
  // "Grüße" is kept as is.
  const std::set<std::string> expected = {"line\nbreak \xEF\xBF\xBD\xEF\xBF\xBD name.txt", "Grüße.txt", "over.TXT"};
  EXPECT_EQ(names, expected);
}

TEST_F(DistributionScanTest, BadFoldersAreRefusedAndKeepTheLastScan) {
  ASSERT_TRUE(Scan(tree.path(), "*.*", false).ok);
  struct Case {
    std::string folder;
    std::string error;
  };
  const Case cases[] = {
      {tree.File("missing"), "Folder not found: " + tree.File("missing")},
      {tree.File("over.TXT"), "Not a folder: " + tree.File("over.TXT")},
      {"", "Folder not found: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_FALSE(Scan(c.folder, "*.*", true).ok);
    ASSERT_FALSE(host.Errors().empty());
    EXPECT_EQ(host.Errors().back(), c.error);
    EXPECT_EQ(store::ListFiles(database->Sql()).size(), 3u);
  }
}

TEST_F(DistributionScanTest, EmptyFolderAndVanishingFiles) {
  fs::create_directory(tree.File("void"));
  ScanOutcome empty = Scan(tree.File("void"), "*.*", true);
  ASSERT_TRUE(empty.ok);
  // An empty scan keeps the first table (heading, four rows, note, blank line: 7 lines) and only
  // the second table's heading, so the memo has 8 lines.
  EXPECT_EQ(empty.memo.size(), 8u);
  EXPECT_EQ(empty.memo.back(), "Block\tCount\tSize\t%");
  EXPECT_EQ(host.Caption(Cell::FilesFound).rfind("0 files found. [", 0), 0u);

  // Files deleted while their folder is being listed are not found; the
  // scan goes on.
  for (int i = 0; i < 50; ++i) WriteFile(tree.File("void/f" + std::to_string(i)), 1);
  std::vector<std::string> listed;
  const auto delete_the_rest = [&](std::string_view path) {
    // On the first file listed, the callback deletes all 50 files; the scan then finds only that
    // first one and goes on without an error.
    if (listed.empty())
      for (int i = 0; i < 50; ++i) fs::remove(tree.File("void/f" + std::to_string(i)));
    listed.emplace_back(path);
  };
  const ScanOutcome vanishing = RunDistributionScan(database->Sql(), host, {tree.File("void"), "*.*", true}, delete_the_rest);
  ASSERT_TRUE(vanishing.ok);
  EXPECT_EQ(vanishing.tallies.cnt, 1);
}

TEST_F(DistributionScanTest, ProgressEveryThousandFiles) {
  fs::create_directory(tree.File("many"));
  // 2,500 files cross the 1,000 mark twice, giving captions "0 files found.", "1000...", "2000..."
  // and the final count: 4 in all.
  for (int i = 0; i < 2500; ++i) WriteFile(tree.File("many/" + std::to_string(i)), 0);
  ASSERT_TRUE(Scan(tree.File("many"), "*.*", false).ok);
  std::vector<std::string> captions;
  int pumps_after_caption = 0;
  for (const testing::RecordingHost::Call& call : host.calls) {
    if (call.kind == "caption" && call.target == ControlName(Cell::FilesFound)) captions.push_back(call.text);
    // A pump counts only after a progress caption, which shows that each progress caption is
    // followed by a message pump.
    if (call.kind == "pump" && !captions.empty() && captions.back().find("...") != std::string::npos)
      ++pumps_after_caption;
  }
  ASSERT_EQ(captions.size(), 4u);
  EXPECT_EQ(captions[0], "0 files found.");
  EXPECT_EQ(captions[1], "1000...");
  EXPECT_EQ(captions[2], "2000...");
  EXPECT_EQ(pumps_after_caption, 2);
}

TEST_F(DistributionScanTest, StaysOnTheFileSystemItStartsOn) {
  testing::ScratchMount outer = testing::ScratchMount::Tmpfs(8 << 20);
  testing::ScratchMount inner = testing::ScratchMount::Tmpfs(8 << 20);
  if (!outer.ok()) GTEST_SKIP() << outer.skip_reason();
  if (!inner.ok()) GTEST_SKIP() << inner.skip_reason();
  WriteFile(outer.path() + "/top.txt", 1);
  fs::create_directory(outer.path() + "/mnt");
  WriteFile(inner.path() + "/elsewhere.txt", 1);
  const std::string point = outer.path() + "/mnt";
  // A bind mount needs privileges, so the test is skipped instead of failed when it cannot be
  // made.
  if (mount(inner.path().c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "bind mount failed: " << std::strerror(errno);
  const ScanOutcome outcome = Scan(outer.path(), "*.*", true);
  // The mount is detached before any assertion, so a failed check does not leave it in place.
  umount2(point.c_str(), MNT_DETACH);
  ASSERT_TRUE(outcome.ok);
  // Only top.txt is counted; the mount point is reported in other_file_systems and not entered.
  EXPECT_EQ(outcome.tallies.cnt, 1);
  EXPECT_TRUE(outcome.unreadable_folders.empty());
  EXPECT_EQ(outcome.other_file_systems, std::vector<std::string>{point});
  const std::vector<std::string> tail(outcome.memo.end() - 2, outcome.memo.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"1 other file systems were not scanned:", point}));
}

TEST_F(DistributionScanTest, TreesDeeperThanAPathAreCountedInFull) {
  struct Case {
    const char* name;
    int levels;
    std::set<int> branches;  // levels with a second subfolder
  };
  // 400 levels of 17 bytes: 6,800 bytes of path. 2,000 levels: twice the
  // usual descriptor limit, with folders to enter again after the walk
  // has come back up from far below them.
  const Case cases[] = {
      {"level_0123456789", 400, {}},
      {"dd", 2000, {0, 1, 10, 500, 1000, 1990}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    testing::TempDir deep{"zv-filedist-deep"};
    ASSERT_TRUE(MakeChain(deep.path(), c.levels, c.name, c.branches));
    ScanOutcome outcome;
    {
      // The lower limit applies only inside this scope: 1,024 descriptors, half the 2,000 levels
      // of the second case.
      DescriptorLimit limit(1024);
      outcome = Scan(deep.path(), "*.*", true);
    }
    // The chain is cut before any assertion, so the TempDir can remove it by paths even when a
    // check fails.
    CutChain(deep.path(), c.name);
    ASSERT_TRUE(outcome.ok);
    // Each level holds one "f" and each branching level adds one file in branch_a and one in
    // branch_z.
    EXPECT_EQ(outcome.tallies.cnt, c.levels + 2 * static_cast<int64_t>(c.branches.size()));
    EXPECT_TRUE(outcome.unreadable_folders.empty()) << outcome.unreadable_folders.front();
    size_t longest = 0;
    for (const store::FilesRow& row : store::ListFiles(database->Sql())) longest = std::max(longest, row.Path.size());
    // The deepest Path is the root, "/", and then name + "/" for each level: for "dd", 2000 × 3 =
    // 6,000 bytes after the root.
    EXPECT_EQ(longest, deep.path().size() + 1 + c.levels * (std::strlen(c.name) + 1));
    EXPECT_GT(longest, static_cast<size_t>(PATH_MAX));
  }
}

TEST_F(DistributionScanTest, FoldersSwappedDuringTheScanAreNeverFollowed) {
  testing::TempDir outside{"zv-filedist-outside"};
  WriteFile(outside.File("secret.txt"), 1);
  // Once the top folder's listing is being read, "sub" becomes a link to a
  // folder outside the tree.
  std::vector<std::string> listed;
  // On the first file listed, "sub" is moved away and replaced by a link to a folder outside the
  // tree.
  const auto swap_then_list = [&](std::string_view path) {
    if (listed.empty()) {
      fs::rename(tree.File("sub"), tree.File("sub.moved"));
      fs::create_directory_symlink(outside.path(), tree.File("sub"));
    }
    listed.emplace_back(path);
  };
  const ScanOutcome outcome = RunDistributionScan(database->Sql(), host, {tree.path(), "*.*", true}, swap_then_list);
  ASSERT_TRUE(outcome.ok);
  for (const std::string& path : listed) EXPECT_EQ(path.find("secret"), std::string::npos) << path;
  EXPECT_EQ(outcome.tallies.cnt, 3);  // the top folder's files only

  // A folder replaced while the walk is far below it (its descriptor
  // given up) is not entered again: the replacement's files are not found.
  testing::TempDir deep{"zv-filedist-replaced"};
  fs::create_directories(deep.File("a/b"));
  // Two chains of 200 levels, "one" and "two", sit side by side under a/b.
  ASSERT_TRUE(MakeChain(deep.File("a/b"), 200, "one"));
  ASSERT_TRUE(MakeChain(deep.File("a/b"), 200, "two"));
  bool replaced = false;
  const auto replace_when_deep = [&](std::string_view path) {
    // The swap happens once the path reaches more than 150 levels of "one/" (4 bytes each) below
    // the root, so the walk is deep inside the first chain.
    if (!replaced && path.size() > deep.path().size() + 150 * 4) {
      fs::rename(deep.File("a"), deep.File("a.moved"));
      fs::create_directories(deep.File("a/b/one"));
      fs::create_directories(deep.File("a/b/two"));
      WriteFile(deep.File("a/b/one/intruder"), 1);
      WriteFile(deep.File("a/b/two/intruder"), 1);
      replaced = true;
    }
  };
  const ScanOutcome moved = RunDistributionScan(database->Sql(), host, {deep.path(), "*.*", true}, replace_when_deep);
  ASSERT_TRUE(moved.ok);
  ASSERT_TRUE(replaced);
  // The first chain in full, as its folders stayed open; none of the second.
  EXPECT_EQ(moved.tallies.cnt, 200);
  // a/b itself is reported as unreadable once it is found replaced, so nothing of chain "two" is
  // counted.
  EXPECT_EQ(moved.unreadable_folders, std::vector<std::string>{deep.File("a/b/")});
  for (const store::FilesRow& row : store::ListFiles(database->Sql())) EXPECT_NE(row.Name, "intruder");
}

TEST_F(DistributionScanTest, StoppedScanStoresNothing) {
  ASSERT_TRUE(Scan(tree.path(), "*.*", false).ok);
  struct Case {
    const char* what;
    int files;
    int folders;
    int stop_after_pumps;  // the scan pumps messages every 1,000 files
  };
  const Case cases[] = {
      {"among files", 2500, 0, 1},
      {"among folders only: no file, no pump", 0, 1500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir many{"zv-filedist-stop"};
    for (int i = 0; i < c.files; ++i) WriteFile(many.File("f" + std::to_string(i)), 1);
    for (int i = 0; i < c.folders; ++i) fs::create_directory(many.File("d" + std::to_string(i)));
    // The host stops the scan after this many pumps; 0 stops it even though no pump ever happens
    // when there are no files.
    host.stop_after_pumps = c.stop_after_pumps;
    host.pumps = 0;
    const ScanOutcome outcome = Scan(many.path(), "*.*", true);
    // The stop is switched off again so that later scans in this test run to the end.
    host.stop_after_pumps = -1;
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.stopped);
    // std::max keeps the bound at 1 in the folders-only case, so no file may be counted there.
    EXPECT_LT(outcome.tallies.cnt, std::max(c.files, 1));
    EXPECT_EQ(host.Caption(Cell::FilesFound), kScanStopped);
    EXPECT_EQ(store::ListFiles(database->Sql()).size(), 3u);  // the scan before
  }
}

TEST(TimeStamps, FilesOfOneSecondDifferOnlyInTheirMilliseconds) {
  const time_t second = 1767225599;  // a second before a new year in some zone
  // Moments within one second are given out of order, with one from the next second in between,
  // through a single texts object, so each must still get its own text.
  const struct timespec moments[] = {{second, 5000000}, {second, 999999999}, {second + 1, 0}, {second, 1000000}};
  TimeStampTexts texts;
  for (const struct timespec& moment : moments) {
    std::tm local{};
    localtime_r(&moment.tv_sec, &local);
    char expected[32];
    const size_t length = std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    // Milliseconds are the nanoseconds divided by 1,000,000 and cut, not rounded: 999,999,999
    // gives ".999".
    std::snprintf(expected + length, sizeof expected - length, ".%03ld", moment.tv_nsec / 1000000);
    EXPECT_EQ(texts.Of(moment), expected);
  }
}

TEST(FileInfo, LooksTheFileUpAgain) {
  testing::TempDir dir{"zv-fileinfo"};
  WriteFile(dir.File("report.pdf"), 12345);
  const std::optional<FileInfoTexts> info = LookUpFile(dir.File("report.pdf"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "report.pdf");
  EXPECT_EQ(info->size, "12345 bytes");
  // The modified date is 8 characters long, in mm/dd/yy form.
  EXPECT_EQ(info->modified.size(), 8u);  // mm/dd/yy
  EXPECT_EQ(info->short_name, "");
  fs::remove(dir.File("report.pdf"));
  // Once the file is gone, the lookup gives an empty optional.
  EXPECT_FALSE(LookUpFile(dir.File("report.pdf")));
}

}  // namespace
}  // namespace zv::filedist
