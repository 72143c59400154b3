// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/adverse.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Reads the whole file as raw bytes; binary mode keeps CR LF and other bytes exactly as stored, so
// the comparisons are byte for byte.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of this statement, so the bytes are on
// disk before the next line looks at them.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Uses lstat, not stat, so a symbolic link reports its own type and mode; the tests rely on this
// to tell a replaced link from one that was written through.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The two forms, each asked to make the target hold `bytes`.
struct Form {
  const char* name;
  // Both entry points are driven through this pointer so every test runs the same checks against
  // each; the writer form is given a callback that writes the bytes to whatever path it receives.
  void (*replace)(const std::string& target, const std::string& bytes);
};
const Form kForms[] = {
    {"bytes", [](const std::string& target, const std::string& bytes) { ReplaceFileContents(target, bytes); }},
    {"writer",
     [](const std::string& target, const std::string& bytes) {
       ReplaceFileFromWriter(target, [&bytes](const std::string& path) { Write(path, bytes); });
     }},
};

// Two separate folders: targets live in dir, link victims in elsewhere, so a write that followed a
// link lands outside dir and shows up in the victim's bytes or mode.
class ReplaceFile : public ::testing::Test {
 protected:
  // Names in the folder other than `keep`: temporary files left behind.
  std::vector<std::string> Others(const std::set<std::string>& keep) const {
    // Every entry of dir not named in keep; an empty result means no temporary file or private
    // folder was left beside the target.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (!keep.count(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
  }
  TempDir dir{"zv-replace"};
  TempDir elsewhere{"zv-victim"};
};

TEST_F(ReplaceFile, NewAndExistingTargetsHoldTheBytesWithMode0600) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string target = dir.File(std::string("out-") + form.name + ".txt");
    form.replace(target, "first\n");
    EXPECT_EQ(Read(target), "first\n");
    // Only permission bits are compared; 07777 masks off the file-type bits that lstat puts in
    // st_mode.
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    // An earlier, longer file of 0644 is replaced, not rewritten in place.
    fs::permissions(target, fs::perms(0644));
    // Set to 0644 and filled with 10000 bytes first: had the target been rewritten in place,
    // either 0644 would survive or 9994 x's would trail the six new bytes.
    Write(target, std::string(10000, 'x'));
    form.replace(target, "second");
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(Mode(target) & 07777, 0600u);
  }
  // Both forms have run, and only their two targets may remain in the folder.
  EXPECT_EQ(Others({"out-bytes.txt", "out-writer.txt"}), std::vector<std::string>{});
}

// Another user's link at the target: replaced by our file; what it points
// to keeps its bytes and its mode.
TEST_F(ReplaceFile, APlantedLinkIsReplacedNeverFollowed) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string victim = elsewhere.File(std::string("victim-") + form.name);
    Write(victim, "precious bytes");
    fs::permissions(victim, fs::perms(0640));
    const std::string target = dir.File("ares.txt");
    // Clears the previous form's result, since create_symlink fails if the name already exists.
    fs::remove(target);
    fs::create_symlink(victim, target);
    form.replace(target, "ours");
    EXPECT_EQ(Read(victim), "precious bytes");
    EXPECT_EQ(Mode(victim) & 07777, 0640u);
    // Mode goes through lstat, so a regular file here proves the link itself was swapped out
    // rather than written through.
    EXPECT_TRUE(S_ISREG(Mode(target))) << "still a link";
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    EXPECT_EQ(Read(target), "ours");
  }
}

