#include "platform/data_home.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace zv {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string Describe(int error) { return std::strerror(error); }

bool WritableByOthers(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why a folder or file we are about to trust is not ours: "" when it is.
// `root_may_own`: a data home may be root's, as a program folder is.
std::string NotOurs(const std::string& what, const std::string& path, const struct stat& info, bool root_may_own) {
  const uid_t me = geteuid();
  if (info.st_uid != me && !(root_may_own && info.st_uid == 0)) {
    return what + " " + path + " belongs to " + UserName(info.st_uid) + "; it is not used";
  }
  if (WritableByOthers(info)) {
    return what + " " + path + " (owner " + UserName(info.st_uid) + ") can be written by other users; it is not used";
  }
  return {};
}

std::string LinkRefusal(const std::string& what, const std::string& path, uid_t owner) {
  return what + " " + path + " is a symbolic link made by " + UserName(owner) + "; it is not followed";
}

// Makes `folder` and its missing parents, each 0700; folders that exist
// are left as they are.
int MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

// The folder a descriptor names, links resolved.
std::string FolderPath(int fd, const std::string& fallback) {
  char buffer[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(proc.c_str(), buffer, sizeof buffer - 1);
  if (length > 0 && buffer[0] == '/') return std::string(buffer, static_cast<size_t>(length));
  char* resolved = realpath(fallback.c_str(), nullptr);
  if (resolved == nullptr) return fallback;
  std::string path = resolved;
  free(resolved);
  return path;
}

}  // namespace

std::string ThisExecutable() {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

std::string UserHomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

namespace {

std::optional<std::string> PasswdName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name) {
    return found->pw_name;
  }
  return std::nullopt;
}

}  // namespace

std::string UserName(uid_t uid) { return PasswdName(uid).value_or("user " + std::to_string(uid)); }

