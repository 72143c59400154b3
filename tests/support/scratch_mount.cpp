// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch_mount.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace zv::testing {
namespace {

// The command's first output line, or "" when it failed.
std::string FirstLineOf(const std::string& command) {
  // Stderr is discarded, and only the first line is read, up to 511 characters.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {};
  char line[512] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  // A line is returned only when the command printed something and exited with status 0.
  if (!read || status != 0) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// std::system returns 0 only when the shell ran the command and it exited 0; its output is
// discarded.
bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

// Root is checked before the directory is created, so a non-root run leaves nothing behind to
// clean up.
bool ScratchMount::MakeMountPoint() {
  if (geteuid() != 0) {
    skip_reason_ = "mounting a scratch file system needs root";
    return false;
  }
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated char
  // buffer rather than the string's own storage.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zv-mount-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    skip_reason_ = std::string("can't make a mount point: ") + std::strerror(errno);
    return false;
  }
  path_ = buffer.data();
  return true;
}

ScratchMount ScratchMount::Tmpfs(uint64_t bytes) {
  ScratchMount scratch;
  if (!scratch.MakeMountPoint()) return scratch;
  // For bytes = 16 << 20 this builds "size=16777216,mode=0755".
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tmpfs", scratch.path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    scratch.skip_reason_ = std::string("tmpfs mount refused here: ") + std::strerror(errno);
    return scratch;
  }
  scratch.mounted_ = true;
  return scratch;
}

ScratchMount ScratchMount::Ramfs() {
  ScratchMount scratch;
  if (!scratch.MakeMountPoint()) return scratch;
  if (mount("ramfs", scratch.path_.c_str(), "ramfs", 0, "mode=0755") != 0) {
    scratch.skip_reason_ = std::string("ramfs mount refused here: ") + std::strerror(errno);
    return scratch;
  }
  scratch.mounted_ = true;
  return scratch;
}

ScratchMount ScratchMount::LoopExt4(uint64_t bytes, uint32_t sector_size) {
  return Loop(bytes, sector_size, "mkfs.ext4", "-q -F -b 4096 -E nodiscard", "ext4");
}

ScratchMount ScratchMount::LoopExt2(uint64_t bytes) {
  // The image is made with mkfs.ext2 but mounted with the fstype "ext4", as the header describes.
  return Loop(bytes, 512, "mkfs.ext2", "-q -F -b 4096 -E nodiscard", "ext4");
}

ScratchMount ScratchMount::LoopBtrfs(uint64_t bytes) { return Loop(bytes, 512, "mkfs.btrfs", "-q -f", "btrfs"); }

ScratchMount ScratchMount::Loop(uint64_t bytes, uint32_t sector_size, const std::string& mkfs,
                                const std::string& mkfs_options, const std::string& fstype) {
  ScratchMount scratch;
  // The tool is looked for before any directory or image exists, so its absence leaves nothing on
  // disk.
  if (!Succeeds("command -v " + mkfs)) {
    scratch.skip_reason_ = mkfs + " is not installed here";
    return scratch;
  }
  if (!scratch.MakeMountPoint()) return scratch;
  // The image lies beside the mount point with ".img" appended, so Release can remove it by the
  // same name.
  scratch.image_ = scratch.path_ + ".img";
  FILE* image = fopen(scratch.image_.c_str(), "w");
  // ftruncate sets the length without writing data, which keeps the image sparse.
  if (image == nullptr || ftruncate(fileno(image), static_cast<off_t>(bytes)) != 0) {
    if (image != nullptr) fclose(image);
    scratch.skip_reason_ = "can't create the loop image " + scratch.image_;
    return scratch;
  }
  fclose(image);
  // --find picks a free loop device and --show prints its path, which is read as the first output
  // line; an empty result means losetup failed.
  scratch.device_ = FirstLineOf("losetup --find --show --sector-size " + std::to_string(sector_size) + " " +
                                scratch.image_);
  if (scratch.device_.empty()) {
    scratch.skip_reason_ = "no loop device could be attached here (losetup failed)";
    return scratch;
  }
  if (!Succeeds(mkfs + " " + mkfs_options + " " + scratch.device_)) {
    scratch.skip_reason_ = mkfs + " failed on " + scratch.device_;
    return scratch;
  }
  // No mount options are passed here; mkfs options are the only per-filesystem difference.
  if (mount(scratch.device_.c_str(), scratch.path_.c_str(), fstype.c_str(), 0, "") != 0) {
    scratch.skip_reason_ = fstype + " mount refused here: " + std::strerror(errno);
    return scratch;
  }
  scratch.mounted_ = true;
  return scratch;
}

// "/dev/loop3" becomes "loop3"; tmpfs and ramfs have no device and give an empty name.
std::string ScratchMount::device_name() const {
  return device_.empty() ? std::string() : std::filesystem::path(device_).filename().string();
}

// The moved-from object is left unmounted, with empty path, device and image, so its destructor's
// Release does nothing and only the new owner cleans up.
ScratchMount::ScratchMount(ScratchMount&& other) noexcept
    : mounted_(std::exchange(other.mounted_, false)),
      skip_reason_(std::move(other.skip_reason_)),
      path_(std::exchange(other.path_, {})),
      device_(std::exchange(other.device_, {})),
      image_(std::exchange(other.image_, {})) {}

// Steps run in dependency order: unmount, then detach the loop device, then delete its image, then
// remove the directory. Each step depends only on which member was set, so a mount that failed
// half-way is still undone as far as it got. MNT_DETACH lets the unmount succeed even while files
// are open.
void ScratchMount::Release() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!device_.empty()) Succeeds("losetup -d " + device_);
  std::error_code ignored;
  if (!image_.empty()) std::filesystem::remove(image_, ignored);
  // The mount is gone, so this removes only the empty mount point.
  if (!path_.empty()) rmdir(path_.c_str());
}

// Runs for failed objects too, which may hold a mount point, device or image from a step that
// succeeded before the failure.
ScratchMount::~ScratchMount() { Release(); }

}  // namespace zv::testing
