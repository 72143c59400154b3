// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conditions a program meets in the field: a second, unprivileged user of
// the machine (nobody, 65534) who plants links in folders it can write, and
// a file system that is full. The second user needs root; where it can't be
// had, OtherUserUnavailable() says why, for GTEST_SKIP().

#include <sys/types.h>

#include <functional>
#include <string>

namespace zv::testing {

inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

// "" when the tests run as root and can drop to the other user, else why not.
std::string OtherUserUnavailable();
// Runs `work` in a forked child that has dropped to the other user (no
// supplementary groups); true when it returned true. `work` must not use
// gtest assertions.
bool AsOtherUser(const std::function<bool()>& work);

// Runs `work` in a forked child with a private mount namespace, given a
// fresh tmpfs mounted there alone (device nodes allowed), so a test can make
// device nodes that nothing outside ever sees; true when it returned true.
// Needs root; where the namespace can't be had, PrivateTmpfsUnavailable()
// says why. `work` must not use gtest assertions.
std::string PrivateTmpfsUnavailable();
bool InPrivateTmpfs(const std::function<bool(const std::string& folder)>& work);

// A file's bytes and mode, and the names in a folder, to show that nothing
// was changed or made there.
struct FileState {
  std::string bytes;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);
std::string FolderListing(const std::string& folder);  // sorted names, one per line

// Writes a file into `folder` until its file system has no byte left.
void FillFileSystem(const std::string& folder);
// Makes empty files in `folder` until its file system has no inode left.
void UseUpInodes(const std::string& folder);

}  // namespace zv::testing
