// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv {
namespace {

// Descriptors of the folders being walked held at once, well inside the
// usual limit of 1024 whatever else the process has open.
//
// Entering a folder needs its parent's descriptor, and coming back to a
// folder needs that folder's descriptor again for its remaining subfolders,
// so a walk holding every folder of its current chain runs out of
// descriptors 1,000 levels down. Above this budget the shallowest held
// folder (the start excepted) is closed, and a closed folder is opened
// again only when the walk comes back to it with a subfolder still to
// enter. It is opened again by name, level by level from the deepest
// folder still held, each without following a link, and each must be the
// folder (device and inode) seen on the way down: a folder moved or
// replaced meanwhile is counted unreadable instead of being entered.
// Opening ".." instead would not do: the ".." of a folder moved elsewhere
// is its new parent, outside the tree, and the walk would go on there.
constexpr int kHeldFolders = 64;

constexpr size_t kListingBytes = 64 * 1024;

struct Level {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  size_t path_length = 0;  // of the walk's path up to this folder's "/"
  std::string subfolders;  // still to enter, each followed by a NUL
  size_t next = 0;         // offset of the next one in `subfolders`
};

enum class Listing { Read, Unreadable, Stopped };

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

class TreeWalker {
 public:
  TreeWalker(bool subfolders, DirectoryVisitor& visitor)
      : subfolders_(subfolders), visitor_(visitor), listing_(kListingBytes / sizeof(uint64_t)) {}

  ~TreeWalker() {
    for (Level& level : levels_)
      if (level.fd >= 0) close(level.fd);
  }

  DirectoryWalkOutcome Run(const std::string& start) {
    const int fd = open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
      outcome_.start_error = errno;
      if (fd >= 0) close(fd);
      return std::move(outcome_);
    }
    device_ = status.st_dev;
    path_ = start;
    if (path_.empty() || path_.back() != '/') path_ += '/';
    Push(fd, status);
    const Listing first = ReadListing(0);
    if (first == Listing::Unreadable) {
      outcome_.start_error = error_;
      return std::move(outcome_);
    }
    outcome_.stopped = first == Listing::Stopped;
    while (depth_ >= 0 && !outcome_.stopped) {
      Level& level = levels_[depth_];
      if (level.next >= level.subfolders.size()) {
        Pop();
        continue;
      }
      // A copy: entering may grow `levels_`, which moves short names.
      entering_.assign(level.subfolders.data() + level.next);
      level.next += entering_.size() + 1;
      if (Reopen()) Enter(entering_.c_str());
    }
    return std::move(outcome_);
  }

 private:
  void Push(int fd, const struct stat& status) {
    ++depth_;
    if (static_cast<size_t>(depth_) == levels_.size()) levels_.emplace_back();
    Level& level = levels_[depth_];
    level.fd = fd;
    level.device = status.st_dev;
    level.inode = status.st_ino;
    level.path_length = path_.size();
    level.subfolders.clear();
    level.next = 0;
    ++held_;
  }

  void Pop() {
    Release(levels_[depth_]);
    --depth_;
    if (depth_ >= 0) path_.resize(levels_[depth_].path_length);
  }

  void Release(Level& level) {
    if (level.fd < 0) return;
    close(level.fd);
    level.fd = -1;
    --held_;
  }

  // Keeps the descriptors within the budget before one more is opened;
  // `needed` (the parent of the next one) stays open.
  void MakeRoom(int needed) {
    if (held_ < kHeldFolders) return;
    for (int i = 1; i < needed; ++i) {
      if (levels_[i].fd >= 0) {
        Release(levels_[i]);
        return;
      }
    }
  }

  void Unreadable(std::string_view folder) {
    outcome_.unreadable.emplace_back(folder);
  }

