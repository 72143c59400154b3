// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file system that a test mounts for itself: a size-limited tmpfs, a ramfs
// (no O_DIRECT), or ext4 (or btrfs) on a loop device with a chosen sector size. Tests
// that need a drive use one of these, never a mount point they did not make.
// Mounting needs root; where it can't be done, ok() is false and
// skip_reason() says why, for GTEST_SKIP().

#include <cstdint>
#include <string>

namespace zv::testing {

class ScratchMount {
 public:
  static ScratchMount Tmpfs(uint64_t bytes);
  static ScratchMount Ramfs();
  // An image file of `bytes` (sparse) on a loop device with `sector_size`
  // logical sectors, formatted ext4 with 4 KiB blocks.
  static ScratchMount LoopExt4(uint64_t bytes, uint32_t sector_size = 512);
  // The same formatted ext2 (no extents, so no fallocate), mounted by the
  // ext4 driver, which trims it.
  static ScratchMount LoopExt2(uint64_t bytes);
  // An image on a loop device formatted btrfs, mounted without compression.
  static ScratchMount LoopBtrfs(uint64_t bytes);

  ScratchMount(ScratchMount&& other) noexcept;
  ScratchMount& operator=(ScratchMount&&) = delete;
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount();

  bool ok() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }
  // The mount point.
  const std::string& path() const { return path_; }
  // The loop device ("/dev/loop3"); empty for tmpfs and ramfs.
  const std::string& device() const { return device_; }
  // The loop device's backing image file; empty for tmpfs and ramfs.
  const std::string& image() const { return image_; }
  // The device's name below /sys/block ("loop3").
  std::string device_name() const;

 private:
  ScratchMount() = default;
  static ScratchMount Loop(uint64_t bytes, uint32_t sector_size, const std::string& mkfs,
                           const std::string& mkfs_options, const std::string& fstype);
  bool MakeMountPoint();
  void Release();

  bool mounted_ = false;
  std::string skip_reason_;
  std::string path_;
  std::string device_;
  std::string image_;
};

}  // namespace zv::testing
