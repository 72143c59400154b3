// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/adverse.h"

#include <fcntl.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zv::testing {

// An empty string means the second user can be used. Without root the reason is returned at once.
// Otherwise a child really tries the switch, and geteuid afterwards confirms it took effect.
std::string OtherUserUnavailable() {
  if (geteuid() != 0) return "needs root to act as a second user";
  return AsOtherUser([] { return geteuid() == kOtherUid; }) ? "" : "cannot drop privileges to uid 65534";
}

bool AsOtherUser(const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups are cleared and the gid is set before the uid, because once the uid is no longer root
    // the process may no longer change its groups or gid.
    const bool dropped = setgroups(0, nullptr) == 0 && setresgid(kOtherGid, kOtherGid, kOtherGid) == 0 &&
                         setresuid(kOtherUid, kOtherUid, kOtherUid) == 0;
    // `work` runs only if every step of the drop succeeded. _exit skips atexit handlers and stdio
    // flushing in the child, so the parent's buffered output and gtest state are not repeated.
    _exit(dropped && work() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  // True only for a normal exit with status 0. A failed fork, a signal or a failed drop all read
  // as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool InPrivateTmpfs(const std::function<bool(const std::string& folder)>& work) {
  char folder[] = "/tmp/zv-private-XXXXXX";
  // mkdtemp fills in the XXXXXX in place. The folder is made in the parent so the parent can
  // remove it afterwards.
  if (mkdtemp(folder) == nullptr) return false;
  const pid_t child = fork();
  if (child == 0) {
    // Mount propagation is made private across the whole new namespace before the tmpfs is
    // mounted. That keeps the mount from reaching the parent's namespace, so only this child sees
    // it.
    const bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         mount("zv-private", folder, "tmpfs", 0, "size=4m,mode=0755") == 0;
    _exit(mounted && work(folder) ? 0 : 1);
  }
  int status = 0;
  const bool waited = child > 0 && waitpid(child, &status, 0) == child;
  // The folder is removed in every case. In the parent's namespace nothing was ever mounted on it,
  // so it is still an empty directory.
  rmdir(folder);
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PrivateTmpfsUnavailable() {
  if (geteuid() != 0) return "needs root for a private mount namespace";
  return InPrivateTmpfs([](const std::string& folder) {
           // The probe creates a character device node in the tmpfs. Success shows that the mount
           // permits device nodes.
           return mknod((folder + "/probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         })
             ? ""
             : "cannot make a device node in a tmpfs of a private mount namespace";
}

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat info {};
  // lstat records a link's own mode, not its target's, and leaves the mode at 0 when the path is
  // missing. The bytes are read through the path, so they follow links, and a missing file gives
  // empty bytes.
  if (lstat(path.c_str(), &info) == 0) state.mode = info.st_mode;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  state.bytes = bytes.str();
  return state;
}

std::string FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go into `ec`, so a missing folder lists as empty instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + "\n";
  return listing;
}

void FillFileSystem(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return;
  // 64 KiB blocks use up most of the space quickly. Single-byte writes then fill what remains,
  // until write returns 0 or -1.
  const std::vector<char> block(1 << 16, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

void UseUpInodes(const std::string& folder) {
  // The loop stops at the first failed create, whatever the cause.
  for (int n = 0;; ++n) {
    const int fd = open((folder + "/inode" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return;
    close(fd);
  }
}

}  // namespace zv::testing
