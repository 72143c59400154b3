// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A walk of a folder tree by descriptors. Every folder below the start is
// opened relative to its parent's descriptor, one name at a time, without
// following a link, so the tree may be nested deeper than any path the
// kernel accepts, and a folder swapped for a link while the walk runs is
// never entered. The walk stays on the file system it starts on: a folder
// of another one is named and not entered (nor mounted, for an automount
// point). A folder's listing is read to its end before its subfolders are
// entered, in listing order.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// How often (in entries listed) a walk asks whether to stop.
inline constexpr int64_t kWalkStopCheckEntries = 1000;

struct WalkedEntry {
  std::string_view folder;    // the path from the start, ending in "/"
  const char* name;           // as stored on disk
  const struct stat& status;  // of the entry itself, never of a link's target
};

class DirectoryVisitor {
 public:
  virtual ~DirectoryVisitor() = default;
  // A folder's listing begins; `folder` ends in "/" and stays the same for
  // every entry of the listing.
  virtual void EnterFolder(std::string_view folder) = 0;
  // An entry that is not a folder: true to have it looked up and given to
  // File. Deciding by name first spares the look-up of unwanted names.
  virtual bool WantsFile(const char* name) = 0;
  virtual void File(const WalkedEntry& entry) = 0;
  // A subfolder, in a walk that enters subfolders: true to enter it.
  virtual bool WantsFolder(const char* name) = 0;
  // Asked every kWalkStopCheckEntries entries; true ends the walk there.
  virtual bool StopRequested() = 0;
};

struct DirectoryWalkOutcome {
  int start_error = 0;  // errno when the start folder could not be read, else 0
  bool stopped = false;
  // Folders that could not be read (or were replaced while the walk held
  // their place), as walked, ending in "/".
  std::vector<std::string> unreadable;
  // Folders of other file systems that were not entered, as walked.
  std::vector<std::string> other_file_systems;
};

// Walks `start` (a link there is followed: the user named it), and its
// subfolders when `subfolders` is set.
DirectoryWalkOutcome WalkDirectoryTree(const std::string& start, bool subfolders, DirectoryVisitor& visitor);

}  // namespace zv
