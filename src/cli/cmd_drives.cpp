// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli drives: the volumes the drive selector offers, each with the
// description the window shows for it, after refreshing the inventory as the
// window's first show does.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "core/text_format.h"
#include "platform/volumes.h"
#include "store/database.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"

namespace zv::cli {
namespace {

nlohmann::ordered_json DescribeVolume(SQLite::Database& db, const std::string& mount_point, RunSettings& settings, Host& host) {
  const DriveDescription d = SjekkDisk(db, mount_point, settings, host);
  const DriveSpaceMiB space = DriveInfo(mount_point);
  nlohmann::ordered_json out;
  out["MountPoint"] = mount_point;
  out["TotalMiB"] = static_cast<int64_t>(space.total);
  out["FreeMiB"] = static_cast<int64_t>(space.free);
  out["DriveFW"] = d.drive_fw;
  out["Alignment"] = d.alignment;
  out["Filesystem"] = d.filesystem;
  out["DriveModel"] = settings.DriveModel;
  out["DriveSizeText"] = settings.DriveSizeText;
  out["DriveFirmware"] = settings.DriveFirmware;
  out["StorageDriver"] = settings.StorageDriver;
  out["PhysicalDriveName"] = settings.PhysicalDriveName;
  out["PhysicalDriveSize"] = settings.PhysicalDriveSize;
  out["DriveIndex"] = settings.DriveIndex;
  out["VolumeCompressed"] = settings.VolumeCompressed;
  return out;
}

// A mount point can carry any byte (a FUSE mount in a user's folder): each
// text is printed escaped, as the scan prints names.
void PrintVolume(const nlohmann::ordered_json& v) {
  const auto text = [&v](const char* key) { return EscapeControlCharacters(v[key].get<std::string>()); };
  std::cout << text("MountPoint") << "\n"
            << "  Space           " << v["TotalMiB"].get<int64_t>() << " MiB total, " << v["FreeMiB"].get<int64_t>() << " MiB free\n"
            << "  Drive/FW        " << text("DriveFW") << "\n"
            << "  " << text("Alignment") << "\n"
            << "  Filesystem      " << text("Filesystem") << "\n"
            << "  Storage driver  " << text("StorageDriver") << "\n"
            << "  Physical drive  ";
  // A volume with no disk below it (tmpfs) has no physical drive to name.
  const std::string device = text("PhysicalDriveName");
  if (device.empty())
    std::cout << "none\n";
  else
    std::cout << device << " (" << v["PhysicalDriveSize"].get<int64_t>() << " bytes, disk " << v["DriveIndex"].get<int>()
              << ")\n";
}

void RunDrivesCommand(CliContext& context) {
  // Each volume's description asks about the mounts: one reading serves all.
  const MountTableSnapshot mounts;
  WithSession(context, DataFolderUse::ReadsOnly, [&context](Application& application) {
    SQLite::Database& db = application.database()->Sql();
    RunSettings& settings = application.settings;
    if (!CollectWMIInfo(db, settings, context.host)) {
      context.exit_code = kExitFailed;
      return;
    }

    // With --drive, only the volume that holds it.
    std::vector<std::string> volumes = DriveSelectorVolumes();
    if (!context.options.drive.empty()) volumes = {MountPointOf(context.options.drive)};

    const std::string test_drive = settings.TestDrive;
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const std::string& mount_point : volumes) all.push_back(DescribeVolume(db, mount_point, settings, context.host));
    // Leave the session describing its own drive, as the window would.
    SjekkDisk(db, test_drive, settings, context.host);

    if (context.options.json) {
      std::cout << all.dump(2) << '\n';
    } else {
      for (const auto& volume : all) PrintVolume(volume);
    }
  });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command = app.add_subcommand("drives", "List the volumes the drive selector offers, each with its description");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context] { RunDrivesCommand(context); });
});

}  // namespace
}  // namespace zv::cli
