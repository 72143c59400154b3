// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/free_space_trim.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace zv {

int CreateAllocatedFile(const OwnedFolder& folder, std::string_view name, int64_t size, ExistingFile existing) {
  // Replace maps to CreateAlways, which removes what is there and then creates exclusively;
  // otherwise CreateNew fails with EEXIST when the name exists.
  const Disposition disposition =
      existing == ExistingFile::Replace ? Disposition::CreateAlways : Disposition::CreateNew;
  TestFile file = folder.Open(name, {Access::Write, Share::None, disposition, kAttributeNormal});
  if (!file.IsOpen()) return file.OpenError();
  // 0 or an errno: with no fallocate support the file stays at length zero and EOPNOTSUPP is
  // returned.
  return file.Preallocate(size);
}

// syncfs flushes the whole file system holding the folder, not just one file.
int SyncFileSystem(const OwnedFolder& folder) { return ::syncfs(folder.fd()) == 0 ? 0 : errno; }

std::string MemoryFileSystemAt(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return {};
  // Only RAM-backed file systems are named; every other type, and a failed statfs, gives "".
  if (info.f_type == TMPFS_MAGIC) return "tmpfs";
  if (info.f_type == RAMFS_MAGIC) return "ramfs";
  return {};
}

// FITRIM needs CAP_SYS_ADMIN; this only checks for an effective uid of 0.
bool MayTrimFreeSpace() { return ::geteuid() == 0; }

FreeSpaceTrim TrimFreeSpace(const std::string& mount_point) {
  FreeSpaceTrim result;
  const int fd = ::open(mount_point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  fstrim_range range{};
  range.start = 0;
  // Start 0 and the largest length cover the whole file system, and minlen 0 leaves the minimum
  // extent to the kernel; on success the kernel rewrites len with the bytes trimmed.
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
