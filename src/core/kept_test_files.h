// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test files kept between commands. Making a 1 GiB test file is a 1 GiB
// write to the drive, so a user who asks for it (KeepTestFiles) keeps the
// benchmark folder's read and write test files when a session ends, each
// with a small stamp beside it. The next session reuses a kept file only
// when the file is still the one the stamp describes and would be made the
// same way now; otherwise it removes it, so it is made again, and says why.
//
// A stamp is consumed when a session looks at it: it exists only while no
// session uses the file, so a session that dies after writing to a file
// leaves no stamp that would vouch for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"
#include "platform/owned_folder.h"

namespace zv {

// What a stamp records of a kept file.
struct TestFileStamp {
  int64_t size = 0;
  uint64_t inode = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  int64_t allocated_bytes = 0;  // what the file system holds of it (st_blocks)
  int32_t compression = 0;      // the CompressionLevel the file was made with
  std::string digest;       // SHA-256 of its first and last 4 MiB, hex
  bool operator==(const TestFileStamp&) const = default;
};

// The stamp's file name beside the test file `file_name`.
std::string StampName(std::string_view file_name);
// A stamp as stored: one "key=value" line per field.
std::string StampText(const TestFileStamp& stamp);
// A stored stamp; nullopt for anything that is not one in full (a stamp is
// read from the drive, so any bytes may be there).
std::optional<TestFileStamp> ParseStamp(std::string_view text);
// The stamp of `file_name` in `folder` as the file is now, for a file made
// with `compression`; nullopt when it is not a regular file or can't be read.
std::optional<TestFileStamp> MeasureStamp(const OwnedFolder& folder, std::string_view file_name, int32_t compression);
// Why a file stamped `kept` and found as `now` can't serve as a test file
// under `settings`; "" when it can.
std::string ReuseRefusal(const TestFileStamp& kept, const TestFileStamp& now, const RunSettings& settings);

// The first look of a session at the opened, locked benchmark folder: marks
// each kept test file that can be reused as current (not stale), removes a
// kept one that can't, and consumes the stamps. Returns what to tell the
// user, one line per file it looked at. Does nothing unless KeepTestFiles.
std::vector<std::string> AdoptKeptTestFiles(RunSettings& settings);
// The end of a session with KeepTestFiles: stamps each current test file of
// the benchmark folder and takes it and its stamp off the list of files the
// session removes. "" or why a stamp could not be written.
std::string KeepTestFiles(const RunSettings& settings);
// Removes the test files and stamps this program leaves in the opened
// benchmark folder; the paths removed.
std::vector<std::string> RemoveKeptTestFiles(const RunSettings& settings);

}  // namespace zv
