#include "sysinfo/drive_description.h"

#include <exception>
#include <filesystem>

#include "core/text_format.h"
#include "platform/general_number.h"
#include "platform/volumes.h"

namespace zv {

bool IsAligned(int64_t starting_offset) { return starting_offset % kAlignmentUnit == 0; }

std::string AlignmentText(int64_t starting_offset) {
  return "Alignment " + GeneralNumberText(static_cast<double>(starting_offset) / 1024) + (IsAligned(starting_offset) ? "KB OK" : "KB NOT OK");
}

DriveDescription DescribeDrive(const std::optional<store::DriveDescriptionRow>& found) {
  const store::DriveDescriptionRow row = found.value_or(store::DriveDescriptionRow{});
  DriveDescription d;
  const std::string size = row.Size ? std::to_string(*row.Size) : "";
  d.drive_fw = JoinPresent({JoinPresent({row.Model, size.empty() ? "" : size + "GB"}, " "), row.Firmware}, "/");
  d.alignment = AlignmentText(row.StartingAddress);
  d.alignment_color = IsAligned(row.StartingAddress) ? kColorSilver : kColorOrange;
  d.filesystem = row.FileSystem + " - Cluster size " + (row.BlockSize ? std::to_string(*row.BlockSize) : "") + "B";
  if (row.Compressed) d.filesystem = "Compressed " + d.filesystem;
  d.filesystem_color = row.Compressed ? kColorOrange : kColorSilver;
  d.driver = row.Driver;
  d.orom = row.OROM;
  return d;
}

DriveDescription SjekkDisk(SQLite::Database& db, const std::string& drive, RunSettings& settings, Host& host) {
  std::optional<store::DriveDescriptionRow> found;
  try {
    found = store::QueryDriveDescription(db, drive);
  } catch (const std::exception& error) {
    // Shown, and the drive is described as one the inventory does not know.
    host.ShowError(error.what());
  }
  const store::DriveDescriptionRow row = found.value_or(store::DriveDescriptionRow{});
  const DriveDescription d = DescribeDrive(found);

  host.SetCaption("Label11", d.drive_fw);
  host.SetCaption("AdvSmoothLabel1", d.drive_fw);

  settings.DriveModel = row.Model;
  settings.DriveSizeText = (row.Size ? std::to_string(*row.Size) : "") + "GB";
  settings.DriveIndex = static_cast<int32_t>(row.Index);
  settings.StorageDriver = row.Driver;
  settings.DriveOrom = row.OROM;
  settings.PhysicalDriveName = row.Name;
  settings.PhysicalDriveSize = row.DriveSizeInt;
  settings.VolumeCompressed = row.Compressed;
  settings.DriveFirmware = row.Firmware;
  host.SetCaption("Label43", settings.PhysicalDriveName);
  host.SetCaption("Label44", std::to_string(settings.PhysicalDriveSize));
  host.SetCaption("SpinEdit3", std::to_string(settings.DriveIndex));

  host.SetCaption("Label27", d.alignment);
  host.SetTextColor("Label27", d.alignment_color);
  host.SetCaption("Label37", d.driver);
  host.SetCaption("LabelOROM", d.orom);
  host.SetCaption("Label28", d.filesystem);
  host.SetTextColor("Label28", d.filesystem_color);
  return d;
}

DriveSpaceMiB DriveInfo(const std::string& drive) {
  DriveSpaceMiB space;
  std::error_code ec;
  if (drive.empty() || !std::filesystem::is_directory(drive, ec)) return space;
  const DriveType type = DriveTypeOfPath(drive);
  if (type != DriveType::Fixed && type != DriveType::Removable) return space;
  const VolumeSpace bytes = QueryVolumeSpace(drive);
  if (!bytes.ok) return space;
  space.total = static_cast<long double>(bytes.total_bytes / 1048576);
  space.free = static_cast<long double>(bytes.free_bytes / 1048576);
  return space;
}

std::vector<std::string> DriveSelectorVolumes(const std::string& root) {
  std::vector<std::string> mount_points;
  for (const MountEntry& mount : LocalVolumes(root)) {
    std::error_code ec;
    // A file bind-mounted over a file (a container's /etc/hosts) is no place for a test folder.
    if (std::filesystem::is_directory(std::filesystem::path(root) / std::filesystem::path(mount.mount_point).relative_path(), ec))
      mount_points.push_back(mount.mount_point);
  }
  return mount_points;
}

}  // namespace zv
