// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Scan" of the File Distribution page: FILES emptied and refilled with
// one row per file in one transaction, the size classes tallied, the found
// count shown in lblNumberFound every 1000 files (with pending window
// messages processed), and the report memo's lines returned. A scan that is
// stopped, or whose folder cannot be read, stores nothing: FILES keep the
// rows of the scan before.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "filedist/file_walk.h"
#include "filedist/size_classes.h"

namespace SQLite {
class Database;
}

namespace zv::filedist {

// lblNumberFound after a stop; also why the command line's scan failed.
inline constexpr const char* kScanStopped = "Scan stopped: nothing stored.";

struct ScanOutcome {
  // false: nothing stored (a bad folder, a stop, a database error); said
  // through the host, a stop in lblNumberFound.
  bool ok = false;
  bool stopped = false;
  SizeTallies tallies;
  std::vector<std::string> unreadable_folders;  // as walked, ending in "/"
  std::vector<std::string> other_file_systems;  // mount points not entered
  uint32_t elapsed_ms = 0;
  std::vector<std::string> memo;  // Memo1's lines
};

// `list_file`, when set, receives each file's full path as walked (the
// "AddListBox" list).
ScanOutcome RunDistributionScan(SQLite::Database& db, Host& host, const WalkRequest& request,
                                const std::function<void(std::string_view path)>& list_file = {});

// FILES.TimeStamp texts of modification times: local time with
// milliseconds, as the database's other time stamps. Files of one second
// share one conversion: a scan finds many.
class TimeStampTexts {
 public:
  // Valid until the next call.
  std::string_view Of(const struct timespec& moment);

 private:
  time_t second_ = 0;
  bool converted_ = false;
  char text_[23] = {};
};

// What the file-info dialog shows of a file.
struct FileInfoTexts {
  std::string name;
  std::string size;        // "1234 bytes"
  std::string modified;    // the short date
  std::string short_name;  // no 8.3 names here: always empty
};
// Looks `path` up again (a link as itself); nullopt when it no longer exists.
std::optional<FileInfoTexts> LookUpFile(const std::string& path);

}  // namespace zv::filedist