  // The current folder's descriptor, opened again down from the deepest
  // held folder when it was closed. False, with the folder counted
  // unreadable and its remaining subfolders dropped, when a folder on the
  // way is no longer the one walked.
  bool Reopen() {
    if (levels_[depth_].fd >= 0) return true;
    int held = depth_ - 1;
    while (levels_[held].fd < 0) --held;
    std::string name;
    for (int i = held + 1; i <= depth_; ++i) {
      Level& level = levels_[i];
      const size_t from = levels_[i - 1].path_length;
      name.assign(path_, from, level.path_length - from - 1);
      MakeRoom(i - 1);
      const int fd = openat(levels_[i - 1].fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat status {};
      if (fd < 0 || fstat(fd, &status) != 0 || status.st_dev != level.device || status.st_ino != level.inode) {
        if (fd >= 0) close(fd);
        for (int j = i; j <= depth_; ++j) levels_[j].next = levels_[j].subfolders.size();
        Unreadable(std::string_view(path_).substr(0, levels_[depth_].path_length));
        return false;
      }
      level.fd = fd;
      ++held_;
    }
    return true;
  }

  // Enters the subfolder `name` of the current folder.
  void Enter(const char* name) {
    const int parent = levels_[depth_].fd;
    struct stat status {};
    // Looked at first without triggering an automount, so that a mount
    // point is only named.
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
      if (errno != ENOENT) UnreadableChild(name);  // ENOENT: removed since it was listed
      return;
    }
    if (!S_ISDIR(status.st_mode)) return;  // replaced by a file or a link since it was listed
    if (status.st_dev != device_) return OtherFileSystem(name);
    MakeRoom(depth_);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) UnreadableChild(name);
      return;
    }
    if (fstat(fd, &status) != 0 || status.st_dev != device_) {
      close(fd);
      return OtherFileSystem(name);  // mounted between the look and the opening
    }
    path_ += name;
    path_ += '/';
    Push(fd, status);
    switch (ReadListing(depth_)) {
      case Listing::Read:
        break;
      case Listing::Unreadable:
        Unreadable(path_);
        Pop();
        break;
      case Listing::Stopped:
        outcome_.stopped = true;
        break;
    }
  }

  void UnreadableChild(const char* name) {
    const size_t length = path_.size();
    path_ += name;
    path_ += '/';
    Unreadable(path_);
    path_.resize(length);
  }

  void OtherFileSystem(const char* name) {
    outcome_.other_file_systems.push_back(path_ + name);
  }

  // Lists the folder at `index` to its end: its files to the visitor, its
  // subfolders kept for later.
  Listing ReadListing(int index) {
    const int fd = levels_[index].fd;
    std::string& subfolders = levels_[index].subfolders;
    visitor_.EnterFolder(path_);
    char* const buffer = reinterpret_cast<char*>(listing_.data());
    for (;;) {
      const ssize_t bytes = getdents64(fd, buffer, kListingBytes);
      if (bytes < 0) {
        error_ = errno;
        return Listing::Unreadable;
      }
      if (bytes == 0) return Listing::Read;
      for (ssize_t at = 0; at < bytes;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name)) continue;
        if (++entries_ % kWalkStopCheckEntries == 0 && visitor_.StopRequested()) return Listing::Stopped;
        unsigned type = entry->d_type;
        struct stat status {};
        bool looked_up = false;
        if (type == DT_UNKNOWN) {
          if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            error_ = errno;
            return Listing::Unreadable;
          }
          type = IFTODT(status.st_mode);
          looked_up = true;
        }
        if (type == DT_DIR) {
          if (subfolders_ && visitor_.WantsFolder(name)) subfolders.append(name, std::strlen(name) + 1);
          continue;
        }
        if (!visitor_.WantsFile(name)) continue;
        if (!looked_up && fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno == ENOENT) continue;  // deleted since the listing was read
          // A folder that may be listed but not searched (no x permission).
          error_ = errno;
          return Listing::Unreadable;
        }
        visitor_.File(WalkedEntry{path_, name, status});
      }
    }
  }

  const bool subfolders_;
  DirectoryVisitor& visitor_;
  std::vector<uint64_t> listing_;  // 8-byte aligned, as the entries need
  std::vector<Level> levels_;
  int depth_ = -1;
  int held_ = 0;
  dev_t device_ = 0;
  std::string path_;
  std::string entering_;
  int64_t entries_ = 0;
  int error_ = 0;
  DirectoryWalkOutcome outcome_;
};

}  // namespace

DirectoryWalkOutcome WalkDirectoryTree(const std::string& start, bool subfolders, DirectoryVisitor& visitor) {
  return TreeWalker(subfolders, visitor).Run(start);
}

}  // namespace zv