TEST_F(ReplaceFile, TheWriterGetsAFreshPathInAPrivateFolderThatIsRemovedAfterwards) {
  const std::string target = dir.File("export.xlsx");
  std::string given;
  ReplaceFileFromWriter(target, [&](const std::string& path) {
    given = path;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::path(path).filename(), "export.xlsx");  // a library may look at the extension
    const std::string folder = fs::path(path).parent_path().string();
    // The writer works in a folder other than the target's, so a partial file never appears beside
    // the target.
    EXPECT_NE(folder, dir.path());
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Mode 0700 and owned by the effective user: other users cannot list the folder or create
    // names in it while the writer works.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    Write(path, "PK");
  });
  EXPECT_EQ(Read(target), "PK");
  EXPECT_FALSE(fs::exists(fs::path(given).parent_path()));
}

TEST_F(ReplaceFile, FailuresLeaveTheTargetAsItWasAndNameIt) {
  const std::string target = dir.File("kept.txt");
  Write(target, "old");
  // A writer that fails: its error passes through, its folder goes.
  std::string given;
  // The writer's own exception type comes through as it was thrown, and the half-written file goes
  // with its folder.
  EXPECT_THROW(ReplaceFileFromWriter(target,
                                     [&](const std::string& path) {
                                       given = path;
                                       Write(path, "half");
                                       throw std::runtime_error("the library failed");
                                     }),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(fs::path(given).parent_path()));
  // A writer that makes nothing.
  EXPECT_THROW(ReplaceFileFromWriter(target, [](const std::string&) {}), std::system_error);
  // Neither failure touched the target, and neither left anything beside it.
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Others({"kept.txt"}), std::vector<std::string>{});

  // A folder that isn't there: the message names the target.
  const std::string missing = dir.File("no-such-folder/ares.txt");
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    try {
      // Each form must throw here; reaching the next line means no exception was raised.
      form.replace(missing, "x");
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
      // ENOENT from the missing parent folder, and the full target path appears in the message.
      EXPECT_EQ(error.code().value(), ENOENT);
      EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
  }
}

// What the refusals are shown on: each node is made by `make` at `path`.
struct Node {
  const char* kind;
  // Returns false when the node cannot be made; RefusesEveryNode then returns false at once
  // instead of testing that node.
  bool (*make)(const std::string& path);
};
const Node kNodes[] = {
    {"a device", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }},
    {"a socket",
     [](const std::string& path) {
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       // copy stops one byte short of the end of sun_path, which stays zero from the value
       // initialisation, so the name is always terminated.
       path.copy(address.sun_path, sizeof address.sun_path - 1);
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       // A successful bind is what creates the socket node at path.
       return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
     }},
    {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }},
};

// Outside the node, without gtest (it runs in a child): the node is what it
// was, a link to it is replaced as a link, and no temporary file is left.
bool RefusesEveryNode(const std::string& folder) {
  bool all = true;
  // Records each failure and carries on, so a single run reports every node and form pair that
  // misbehaves.
  const auto fail = [&all](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    all = false;
  };
  for (const Node& node : kNodes) {
    for (const Form& form : kForms) {
      // kind[2] is the first letter after "a ", so targets are named like "d-bytes", "F-writer",
      // "s-bytes" or "f-writer", one per node and form.
      const std::string target = folder + "/" + node.kind[2] + std::string("-") + form.name;
      if (!node.make(target)) return false;
      struct stat before {};
      // Inode, mode and device number before the attempt; a refused replace must leave all three
      // identical.
      lstat(target.c_str(), &before);
      try {
        form.replace(target, "overwritten");
        fail(std::string(node.kind) + " replaced by " + form.name);
      } catch (const NotAFileToReplace& refused) {
        // The exception text and WhyNotReplaceable must both give this exact sentence, e.g.
        // "<folder>/F-bytes is a FIFO, not a file; it is not replaced".
        const std::string expected = target + " is " + node.kind + ", not a file; it is not replaced";
        if (refused.what() != expected) fail(std::string("message: ") + refused.what());
        if (WhyNotReplaceable(target) != expected) fail("WhyNotReplaceable: " + WhyNotReplaceable(target));
      }
      struct stat after {};
      lstat(target.c_str(), &after);
      if (after.st_ino != before.st_ino || after.st_mode != before.st_mode || after.st_rdev != before.st_rdev)
        fail(std::string(node.kind) + " changed by " + form.name);

      const std::string link = target + ".link";
      if (symlink(target.c_str(), link.c_str()) != 0) return false;
      // A link to a refused node is itself the target, so it is replaced like any other link and
      // must not throw.
      form.replace(link, "ours");
      lstat(target.c_str(), &after);
      // The node behind the link keeps its inode and mode: the link was not followed.
      if (after.st_ino != before.st_ino || after.st_mode != before.st_mode) fail("followed a link to " + target);
      const testing::FileState replaced = testing::StateOf(link);
      if (replaced.bytes != "ours" || !S_ISREG(replaced.mode)) fail("the link was not replaced");
    }
  }
  // Any name containing ".tmp" still in the folder counts as a leftover temporary file.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) fail("left " + entry.path().string());
  return all;
}

