// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRIM on the free space of the drive under test: files whose space is
// allocated but never written fill the free space and are deleted again, so
// the file system frees those blocks; then a batch trim (FITRIM) of the
// mount point passes the free space on to the drive, which most systems
// mounted without online discard would otherwise do only hours later.

#include <cstdint>
#include <string>

#include "core/host.h"
#include "core/run_settings.h"
#include "platform/free_space_trim.h"

namespace zv {

inline constexpr int64_t kTrimFileBytes = 1024LL * 1024 * 1024;

// "<TestRoot>/_KVT_BENCH/KVT_" + n + ".TRM".
std::string TrimFilePath(const RunSettings& settings, int32_t number);

// One CreateTrimFile: the file's path, and errno when it was not created.
struct TrimFileResult {
  bool created = false;
  int error = 0;
  std::string path;
};
// Creates TRIM file number TrimFileCounter of `size_gib` GiB (space
// allocated, nothing written) and advances the counter whatever happened.
// A file of that number already there is replaced, or with Keep left alone
// (error EEXIST). The benchmark folder must exist.
TrimFileResult CreateTrimFile(RunSettings& settings, int64_t size_gib,
                              ExistingFile existing = ExistingFile::Replace);

// "Trigger "TRIM" (on free space)": asks, refuses file systems in memory,
// fills the space a user may fill down to at most 1 GiB, deletes exactly the
// files it made (also when stopped) and trims the free space.
// True when files were made and deleted, it was not stopped, and FITRIM
// was issued and succeeded.
bool TriggerTrim(RunSettings& settings, Host& host);
// "Create "TRIM" file 32GB": up to 128 files of 1 GiB that stay on the disk.
// True when it ended without a failure.
bool CreateTrimFiles(RunSettings& settings, Host& host);

}  // namespace zv
