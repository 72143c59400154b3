// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Space that is allocated without being written, and the batch trim of a
// file system's free space: what it takes to hand a drive's free blocks back
// to it when the file system is mounted without online discard.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/owned_folder.h"

namespace zv {

// What CreateAllocatedFile does with a file of that name already there:
// replace it, or leave it alone and return EEXIST.
enum class ExistingFile { Replace, Keep };

// Creates the regular file `name` in `folder`, never following a link, and
// gives it `size` bytes of allocated, unwritten space with fallocate(2) mode
// 0. Returns 0 or the errno of the step that failed; EOPNOTSUPP means the
// file system can't allocate without writing. The file is left behind on
// failure (possibly empty) for the caller to delete; nothing is ever written
// into it, and there is no fallback that would write or leave it sparse.
int CreateAllocatedFile(const OwnedFolder& folder, std::string_view name, int64_t size,
                        ExistingFile existing = ExistingFile::Replace);

// syncfs(2) of the file system that holds `folder`: commits the journal, so
// that blocks freed by deleting files are free for FITRIM too (ext4 skips
// freed blocks whose release is not yet committed). 0 or the errno.
int SyncFileSystem(const OwnedFolder& folder);

// "tmpfs" or "ramfs" when `path` lies on a file system kept in memory, which
// has no blocks to trim; "" otherwise (and when statfs fails).
std::string MemoryFileSystemAt(const std::string& path);

// Whether this process may issue FITRIM (it needs CAP_SYS_ADMIN: root).
bool MayTrimFreeSpace();

struct FreeSpaceTrim {
  bool done = false;
  int error = 0;                // errno of FITRIM when !done
  uint64_t trimmed_bytes = 0;   // what the kernel reports it trimmed
};
// FITRIM over the whole of the file system mounted at `mount_point`.
FreeSpaceTrim TrimFreeSpace(const std::string& mount_point);

}  // namespace zv
