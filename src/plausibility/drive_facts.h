// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the machine says about the drive a benchmark measures: the file
// system holding the test folder, the device below it, and the link that
// device talks to its host over. Read from sysfs and the mount table below a
// root folder ("/" on a running system), so tests judge recorded trees.

#include <memory>
#include <optional>
#include <string>

#include "platform/storage_devices.h"

namespace zv::plausibility {

struct DriveFacts {
  bool memory_filesystem = false;  // tmpfs, ramfs, or one on zram or a RAM disk
  bool compressing = false;        // btrfs or f2fs compression, zfs
  // The hwmon folder with the temperature of the disk below (for a loop
  // device, of the disk holding its file); empty when it reports none.
  std::string temperature_sensor;
  // Of the disk below the file system; empty when there is none (tmpfs).
  std::string driver;  // of its controller: "nvme", "ahci", "virtio_blk", "loop"
  std::string model;
  std::optional<DriveLink> link;
  // A loop device: whether it passes requests to its backing file
  // unbuffered, and the facts of the drive that holds that file.
  std::optional<bool> loop_direct_io;
  std::shared_ptr<const DriveFacts> below;
};

// The facts of the drive holding `path` (a path of the running system; its
// nearest existing ancestor decides).
DriveFacts ReadDriveFacts(const std::string& path, const std::string& root = "/");

}  // namespace zv::plausibility
