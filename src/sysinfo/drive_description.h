// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The description of the drive under test, read from the inventory tables:
// model, capacity, firmware, storage driver, filesystem, cluster size,
// compression and partition alignment. Also the drive-space query and the
// volumes the drive selector offers.

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"
#include "store/inventory_statements.h"

namespace zv {

// Label colours in BGR order: RGB(192, 192, 192) and RGB(255, 128, 64).
inline constexpr uint32_t kColorSilver = 0xC0C0C0;
inline constexpr uint32_t kColorOrange = 0x4080FF;

// A partition is aligned when it starts on a multiple of 512 KiB.
inline constexpr int64_t kAlignmentUnit = 524288;

struct DriveDescription {
  std::string drive_fw;       // Label11 and the heading: "Samsung SSD 860 500GB/RVT04B6Q"
  std::string alignment;      // Label27: "Alignment 1024KB OK"
  uint32_t alignment_color = kColorSilver;
  std::string filesystem;     // Label28: "ext4 - Cluster size 4096B"
  uint32_t filesystem_color = kColorSilver;
  std::string driver;         // Label37
  std::string orom;           // LabelOROM
};

// "Alignment " + the offset in KiB (general 15-digit form, no exponent) +
// "KB OK" / "KB NOT OK".
std::string AlignmentText(int64_t starting_offset);
bool IsAligned(int64_t starting_offset);

// The texts for one row of the join; no row reads as empty, 0 and false.
DriveDescription DescribeDrive(const std::optional<store::DriveDescriptionRow>& row);

// Describes the drive mounted at `drive` (the TestDrive mount point): sets
// the RunSettings drive fields and the labels Label11, AdvSmoothLabel1,
// Label27, Label28, Label37, LabelOROM, Label43, Label44 and SpinEdit3.
// Returns the texts it showed, for front ends that print them. A database
// error is shown with host.ShowError, and the drive is then described as
// one without an inventory row.
DriveDescription SjekkDisk(SQLite::Database& db, const std::string& drive, RunSettings& settings, Host& host);

// Total and free space (all free bytes) of the volume at `drive` in whole
// MiB; 0 and 0 unless it is a fixed or removable volume that exists.
struct DriveSpaceMiB {
  long double total = 0;
  long double free = 0;
};
DriveSpaceMiB DriveInfo(const std::string& drive);

// The mount points the drive selector offers: local filesystems mounted on
// folders, in mount-table order. `root` as for the mount table.
std::vector<std::string> DriveSelectorVolumes(const std::string& root = "/");

}  // namespace zv
