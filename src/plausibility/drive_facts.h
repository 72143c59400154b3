#pragma once
// What the machine says about the drive a benchmark measures: the file
// system holding the test folder, the device below it, and the link that
// device talks to its host over. Read from sysfs and the mount table below a
// root folder ("/" on a running system), so tests judge recorded trees.

#include <optional>
#include <string>

#include "platform/storage_devices.h"

namespace zv::plausibility {

struct DriveFacts {
  bool memory_filesystem = false;  // tmpfs, ramfs, or one on zram or a RAM disk
  bool compressing = false;        // btrfs or f2fs compression, zfs
  // Of the disk below the file system; empty when there is none (tmpfs).
  std::string driver;  // of its controller: "nvme", "ahci", "virtio_blk", "loop"
  std::string model;
  // A loop device: whether its backing file lies in memory, and whether the
  // device passes requests to that file unbuffered.
  bool backing_in_memory = false;
  std::optional<bool> loop_direct_io;
  std::optional<DriveLink> link;
};

// The facts of the drive holding `path` (a path of the running system; its
// nearest existing ancestor decides).
DriveFacts ReadDriveFacts(const std::string& path, const std::string& root = "/");

}  // namespace zv::plausibility
