// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/compression_property.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace zv {

bool CompressionPropertySet(const std::string& path) {
  std::array<char, 32> value{};
  // A value longer than 32 bytes makes getxattr fail, and the answer then comes from the inode
  // flags below.
  const ssize_t length = getxattr(path.c_str(), "btrfs.compression", value.data(), value.size());
  if (length > 0) {
    // The value is not NUL-terminated, so the view takes exactly `length` bytes: "zstd" gives 4
    // and counts as set.
    const std::string_view algorithm(value.data(), static_cast<size_t>(length));
    return algorithm != "none" && algorithm != "no";
  }
  // O_NONBLOCK: a FIFO in the way must not hang the read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool read = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  close(fd);
  // FS_NOCOMP_FL overrides FS_COMPR_FL, so a file with both flags counts as not compressed.
  return read && (flags & FS_COMPR_FL) != 0 && (flags & FS_NOCOMP_FL) == 0;
}

}  // namespace zv
