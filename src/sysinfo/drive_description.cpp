// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/drive_description.h"

#include <exception>
#include <filesystem>

#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/general_number.h"
#include "platform/volumes.h"

namespace zv {

// A partition is aligned when its offset is an exact multiple of kAlignmentUnit: 1048576 gives 0
// remainder and passes, while 32256 (63 sectors of 512 bytes) leaves 32256 and fails; an offset of
// 0 counts as aligned.
bool IsAligned(int64_t starting_offset) { return starting_offset % kAlignmentUnit == 0; }

std::string AlignmentText(int64_t starting_offset) {
  // The offset is divided as a double, so the KiB figure can be fractional: 32256 / 1024 passes
  // 31.5 to GeneralNumberText, and 1048576 passes 1024.
  return "Alignment " + GeneralNumberText(static_cast<double>(starting_offset) / 1024) + (IsAligned(starting_offset) ? "KB OK" : "KB NOT OK");
}

DriveDescription DescribeDrive(const std::optional<store::DriveDescriptionRow>& found) {
  // A missing row becomes a default row, so the same code builds the texts whether or not the
  // inventory knows the drive.
  const store::DriveDescriptionRow row = found.value_or(store::DriveDescriptionRow{});
  DriveDescription d;
  const std::string size = row.Size ? std::to_string(*row.Size) : "";
  // The inner join puts the model and the size with "GB" (500 becomes "500GB") together with a
  // space; the outer join adds the firmware after "/". An unknown size passes an empty part
  // instead of a bare "GB".
  d.drive_fw = JoinPresent({JoinPresent({row.Model, size.empty() ? "" : size + "GB"}, " "), row.Firmware}, "/");
  d.alignment = AlignmentText(row.StartingAddress);
  d.alignment_color = IsAligned(row.StartingAddress) ? kColorSilver : kColorOrange;
  // An unset BlockSize leaves the number out, so the text then ends in "Cluster size B".
  d.filesystem = row.FileSystem + " - Cluster size " + (row.BlockSize ? std::to_string(*row.BlockSize) : "") + "B";
  // The prefix is added after the base text is built, so a compressed volume reads "Compressed
  // ext4 - Cluster size 4096B" and is also coloured orange.
  if (row.Compressed) d.filesystem = "Compressed " + d.filesystem;
  d.filesystem_color = row.Compressed ? kColorOrange : kColorSilver;
  d.driver = row.Driver;
  d.orom = row.OROM;
  return d;
}

DriveDescription SjekkDisk(SQLite::Database& db, const std::string& drive, RunSettings& settings, Host& host) {
  std::optional<store::DriveDescriptionRow> found;
  // Only the query sits in the try, so an exception from the host calls below is not caught here.
  try {
    found = store::QueryDriveDescription(db, drive);
  } catch (const std::exception& error) {
    // Shown, and the drive is described as one the inventory does not know.
    host.ShowError(error.what());
  }
  // The same defaulted row that DescribeDrive uses, read again here to fill the RunSettings
  // fields.
  const store::DriveDescriptionRow row = found.value_or(store::DriveDescriptionRow{});
  const DriveDescription d = DescribeDrive(found);

  host.SetCaption(Cell::DriveFirmware, d.drive_fw);
  host.SetCaption(Cell::DriveFirmwareTitle, d.drive_fw);

  settings.DriveModel = row.Model;
  // No size, no unit: a bare "GB" would stand in every label that names the drive.
  settings.DriveSizeText = row.Size ? std::to_string(*row.Size) + "GB" : "";
  // Narrowed to 32 bits for the settings field.
  settings.DriveIndex = static_cast<int32_t>(row.Index);
  settings.StorageDriver = row.Driver;
  settings.DriveOrom = row.OROM;
  settings.PhysicalDriveName = row.Name;
  settings.PhysicalDriveSize = row.DriveSizeInt;
  settings.VolumeCompressed = row.Compressed;
  settings.DriveFirmware = row.Firmware;
  host.SetCaption(Cell::PhysicalDrive, settings.PhysicalDriveName);
  // The captions are set from the settings just assigned, so the labels and RunSettings always
  // agree.
  host.SetCaption(Cell::PhysicalDriveSize, std::to_string(settings.PhysicalDriveSize));
  host.SetCaption(Cell::DriveIndex, std::to_string(settings.DriveIndex));

  host.SetCaption(Cell::Alignment, d.alignment);
  host.SetTextColor(Cell::Alignment, d.alignment_color);
  host.SetCaption(Cell::Driver, d.driver);
  host.SetCaption(Cell::OptionRom, d.orom);
  host.SetCaption(Cell::Filesystem, d.filesystem);
  host.SetTextColor(Cell::Filesystem, d.filesystem_color);
  // The returned texts are the ones already shown, for front ends that print rather than paint.
  return d;
}

DriveSpaceMiB DriveInfo(const std::string& drive) {
  DriveSpaceMiB space;
  // Each early return leaves both figures at 0: an empty path, a missing folder, a volume type
  // other than fixed or removable, or a failed space query.
  if (drive.empty() || !DirectoryExists(drive)) return space;
  const DriveType type = DriveTypeOfPath(drive);
  if (type != DriveType::Fixed && type != DriveType::Removable) return space;
  const VolumeSpace bytes = QueryVolumeSpace(drive);
  if (!bytes.ok) return space;
  // The division by 1048576 happens before the cast to long double, so with integral byte counts
  // the fraction is dropped: 1572864 bytes gives 1, not 1.5.
  space.total = static_cast<long double>(bytes.total_bytes / 1048576);
  space.free = static_cast<long double>(bytes.free_bytes / 1048576);
  return space;
}

std::vector<std::string> DriveSelectorVolumes(const std::string& root) {
  std::vector<std::string> mount_points;
  for (const MountEntry& mount : LocalVolumes(root)) {
    // A file bind-mounted over a file (a container's /etc/hosts) is no place for a test folder.
    if (DirectoryExists((std::filesystem::path(root) / std::filesystem::path(mount.mount_point).relative_path()).string()))
      mount_points.push_back(mount.mount_point);
  }
  // Mount points keep the order LocalVolumes gives them.
  return mount_points;
}

}  // namespace zv
