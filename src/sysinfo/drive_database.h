// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The write-counter units that smartmontools' drive database (drivedb.h,
// updated by update-smart-drivedb) gives each drive family: the "-v
// ID,FORMAT,NAME" presets whose NAME says what attribute ID counts and in
// which unit (Host_Writes_32MiB, Total_LBAs_Written, NAND_Writes_1GiB ...).
// The file is read as data, never compiled or run: C string literals,
// comments and braces, whatever bytes a damaged copy holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr const char* kDriveDatabasePath = "/usr/share/smartmontools/drivedb.h";

enum class WriteCounter { Host, Nand };

// One write counter of one family.
struct DriveDatabaseRule {
  std::string family;
  std::string models;  // the family's model pattern (POSIX extended), matched against the whole model
  int attribute = 0;
  WriteCounter counts = WriteCounter::Host;
  uint64_t unit_bytes = 0;
  std::string unit;
};

// The rules of the entries in `text`. Entries that apply to chosen firmware
// only, the default entry (its presets hold for no family in particular)
// and the USB bridges' entries give none; unknown counter names are left out.
std::vector<DriveDatabaseRule> ParseDriveDatabase(std::string_view text);

// The rules of the installed database, read once; none when it is missing.
const std::vector<DriveDatabaseRule>& InstalledDriveDatabase();

}  // namespace zv