std::string CurrentUserName() {
  if (auto name = PasswdName(geteuid())) return *name;
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

bool RunningAsRoot() { return geteuid() == 0; }

bool FolderFitsAsDataHome(const std::string& folder) {
  const Fd fd(open(folder.c_str(), kFolderFlags));
  struct stat info {};
  return fd.get() >= 0 && fstat(fd.get(), &info) == 0 && NotOurs("", folder, info, true).empty();
}

DataFolderHandle DataFolderHandle::Open(const std::string& data_home, const std::string& database_file_name) {
  DataFolderHandle folder;
  folder.database_file_name_ = database_file_name;
  const std::string data_path = data_home + "/" + kDataFolderName;
  const auto fail = [&folder](DataFolderFault fault, std::string message) {
    folder.fault_ = fault;
    folder.error_ = std::move(message);
    return std::move(folder);
  };
  const auto cannot_create = [&](int error) {
    return fail(DataFolderFault::CannotCreate, "Cannot create folder " + data_path + ": " + Describe(error));
  };

  struct stat info {};
  if (lstat(data_home.c_str(), &info) != 0) {
    if (errno != ENOENT) return cannot_create(errno);
    if (const int error = MakeFolders(data_home); error != 0) return cannot_create(error);
  }
  // The data home itself may be a link its user made (a home folder moved
  // to another disk); one planted by someone else is not followed.
  // (A link opened with O_NOFOLLOW|O_DIRECTORY fails with ELOOP or ENOTDIR.)
  Fd home(open(data_home.c_str(), kFolderFlags));
  const int open_error = errno;
  if (home.get() < 0 && lstat(data_home.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (info.st_uid != geteuid() && info.st_uid != 0) {
      return fail(DataFolderFault::NotOurs, LinkRefusal("the data home", data_home, info.st_uid));
    }
    home.reset(open(data_home.c_str(), kFolderFlags & ~O_NOFOLLOW));
    if (home.get() < 0) return cannot_create(errno);
  }
  if (home.get() < 0) return cannot_create(open_error);
  if (fstat(home.get(), &info) != 0) return cannot_create(errno);
  if (std::string refusal = NotOurs("the data home", data_home, info, true); !refusal.empty()) {
    return fail(DataFolderFault::NotOurs, std::move(refusal));
  }

  Fd data(openat(home.get(), kDataFolderName, kFolderFlags));
  if (data.get() < 0 && errno == ENOENT) {
    if (mkdirat(home.get(), kDataFolderName, 0700) != 0 && errno != EEXIST) return cannot_create(errno);
    data.reset(openat(home.get(), kDataFolderName, kFolderFlags));
  }
  if (data.get() < 0) {
    const int error = errno;
    if (fstatat(home.get(), kDataFolderName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      return fail(DataFolderFault::NotOurs, LinkRefusal("the data folder", data_path, info.st_uid));
    }
    return cannot_create(error);
  }
  if (fstat(data.get(), &info) != 0) return cannot_create(errno);
  if (std::string refusal = NotOurs("the data folder", data_path, info, false); !refusal.empty()) {
    return fail(DataFolderFault::NotOurs, std::move(refusal));
  }
  folder.path_ = FolderPath(data.get(), data_path);
  folder.fd_ = data.release();

  if (std::string trouble = folder.Trouble(); !trouble.empty()) {
    folder.Close();
    return fail(DataFolderFault::Unusable, std::move(trouble));
  }

  // Made here, 0600 and exclusively, so the engine only ever opens a file
  // that this check has seen.
  const char* file = database_file_name.c_str();
  const std::string file_path = data_path + "/" + database_file_name;
  const Fd made(openat(folder.fd_, file, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (made.get() < 0 && errno != EEXIST) {
    const int error = errno;
    folder.Close();
    return fail(DataFolderFault::CannotCreate, "Cannot create the database file " + file_path + ": " + Describe(error));
  }
  if (fstatat(folder.fd_, file, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    std::string refusal;
    if (S_ISLNK(info.st_mode)) refusal = LinkRefusal("the database file", file_path, info.st_uid);
    else if (S_ISREG(info.st_mode)) refusal = NotOurs("the database file", file_path, info, false);
    if (!refusal.empty()) {
      folder.Close();
      return fail(DataFolderFault::NotOurs, std::move(refusal));
    }
    // Anything else in its place is the engine's to report.
    if (S_ISREG(info.st_mode)) {
      folder.database_device_ = info.st_dev;
      folder.database_inode_ = info.st_ino;
    }
  }
  return folder;
}

DataFolderHandle::DataFolderHandle(DataFolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fault_(other.fault_),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)),
      database_file_name_(std::move(other.database_file_name_)),
      database_device_(other.database_device_),
      database_inode_(other.database_inode_) {}

DataFolderHandle& DataFolderHandle::operator=(DataFolderHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    fault_ = other.fault_;
    error_ = std::move(other.error_);
    path_ = std::move(other.path_);
    database_file_name_ = std::move(other.database_file_name_);
    database_device_ = other.database_device_;
    database_inode_ = other.database_inode_;
  }
  return *this;
}

DataFolderHandle::~DataFolderHandle() { Close(); }

void DataFolderHandle::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string DataFolderHandle::Trouble(bool reported_full) const {
  const std::string full = "the data folder " + path_ + " is full";
  const std::string unwritable = "the data folder " + path_ + " is not writable";
  if (fd_ < 0) return {};
  // A FIFO, device or socket at the database's name fails as an I/O error.
  struct stat database {};
  if (fstatat(fd_, database_file_name_.c_str(), &database, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISFIFO(database.st_mode) || S_ISCHR(database.st_mode) || S_ISBLK(database.st_mode) || S_ISSOCK(database.st_mode)))
    return "the database " + path_ + "/" + database_file_name_ + " is not a regular file";
  if (reported_full) return full;
  struct statvfs space {};
  if (fstatvfs(fd_, &space) == 0) {
    if ((space.f_flag & ST_RDONLY) != 0) return unwritable;
    const int64_t free_bytes = static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
    // File systems without a size (ramfs) report no blocks at all.
    const bool no_bytes = space.f_blocks > 0 && free_bytes < kDataFolderFullBytes;
    // File systems without an inode count report 0 files in all.
    const bool no_inodes = space.f_files > 0 && space.f_favail == 0;
    if (no_bytes || no_inodes) return full;
  }
  if (faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) != 0) return unwritable;
  if (faccessat(fd_, database_file_name_.c_str(), R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
      errno != ENOENT) {
    return unwritable;
  }
  // The engine makes its -wal and -shm files beside the database: the
  // folder must take a new file.
  const int probe = openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe >= 0) {
    close(probe);
    return {};
  }
  switch (errno) {
    case ENOSPC:
    case EDQUOT:
      return full;
    case EROFS:
    case EACCES:
    case EPERM:
      return unwritable;
    default:
      return {};  // O_TMPFILE unsupported: nothing learnt
  }
}

std::string DataFolderHandle::StillInPlace() const {
  struct stat held {};
  struct stat named {};
  const std::string replaced = "the data folder " + path_ + " was replaced while it was opened; it is not used";
  if (fd_ < 0 || fstat(fd_, &held) != 0) return replaced;
  if (lstat(path_.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) return replaced;
  if (database_inode_ != 0 && (lstat(DatabasePath().c_str(), &named) != 0 || named.st_dev != database_device_ ||
                               named.st_ino != database_inode_)) {
    return replaced;
  }
  return {};
}

}  // namespace zv
