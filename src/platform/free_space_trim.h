#pragma once
// Space that is allocated without being written, and the batch trim of a
// file system's free space: what it takes to hand a drive's free blocks back
// to it when the file system is mounted without online discard.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/owned_folder.h"

namespace zv {

// Creates (or replaces) the regular file `name` in `folder`, never following a link, and
// gives it `size` bytes of allocated, unwritten space with fallocate(2) mode
// 0. Returns 0 or the errno of the step that failed; EOPNOTSUPP means the
// file system can't allocate without writing. The file is left behind on
// failure (possibly empty) for the caller to delete; nothing is ever written
// into it, and there is no fallback that would write or leave it sparse.
int CreateAllocatedFile(const OwnedFolder& folder, std::string_view name, int64_t size);

struct FreeSpaceTrim {
  bool done = false;
  int error = 0;                // errno of FITRIM when !done
  uint64_t trimmed_bytes = 0;   // what the kernel reports it trimmed
};
// FITRIM over the whole of the file system mounted at `mount_point`.
FreeSpaceTrim TrimFreeSpace(const std::string& mount_point);

}  // namespace zv
