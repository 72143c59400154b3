// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <deque>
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
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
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

// A folder we pass through on the way to the data home: root's or ours, and
// writable by no one else unless sticky (as /tmp is: there no user can
// rename or remove what another made).
std::string UnsafeOnTheWay(const std::string& path, const struct stat& info) {
  if (info.st_uid != geteuid() && info.st_uid != 0) return "the folder " + path + " belongs to " + UserName(info.st_uid);
  if (WritableByOthers(info) && (info.st_mode & S_ISVTX) == 0) {
    return "the folder " + path + " (owner " + UserName(info.st_uid) + ") can be written by other users";
  }
  return {};
}

std::deque<std::string> PathNames(const std::string& path) {
  std::deque<std::string> names;
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (std::string name = path.substr(start, slash - start); !name.empty() && name != ".") names.push_back(name);
    start = slash + 1;
  }
  return names;
}

struct Walked {
  Fd fd;
  DataFolderFault fault = DataFolderFault::None;
  std::string error;  // with fault NotOurs: the refusal; with CannotCreate: the errno text
};

// Opens the data home from "/" one name at a time (O_NOFOLLOW each), so
// no folder on the way can be swapped under us: each is checked, by its
// descriptor, before the next name is looked up in it. A link is followed
// by hand, and only when root or this user made it (it lies in a folder
// that passed the check); missing folders are made 0700.
Walked WalkToDataHome(const std::string& data_home) {
  Walked walked;
  const auto refuse = [&walked](std::string message) {
    walked.fault = DataFolderFault::NotOurs;
    walked.error = std::move(message);
    walked.fd.reset(-1);
    return std::move(walked);
  };
  const auto cannot = [&walked](int error) {
    walked.fault = DataFolderFault::CannotCreate;
    walked.error = Describe(error);
    walked.fd.reset(-1);
    return std::move(walked);
  };
  std::string absolute = data_home;
  if (absolute.empty() || absolute[0] != '/') {
    std::vector<char> here(PATH_MAX);
    if (getcwd(here.data(), here.size()) == nullptr) return cannot(errno);
    absolute = std::string(here.data()) + "/" + absolute;
  }
  struct Step {
    int fd;
    std::string path;
  };
  std::vector<Step> way;  // "/" first; each descriptor closed when popped
  const auto close_way = [&way](size_t keep) {
    while (way.size() > keep) {
      close(way.back().fd);
      way.pop_back();
    }
  };
  struct CloseAll {
    const decltype(close_way)& close;
    ~CloseAll() { close(0); }
  } close_all{close_way};

  struct stat info {};
  const int root = open("/", kFolderFlags);
  if (root < 0 || fstat(root, &info) != 0) return cannot(errno);
  way.push_back({root, ""});
  if (std::string unsafe = UnsafeOnTheWay("/", info); !unsafe.empty()) return refuse(unsafe);

  std::deque<std::string> names = PathNames(absolute);
  int links = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == "..") {
      close_way(std::max<size_t>(way.size() - 1, 1));
      continue;
    }
    const Step& here = way.back();
    const std::string path = here.path + "/" + name;
    int fd = openat(here.fd, name.c_str(), kFolderFlags);
    if (fd < 0 && errno == ENOENT) {
      if (mkdirat(here.fd, name.c_str(), 0700) != 0 && errno != EEXIST) return cannot(errno);
      fd = openat(here.fd, name.c_str(), kFolderFlags);
    }
    if (fd < 0) {
      const int error = errno;
      if (fstatat(here.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) return cannot(error);
      const bool last = names.empty();
      if (info.st_uid != geteuid() && info.st_uid != 0) {
        return refuse(last ? LinkRefusal("the data home", data_home, info.st_uid)
                           : LinkRefusal("the folder", path, info.st_uid));
      }
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t length = readlinkat(here.fd, name.c_str(), target.data(), target.size() - 1);
      if (length <= 0) return cannot(length < 0 ? errno : ENOENT);
      if (++links > 40) return cannot(ELOOP);
      const std::string points_to(target.data(), static_cast<size_t>(length));
      if (points_to[0] == '/') close_way(1);
      const std::deque<std::string> more = PathNames(points_to);
      names.insert(names.begin(), more.begin(), more.end());
      continue;
    }
    way.push_back({fd, path});
    if (fstat(fd, &info) != 0) return cannot(errno);
    // The data home itself is judged below, as any data home is.
    if (names.empty()) break;
    if (std::string unsafe = UnsafeOnTheWay(path, info); !unsafe.empty()) return refuse(unsafe);
  }
  if (fstat(way.back().fd, &info) != 0) return cannot(errno);
  if (std::string refusal = NotOurs("the data home", data_home, info, true); !refusal.empty()) return refuse(refusal);
  walked.fd.reset(dup(way.back().fd));
  if (walked.fd.get() < 0) return cannot(errno);
  return walked;
}

// Under sudo the invoking user's variables may still name their own folders
// (sudo -E, or HOME kept): root's data must not land there, where that
// user's program would then fail on root's files.
std::string SudoUserNote(const std::string& refusal, const std::string& named_by) {
  const char* sudo_uid = std::getenv("SUDO_UID");
  if (geteuid() != 0 || sudo_uid == nullptr || *sudo_uid == '\0') return {};
  const std::string owner = UserName(static_cast<uid_t>(std::strtoul(sudo_uid, nullptr, 10)));
  if (refusal.find("belongs to " + owner) == std::string::npos &&
      refusal.find("made by " + owner) == std::string::npos) {
    return {};
  }
  return "; under sudo, " + named_by + " still names " + owner +
         "'s own folder: give root a data home of its own (--data-dir or ZAVODAZ_HOME)";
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

DataFolderHandle DataFolderHandle::Open(const std::string& data_home, const std::string& database_file_name,
                                        const std::string& named_by) {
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

  Walked walked = WalkToDataHome(data_home);
  if (walked.fault == DataFolderFault::CannotCreate) {
    return fail(DataFolderFault::CannotCreate, "Cannot create folder " + data_path + ": " + walked.error);
  }
  if (walked.fault != DataFolderFault::None) {
    const std::string origin = named_by.empty() ? "" : " (the data home comes from " + named_by + ")";
    return fail(walked.fault, walked.error + origin + SudoUserNote(walked.error, named_by));
  }
  const Fd home(walked.fd.release());
  struct stat info {};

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
  }
  struct stat held {};
  if (stat(folder.HeldFolderPath().c_str(), &info) != 0 || fstat(folder.fd_, &held) != 0 ||
      info.st_dev != held.st_dev || info.st_ino != held.st_ino) {
    folder.Close();
    return fail(DataFolderFault::Unusable,
                "the data folder " + data_path + " can't be reached through /proc/self/fd: is /proc mounted?");
  }
  return folder;
}

DataFolderHandle::DataFolderHandle(DataFolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fault_(other.fault_),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)),
      database_file_name_(std::move(other.database_file_name_)) {}

DataFolderHandle& DataFolderHandle::operator=(DataFolderHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    fault_ = other.fault_;
    error_ = std::move(other.error_);
    path_ = std::move(other.path_);
    database_file_name_ = std::move(other.database_file_name_);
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

std::string DataFolderHandle::HeldFolderPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::string DataFolderHandle::HeldDatabasePath() const { return HeldFolderPath() + "/" + database_file_name_; }

}  // namespace zv
