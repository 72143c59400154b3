#include "platform/free_space_trim.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace zv {

int CreateAllocatedFile(const std::string& path, int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  if (::fallocate(fd, 0, 0, size) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

FreeSpaceTrim TrimFreeSpace(const std::string& mount_point) {
  FreeSpaceTrim result;
  const int fd = ::open(mount_point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  fstrim_range range{};
  range.start = 0;
  range.len = std::numeric_limits<uint64_t>::max();
  range.minlen = 0;
  if (::ioctl(fd, FITRIM, &range) == 0) {
    result.done = true;
    result.trimmed_bytes = range.len;
  } else {
    result.error = errno;
  }
  ::close(fd);
  return result;
}

}  // namespace zv
