// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_facts.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/file_io.h"

namespace zv {

// A DirectIoAlignment result of 0 (no block device below, as on tmpfs) becomes 4096; any reported
// value, such as 512, is used as it stands.
int64_t UnbufferedTransferUnit(const std::string& path) {
  const uint32_t alignment = DirectIoAlignment(path);
  return alignment > 0 ? alignment : 4096;
}

int64_t FileOrDeviceSize(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on something like a FIFO; the descriptor is only
  // inspected with fstat and ioctl, never read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  int64_t size = -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      size = st.st_size;
    } else if (S_ISBLK(st.st_mode)) {
      uint64_t bytes = 0;
      if (::ioctl(fd, BLKGETSIZE64, &bytes) == 0) size = static_cast<int64_t>(bytes);
    }
  }
  ::close(fd);
  return size;
}

bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // Both stats follow links, so the file systems compared are those of the targets.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

PathStatus StatusOf(const std::string& path, bool follow_links) {
  struct stat st {};
  PathStatus status;
  // On failure only error is set; mode, size and modified keep their zero defaults.
  if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    status.error = errno;
    return status;
  }
  status.mode = st.st_mode;
  status.size = st.st_size;
  status.modified = st.st_mtim;
  return status;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep a folder that cannot be read, or fails partway, from throwing:
  // the loop stops and the names gathered so far are returned.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.front() != '.') names.push_back(std::move(name));
  }
  // directory_iterator's order is unspecified, so sorting gives the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : resolved.string();
}

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  return ec ? std::string() : folder.string();
}

std::string LinkTarget(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return ec ? std::string() : target.string();
}

bool TruncateFile(const std::string& path, int64_t size) {
  // O_NOFOLLOW makes a link at the path fail the open rather than truncate what it points to.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool done = ::ftruncate(fd, size) == 0;
  ::close(fd);
  return done;
}

}  // namespace zv
