#include "platform/owned_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zv {

std::string EnsureOwnedFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return "Can't create the folder " + folder + ": " + std::strerror(errno);
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return "Can't examine the folder " + folder + ": " + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "The folder " + folder + " is a symbolic link; it is not used";
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (info.st_uid != geteuid()) return "The folder " + folder + " belongs to another user; it is not used";
  return {};
}

FolderLock FolderLock::TryAcquire(const std::string& folder) {
  FolderLock lock;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    lock.error_ = "Can't open the folder " + folder + ": " + std::strerror(errno);
    return lock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lock.error_ = errno == EWOULDBLOCK ? "Another run is using " + folder
                                       : "Can't lock the folder " + folder + ": " + std::strerror(errno);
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
