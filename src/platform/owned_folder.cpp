// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

namespace zv {
namespace {

std::string UserName() {
  const uid_t uid = geteuid();
  // The effective user, as it appears in fallback folder names; a uid with no passwd entry gives
  // its number as text.
  if (const passwd* entry = getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return std::to_string(uid);
}

std::string OwnerName(uid_t uid) {
  if (const passwd* entry = getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  // For messages; a uid with no passwd entry reads "uid 1001".
  return "uid " + std::to_string(uid);
}

std::string Joined(const std::string& folder, std::string_view name) {
  // Adds a slash only where `folder` does not already end in one: "/tmp/" and "x" give "/tmp/x",
  // and "" and "x" give "/x".
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + std::string(name);
}

// Why the folder `name` in `parent_fd` can't be ours; "" when it is. `fd`
// receives its descriptor when it is.
std::string OpenIfOurs(int parent_fd, const std::string& name, const std::string& path, int& fd) {
  // O_NOFOLLOW makes a symbolic link at the name fail to open; the fstatat below then tells a link
  // apart from other failures.
  fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    if (fstatat(parent_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
      return path + " is a symbolic link";
    // O_DIRECTORY on something that is not a folder fails with ENOTDIR.
    return (error == ENOTDIR ? path + " is not a folder" : "Can't open the folder " + path + ": " + std::strerror(error));
  }
  struct stat info {};
  std::string fault;
  // The checks run in order: the folder can be examined, it belongs to the effective user, and
  // neither group nor others may write to it. On any fault the descriptor is closed below, so `fd`
  // is -1 exactly when the result is not "".
  if (fstat(fd, &info) != 0)
    fault = "Can't examine the folder " + path + ": " + std::strerror(errno);
  else if (info.st_uid != geteuid())
    fault = "The folder " + path + " belongs to " + OwnerName(info.st_uid);
  else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    fault = "Other users can write to the folder " + path;
  if (!fault.empty()) {
    close(fd);
    fd = -1;
  }
  return fault;
}

// Names in `parent_fd` that our own fallback folders carry: `mine` and
// "<mine>.<suffix>", sorted, so every command finds them in one order.
std::vector<std::string> NamesBeside(int parent_fd, const std::string& mine) {
  std::vector<std::string> names;
  const int listing = openat(parent_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // fdopendir takes over `listing` only when it succeeds; otherwise the descriptor is closed here.
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    // An entry that starts with `mine` but is not equal to it is longer than `mine`, so the index
    // is in range. With mine "x.user" this matches "x.user.Ab3dE9xQ" but not "x.users".
    if (entry_name == mine || (entry_name.starts_with(mine) && entry_name[mine.size()] == '.')) {
      names.emplace_back(entry_name);
    }
  }
  closedir(dir);
  // `mine` sorts before every "<mine>.<suffix>", as a prefix comes first; Acquire relies on this
  // when it looks at the front.
  std::sort(names.begin(), names.end());
  return names;
}

// mkdtemp's space: 62^8 names, drawn from the kernel's random source, so no
// one can plant them all ahead of us.
std::string FreshSuffix() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::string suffix(8, ' ');
  // Each of the 8 letters is drawn on its own from the 62 in kLetters.
  for (char& letter : suffix) letter = kLetters[pick(source)];
  return suffix;
}

// The number of fresh names Acquire tries before it gives up.
constexpr int kFreshNameTries = 100;

}  // namespace

std::shared_ptr<OwnedFolder> OwnedFolder::OpenOrCreate(const std::string& parent, const std::string& name) {
  return Acquire(parent, name, true);
}

std::shared_ptr<OwnedFolder> OwnedFolder::OpenExisting(const std::string& parent, const std::string& name) {
  std::shared_ptr<OwnedFolder> folder = Acquire(parent, name, false);
  // Unlike OpenOrCreate, which always returns a folder and reports failure in it, this gives
  // nullptr on any failure.
  return folder->ok() ? folder : nullptr;
}

std::vector<std::shared_ptr<OwnedFolder>> OwnedFolder::OpenAllExisting(const std::string& parent,
                                                                       const std::string& name) {
  std::vector<std::shared_ptr<OwnedFolder>> found;
  const int parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return found;
  // Fallback folders of earlier commands are found as in Acquire, but the asked-for name always
  // comes first and nothing is created.
  std::vector<std::string> names = NamesBeside(parent_fd, name + "." + UserName());
  names.insert(names.begin(), name);
  for (const std::string& candidate : names) {
    std::shared_ptr<OwnedFolder> folder(new OwnedFolder);
    // Each folder gets its own copy of the parent's descriptor, closed by its destructor, even
    // when the candidate is dropped.
    folder->parent_fd_ = dup(parent_fd);
    folder->path_ = Joined(parent, candidate);
    // A candidate that fails the checks is left out without a message.
    if (!OpenIfOurs(parent_fd, candidate, folder->path_, folder->fd_).empty()) continue;
    folder->name_ = candidate;
    found.push_back(std::move(folder));
  }
  close(parent_fd);
  return found;
}

std::shared_ptr<OwnedFolder> OwnedFolder::Acquire(const std::string& parent, const std::string& name, bool create) {
  std::shared_ptr<OwnedFolder> folder(new OwnedFolder);
  folder->path_ = Joined(parent, name);
  folder->parent_fd_ = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Every failure returns the folder with error_ set and no descriptor; this function never
  // returns nullptr.
  if (folder->parent_fd_ < 0) {
    folder->error_ = "Can't open the folder " + parent + ": " + std::strerror(errno);
    return folder;
  }
  // The asked-for name first; then ours beside it, those an earlier command
  // made included (so kept files are found again), then fresh ones.
  const std::string mine = name + "." + UserName();
  std::vector<std::string> candidates = NamesBeside(folder->parent_fd_, mine);
  // When creating, "<name>.<user>" always comes right after the asked-for name, even when it does
  // not exist yet; the sorted listing has it at the front whenever it does exist.
  if (create && (candidates.empty() || candidates.front() != mine)) candidates.insert(candidates.begin(), mine);
  candidates.insert(candidates.begin(), name);
  std::string first_fault;
  const auto take = [&](const std::string& candidate, const std::string& path, int fd) {
    folder->fd_ = fd;
    folder->name_ = candidate;
    folder->path_ = path;
    // The notice tells why the asked-for name was passed over, such as "The folder /tmp/x belongs
    // to root; using /tmp/x.user instead".
    if (candidate != name) folder->notice_ = first_fault + "; using " + path + " instead";
    folder->error_.clear();
    return folder;
  };
  for (const std::string& candidate : candidates) {
    const std::string path = Joined(parent, candidate);
    const bool made = create && mkdirat(folder->parent_fd_, candidate.c_str(), 0755) == 0;
    // mkdirat ran and failed here, so errno is its own. EEXIST leaves the decision to the checks;
    // any other error, such as EACCES or EROFS, ends the search.
    if (create && !made && errno != EEXIST) {
      if (first_fault.empty()) first_fault = "Can't create the folder " + path + ": " + std::strerror(errno);
      folder->error_ = first_fault;
      return folder;
    }
    int fd = -1;
    std::string fault = OpenIfOurs(folder->parent_fd_, candidate, path, fd);
    if (fault.empty()) return take(candidate, path, fd);
    // Only the first fault is kept, as it explains the asked-for name.
    if (first_fault.empty()) first_fault = fault;
  }
  // Without create, fresh names are never tried.
  if (!create) {
    folder->error_ = first_fault;
    return folder;
  }
  // Made here by mkdirat, which fails on any name already there: a folder
  // made this way is ours unless it was swapped at once, which the check
  // after opening it sees.
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    const std::string candidate = mine + "." + FreshSuffix();
    const std::string path = Joined(parent, candidate);
    if (mkdirat(folder->parent_fd_, candidate.c_str(), 0755) != 0) {
      // A name already there uses up one of the tries and another suffix is drawn.
      if (errno == EEXIST) continue;
      folder->error_ = first_fault + "; Can't create the folder " + path + ": " + std::strerror(errno);
      return folder;
    }
    int fd = -1;
    // A fresh folder that fails the checks uses up a try as well.
    if (OpenIfOurs(folder->parent_fd_, candidate, path, fd).empty()) return take(candidate, path, fd);
  }
  folder->error_ = first_fault + "; the fallback names " + Joined(parent, mine) + ".* were taken in " +
                   std::to_string(kFreshNameTries) + " tries";
  return folder;
}

OwnedFolder::~OwnedFolder() {
  if (fd_ >= 0) close(fd_);
  if (parent_fd_ >= 0) close(parent_fd_);
}

std::string OwnedFolder::PathOf(std::string_view file_name) const { return Joined(path_, file_name); }

TestFile OwnedFolder::Open(std::string_view file_name, const OpenMode& mode, mode_t permissions) const {
  TestFile file = OpenTestFileIn(fd_, file_name, mode, PathOf(file_name), permissions);
  // Any opening with a disposition other than OpenExisting records the name, so RemoveMadeFiles
  // deletes it later unless Keep is called.
  if (file.IsOpen() && mode.disposition != Disposition::OpenExisting) {
    std::lock_guard guard(made_lock_);
    made_.emplace(file_name);
  }
  return file;
}

int OwnedFolder::CreatePrivateFile(std::string_view file_name) const {
  const std::string name(file_name);
  // O_EXCL fails on any name already there, a symbolic link included, and the file is made
  // readable by its owner only. The caller owns the returned descriptor; -1 and errno on failure.
  const int fd = openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::lock_guard guard(made_lock_);
    made_.insert(name);
  }
  return fd;
}

int64_t OwnedFolder::FileSize(std::string_view file_name) const {
  struct stat info {};
  // -1 when the name is missing, a link, or not a regular file.
  if (fstatat(fd_, std::string(file_name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

std::optional<OwnedFolder::FileIdentity> OwnedFolder::Identity(std::string_view file_name) const {
  struct stat info {};
  if (fstatat(fd_, std::string(file_name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  // Times are in nanoseconds since the epoch, and the allocated space comes from st_blocks, which
  // counts 512-byte units.
  return FileIdentity{info.st_size, static_cast<uint64_t>(info.st_ino),
                      static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                      static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec,
                      static_cast<int64_t>(info.st_blocks) * 512};
}

std::optional<std::string> OwnedFolder::ReadSmallFile(std::string_view file_name, size_t limit) const {
  // O_NONBLOCK keeps opening a FIFO from blocking, O_NOFLLOW refuses a link, and the fstat below
  // accepts regular files only.
  const int fd = openat(fd_, std::string(file_name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit) {
    // One byte more than `limit` is read, so a file that grew past the limit after the fstat is
    // noticed (held > limit) and gives none.
    std::string bytes(limit + 1, '\0');
    size_t held = 0;
    ssize_t got = 0;
    while (held < bytes.size() && (got = read(fd, bytes.data() + held, bytes.size() - held)) > 0) held += got;
    // got >= 0 means the loop ended at the end of the file or with the room full, not on a read
    // error.
    if (got >= 0 && held <= limit) {
      bytes.resize(held);
      contents = std::move(bytes);
    }
  }
  close(fd);
  return contents;
}

bool OwnedFolder::WriteSmallFile(std::string_view file_name, std::string_view contents) const {
  const std::string name(file_name);
  // The contents go to a hidden ".<name>.new" and are renamed over the name, so the name holds
  // either the old or the new contents in full.
  const std::string temporary = "." + name + ".new";
  unlinkat(fd_, temporary.c_str(), 0);  // a leftover of a write that was cut short
  // O_EXCL after the unlink makes the open fail, rather than reuse the file, if something
  // reappears at the name in between.
  const int fd = openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
    // A zero or failed write stops the loop; the shortfall then makes `written` false.
    if (wrote <= 0) break;
    done += wrote;
  }
  // The data reaches the disk before the rename points the name at it.
  const bool written = done == contents.size() && fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int error = errno;
  close(fd);
  if (!written || renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
    // The errno of rename when the data was written, else that of the write or fsync; it is
    // restored after the unlink.
    const int cause = written ? errno : error;
    unlinkat(fd_, temporary.c_str(), 0);
    errno = cause;
    return false;
  }
  std::lock_guard guard(made_lock_);
  made_.insert(name);
  return true;
}

int64_t OwnedFolder::AvailableBytes() const {
  struct statvfs info {};
  if (fstatvfs(fd_, &info) != 0) return -1;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; -1 when fstatvfs
  // fails.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

bool OwnedFolder::Unlink(std::string_view file_name) const {
  const std::string name(file_name);
  // A missing file counts as removed, and its name leaves the made set either way.
  if (unlinkat(fd_, name.c_str(), 0) == 0 || errno == ENOENT) {
    std::lock_guard guard(made_lock_);
    made_.erase(name);
    return true;
  }
  return false;
}

std::vector<std::string> OwnedFolder::List() const {
  std::vector<std::string> names;
  const int listing = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    // In readdir's order, without "." and "..".
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
  }
  closedir(dir);
  return names;
}

bool OwnedFolder::MadeHere(std::string_view file_name) const {
  std::lock_guard guard(made_lock_);
  return made_.contains(file_name);
}

void OwnedFolder::Keep(std::string_view file_name) const {
  std::lock_guard guard(made_lock_);
  // The name moves from the made set to the kept set, so RemoveMadeFiles leaves the file.
  if (const auto made = made_.find(file_name); made != made_.end()) made_.erase(made);
  kept_.emplace(file_name);
}

bool OwnedFolder::HoldsKeptFiles() const {
  std::set<std::string, std::less<>> kept;
  {
    std::lock_guard guard(made_lock_);
    // Copied under the lock, so the lock is not held while each name is checked.
    kept = kept_;
  }
  return std::any_of(kept.begin(), kept.end(), [this](const std::string& name) { return HoldsFile(name); });
}

bool OwnedFolder::RemoveMadeFiles() {
  std::set<std::string, std::less<>> made;
  {
    std::lock_guard guard(made_lock_);
    // The swap empties the made set under the lock; the unlinks run outside it and their errors
    // are not checked, since RemoveIfEmpty reports what is left.
    made.swap(made_);
  }
  for (const std::string& name : made) unlinkat(fd_, name.c_str(), 0);
  return RemoveIfEmpty();
}

bool OwnedFolder::RemoveIfEmpty() {
  // Our lock file goes with the folder; while another file keeps the folder,
  // the lock file stays too, so the folder's lock keeps one inode.
  const std::vector<std::string> left = List();
  // When only the lock file is left, it is removed and the folder goes too; `left` still lists it,
  // which is why the next check excludes that case.
  if (left.size() == 1 && left.front() == kFolderLockName) unlinkat(fd_, std::string(kFolderLockName).c_str(), 0);
  if (!left.empty() && !(left.size() == 1 && left.front() == kFolderLockName)) {
    // ENOTEMPTY when any other file is left.
    errno = ENOTEMPTY;
    return false;
  }
  // The name may meanwhile be another folder; only our own, by inode, goes.
  struct stat ours {}, there {};
  if (fstat(fd_, &ours) != 0 || fstatat(parent_fd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Another inode at the name is left in place and counts as success.
  if (ours.st_ino != there.st_ino || ours.st_dev != there.st_dev) return true;
  // A folder already gone counts as removed.
  return unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

FolderLock OwnedFolder::TryLock() const {
  FolderLock lock;
  const std::string name(kFolderLockName);
  // The lock file is made readable by its owner only, and a link at its name is refused.
  int fd = openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // On a read-only file system nobody can write what the lock guards: the
  // folder itself then carries it, so the action meets the drive's own error.
  if (fd < 0 && errno == EROFS) fd = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    lock.error_ = "Can't lock the folder " + path_ + ": " + std::strerror(errno);
    return lock;
  }
  // LOCK_NB makes the call return at once; EWOULDBLOCK means another descriptor holds the lock.
  // The lock lasts as long as fd_ stays open.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lock.error_ = errno == EWOULDBLOCK ? "Another run is using " + path_
                                       : "Can't lock the folder " + path_ + ": " + std::strerror(errno);
    close(fd);
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Closing our own descriptor first drops the lock this one held.
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace zv
