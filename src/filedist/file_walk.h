// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk of the file distribution scan, in the Linux form of the search
// it was specified with: a folder's files (symbolic links, devices and
// pipes included, never followed) in directory order, then, when asked, its
// subfolders one by one. The walk stays on the file system it starts on and
// names the mount points it did not enter, does not enter hidden (dot)
// folders, and skips and names a folder it cannot read. The mask applies to
// file names only.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/directory_walk.h"

namespace zv::filedist {

// Attribute bits as FILES.Attr stores them.
inline constexpr int64_t kAttrReadOnly = 0x01;
inline constexpr int64_t kAttrHidden = 0x02;
inline constexpr int64_t kAttrArchive = 0x20;

struct FoundFile {
  std::string_view folder;       // as walked, ending in "/"
  std::string_view folder_utf8;  // the same as valid UTF-8
  std::string_view name;         // as stored on disk
  const struct stat& status;     // of the entry itself (lstat)
};

struct WalkRequest {
  std::string folder;
  std::string mask = "*.*";
  bool subfolders = false;
};

// "" when `folder` can be walked, else why not ("Folder not found: ...",
// "Not a folder: ...").
std::string CheckWalkFolder(const std::string& folder);

// True when `name` matches `mask`: "*.*" matches every name; other masks
// match as fnmatch does, ignoring case.
bool MaskMatches(const std::string& mask, const char* name);

// Read-only when nobody may write the file, hidden for a leading dot,
// archive otherwise.
int64_t AttributeBits(std::string_view name, mode_t mode);

// The file name's extension with its dot ("" without one).
std::string_view Extension(std::string_view name);

// `raw` with each byte that is not part of valid UTF-8 replaced by U+FFFD;
// returns `raw` unchanged (no copy into `scratch`) when it is valid.
std::string_view ValidUtf8(std::string_view raw, std::string& scratch);

// `raw` as text output shows it: valid UTF-8 (as above) with control
// characters escaped, so a name cannot drive the terminal or fake a line.
std::string Printable(std::string_view raw);

// Calls `visit` for each file the request covers, until `stop_requested`
// (asked every kWalkStopCheckEntries entries) says so.
DirectoryWalkOutcome WalkFiles(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit,
                               const std::function<bool()>& stop_requested);

}  // namespace zv::filedist
