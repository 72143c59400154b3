// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Facts about files and devices that unbuffered transfers depend on: the
// direct-I/O alignment of a file, the size of a block device, whether two
// paths share a filesystem, and trimming a file rounded up for O_DIRECT back
// to its true length.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zv {

// The length and offset multiple O_DIRECT transfers on `path` need: its
// direct-I/O alignment, or 4096, which every common device accepts, when
// neither the file system nor the device says.
int64_t UnbufferedTransferUnit(const std::string& path);
// `value` rounded up to a multiple of `alignment` (> 0).
constexpr int64_t RoundUp(int64_t value, int64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}
// The size in bytes of a regular file or a block device; -1 when it cannot
// be opened or is neither.
int64_t FileOrDeviceSize(const std::string& path);
// Whether both existing paths lie on one filesystem (the same st_dev).
bool SameFileSystem(const std::string& a, const std::string& b);
// What the file system says of a path: of a link itself, or with
// `follow_links` of what it points to. `error` is errno when it failed.
struct PathStatus {
  int error = 0;
  mode_t mode = 0;
  int64_t size = 0;
  timespec modified{};

  bool ok() const { return error == 0; }
  bool directory() const { return ok() && S_ISDIR(mode); }
};
PathStatus StatusOf(const std::string& path, bool follow_links);
// The names in a folder, sorted, leaving out those that start with "."
// (recorded trees keep empty folders with a ".keep"); empty when it cannot
// be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);
// What a symbolic link says, as written in it; "" when `path` is no link.
std::string LinkTarget(const std::string& path);
// The absolute form of `path` with links and ".." resolved as far as it
// exists, the rest kept as written; `path` itself when that fails.
std::string ResolvedPath(const std::string& path);
// The folder this process runs in; "" when it was removed.
std::string CurrentFolder();
// Sets the length of a regular file, without following a symbolic link.
bool TruncateFile(const std::string& path, int64_t size);

}  // namespace zv