TEST_F(ReplaceFile, RefusesADeviceFifoSocketOrFolderAtTheTargetAndLeavesItAsItWas) {
  // InPrivateTmpfs runs RefusesEveryNode in a child and passes back its result; the test is
  // skipped, with the reason, when that setup is unavailable.
  if (const std::string reason = testing::PrivateTmpfsUnavailable(); !reason.empty()) GTEST_SKIP() << reason;
  EXPECT_TRUE(testing::InPrivateTmpfs(RefusesEveryNode));
}

// A run by root into a folder that another user can write: whatever that
// user planted at the name (a link to root's own 0600 file, a FIFO a reader
// waits on), root's file keeps its bytes and mode and the FIFO sees nothing.
TEST_F(ReplaceFile, WhatAnotherUserPlantsLeavesItsVictimUnchanged) {
  if (const std::string reason = testing::OtherUserUnavailable(); !reason.empty()) GTEST_SKIP() << reason;
  // 01777 is world-writable with the sticky bit, so the other user can create names in this
  // folder.
  fs::permissions(dir.path(), fs::perms(01777));
  const std::string secret = elsewhere.File("shadow");
  Write(secret, "root only");
  fs::permissions(secret, fs::perms(0600));
  const std::string chart = dir.File("chart.png");
  const std::string fifo = dir.File("fifo.png");
  // The link and the FIFO are made as the other user, so someone else owns them when the replace
  // runs.
  ASSERT_TRUE(testing::AsOtherUser([&] {
    return symlink(secret.c_str(), chart.c_str()) == 0 && mkfifo(fifo.c_str(), 0666) == 0;
  }));
  ReplaceFileContents(chart, "PNG");
  EXPECT_EQ(testing::StateOf(secret), (testing::FileState{"root only", S_IFREG | 0600}));
  EXPECT_EQ(testing::StateOf(chart), (testing::FileState{"PNG", S_IFREG | 0600}));
  // The FIFO is refused with an exception instead of being opened, and it stays a FIFO.
  EXPECT_THROW(ReplaceFileContents(fifo, "PNG"), NotAFileToReplace);
  EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
}

TEST(WhyNotReplaceable, NamesOnlyWhatIsNoFile) {
  TempDir dir{"zv-replaceable"};
  // A name that does not exist yet and an existing regular file both give an empty reason, meaning
  // the path may be replaced.
  EXPECT_EQ(WhyNotReplaceable(dir.File("new.png")), "");
  Write(dir.File("old.png"), "x");
  EXPECT_EQ(WhyNotReplaceable(dir.File("old.png")), "");
  // A trailing slash makes the name a folder by its spelling, which is worded "names a folder"
  // rather than "is a folder".
  EXPECT_EQ(WhyNotReplaceable(dir.path() + "/"), dir.path() + "/ names a folder, not a file; it is not replaced");
  EXPECT_EQ(WhyNotReplaceable(""), "The file name is empty; nothing is written");
}

}  // namespace
}  // namespace zv
