// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli drives on this machine, checked against what lsblk and findmnt
// report, and on a loop disk partitioned at test time; zavodaz-cli wmi.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using Captured = testing::CommandOutcome;

// Stderr joins the output only when asked. Otherwise it is dropped so that parsed stdout stays
// clean.
Captured Capture(const std::string& command, bool with_errors = false) {
  return testing::RunCommand(command, with_errors ? testing::Stderr::Captured : testing::Stderr::Discarded);
}

// command -v succeeds only when the shell finds the name.
bool HaveTool(const char* name) { return Capture(std::string("command -v ") + name).exit_code == 0; }

// Text without a newline comes back whole, since find gives npos.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// On failure the test is marked failed and an empty array is returned. Then VolumeAt yields null
// and the caller's ASSERT stops the test.
nlohmann::json DrivesJson(const std::string& data_dir) {
  const Captured run = Capture(std::string(ZV_CLI_PATH) + " --quiet --data-dir " + data_dir + " drives --json");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.exit_code == 0 ? nlohmann::json::parse(run.output) : nlohmann::json::array();
}

// This returns the first volume whose MountPoint is exactly the given path, or a null json when
// none is.
nlohmann::json VolumeAt(const nlohmann::json& volumes, const std::string& mount_point) {
  for (const auto& v : volumes)
    if (v["MountPoint"] == mount_point) return v;
  return {};
}

// f_bsize is written in decimal. A failed statvfs gives "?", which no Filesystem text can match.
std::string ClusterText(const std::string& path) {
  struct statvfs info {};
  return statvfs(path.c_str(), &info) == 0 ? std::to_string(info.f_bsize) : "?";
}

TEST(DrivesCommand, RootVolumeAgreesWithLsblkAndFindmnt) {
  if (!HaveTool("lsblk") || !HaveTool("findmnt")) GTEST_SKIP() << "lsblk or findmnt is missing";
  // -n drops the header, so the first line is FSTYPE then SOURCE of /.
  std::istringstream mount(FirstLine(Capture("findmnt -n -o FSTYPE,SOURCE /").output));
  std::string fstype, source;
  mount >> fstype >> source;
  if (source.rfind("/dev/", 0) != 0) GTEST_SKIP() << "/ is not on a block device here (" << source << ")";
  // The disk below the root filesystem, through partitions and device-mapper.
  std::string disk, size, transport;
  // -s prints the tree inverted, from the source down through its parents. -r gives one plain line
  // per device, and -b gives sizes in bytes.
  std::istringstream tree(Capture("lsblk -b -n -s -r -o NAME,TYPE,SIZE,TRAN " + source).output);
  for (std::string line; std::getline(tree, line);) {
    std::istringstream fields(line);
    std::string name, type, bytes, tran;
    fields >> name >> type >> bytes >> tran;
    // The comma operator sets all three. A later disk line overwrites an earlier one, and a disk
    // with no TRAN column leaves transport empty.
    if (type == "disk") disk = name, size = bytes, transport = tran;
  }
  ASSERT_FALSE(disk.empty()) << "lsblk names no disk below " << source;

  testing::TempDir data("zv-cli-drives");
  const nlohmann::json root = VolumeAt(DrivesJson(data.path()), "/");
  ASSERT_FALSE(root.is_null());
  EXPECT_EQ(root["PhysicalDriveName"], "/dev/" + disk);
  EXPECT_EQ(std::to_string(root["PhysicalDriveSize"].get<int64_t>()), size);
  // Sizes are decimal GB by integer division, for example 512110190592 bytes gives "512GB".
  EXPECT_EQ(root["DriveSizeText"], std::to_string(std::stoll(size) / 1000000000) + "GB");
  const std::string filesystem = root["Filesystem"];
  EXPECT_EQ(filesystem, fstype + " - Cluster size " + ClusterText("/") + "B");
  const std::string driver = root["StorageDriver"];
  EXPECT_NE(driver, "");
  EXPECT_NE(driver, "MSAHCI?");
  // Only a known transport is checked against its accepted driver names. An empty or unlisted
  // transport skips the check.
  const std::map<std::string, std::vector<std::string>> drivers_by_transport{
      {"sata", {"ahci", "ata_piix"}}, {"nvme", {"nvme"}}, {"usb", {"usb-storage", "uas"}}, {"virtio", {"virtio_blk", "virtio_scsi"}}};
  if (const auto known = drivers_by_transport.find(transport); known != drivers_by_transport.end()) {
    EXPECT_NE(std::find(known->second.begin(), known->second.end(), driver), known->second.end()) << transport << " disk with driver " << driver;
  }
  const int64_t total = root["TotalMiB"];
  EXPECT_GT(total, 0);
}

// A sparse image with an MBR: one partition at sector 63, one at 2048, each
// with a mounted filesystem. Everything it made is undone, also on failure.
class LoopDisk {
 public:
  // The image and both mount folders live in the given temporary folder.
  explicit LoopDisk(const testing::TempDir& dir) : image_(dir.File("disk.img")), first_(dir.File("at63")), second_(dir.File("at2048")) {}
  ~LoopDisk() {
    // MNT_DETACH unmounts even a busy mount. The mounts are undone before the loop device is
    // detached.
    for (const std::string& m : mounted_) umount2(m.c_str(), MNT_DETACH);
    if (!device_.empty()) Capture("losetup -d " + device_);
  }

  // Empty on success, else why the loop disk could not be made.
  std::string Make() {
    // The sparse image is 2 GiB, 2147483648 bytes, which the test checks as PhysicalDriveSize.
    if (Capture("truncate -s 2G " + image_).exit_code != 0) return "cannot make a sparse image";
    // Partition 1 covers sectors 63 to 2047 (1985 sectors, 1016320 bytes, under 1 MiB). Partition
    // 2 starts at 2048 and takes the rest.
    if (Capture("printf 'label: dos\\nstart=63, size=1985, type=83\\nstart=2048, type=83\\n' | sfdisk -q " + image_).exit_code != 0)
      return "sfdisk failed";
    // -P asks for a partition scan, -f picks a free device, and --show prints its name.
    const Captured attached = Capture("losetup -P -f --show " + image_);
    if (attached.exit_code != 0) return "losetup failed (no free loop device?)";
    device_ = FirstLine(attached.output);
    // Kernels without partition-table support leave the scan to us.
    if (!std::filesystem::exists(device_ + "p1")) Capture("partx -a " + device_);
    // This waits up to 50 × 100 ms, five seconds, for the second partition's device node.
    for (int tries = 0; tries < 50 && !std::filesystem::exists(device_ + "p2"); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!std::filesystem::exists(device_ + "p2")) return "the loop partitions did not appear";
    if (Capture("mkfs.ext2 -q " + device_ + "p1").exit_code != 0 || Capture("mkfs.ext4 -q " + device_ + "p2").exit_code != 0) return "mkfs failed";
    // A folder joins mounted_ only after its mount succeeds, so the destructor unmounts nothing
    // that was not mounted.
    for (const auto& [partition, folder] : {std::pair{device_ + "p1", first_}, std::pair{device_ + "p2", second_}}) {
      std::filesystem::create_directory(folder);
      if (Capture("mount " + partition + " " + folder).exit_code != 0) return "mount of " + partition + " failed";
      mounted_.push_back(folder);
    }
    return {};
  }

  const std::string& device() const { return device_; }
  const std::string& at63() const { return first_; }
  const std::string& at2048() const { return second_; }

 private:
  std::string image_, first_, second_, device_;
  std::vector<std::string> mounted_;
};

TEST(DrivesCommand, LoopDiskPartitionsAtSector63And2048) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  for (const char* tool : {"losetup", "sfdisk", "partx", "mkfs.ext2", "mkfs.ext4"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing";
  testing::TempDir dir("zv-loopdisk");
  LoopDisk disk(dir);
  // A disk that cannot be built skips the test, with the reason Make gave.
  if (const std::string why = disk.Make(); !why.empty()) GTEST_SKIP() << why;

  testing::TempDir data("zv-cli-drives");
  const nlohmann::json volumes = DrivesJson(data.path());
  struct Case {
    std::string mount_point;
    const char* alignment;
    const char* fstype;
  } cases[] = {{disk.at63(), "Alignment 31.5KB NOT OK", "ext2"}, {disk.at2048(), "Alignment 1024KB OK", "ext4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount_point);
    const nlohmann::json v = VolumeAt(volumes, c.mount_point);
    ASSERT_FALSE(v.is_null());
    EXPECT_EQ(v["Alignment"], c.alignment);
    EXPECT_EQ(v["Filesystem"], std::string(c.fstype) + " - Cluster size " + ClusterText(c.mount_point) + "B");
    EXPECT_EQ(v["PhysicalDriveName"], disk.device());
    EXPECT_EQ(v["PhysicalDriveSize"], 2147483648);
    EXPECT_EQ(v["DriveSizeText"], "2GB");
    EXPECT_EQ(v["StorageDriver"], "loop");
  }
  EXPECT_GT(VolumeAt(volumes, disk.at2048())["TotalMiB"].get<int64_t>(), 1000);  // the first filesystem is under 1 MiB
}

TEST(WmiCommand, PrintsTheSidewaysGridOrJsonAndFailsOnABadClass) {
  // The grid is printed sideways. The first row numbers the instances, and each later row is one
  // property, with its value under each instance.
  const Captured grid = Capture(std::string(ZV_CLI_PATH) + " wmi \"SELECT * FROM Win32_BootConfiguration\"");
  ASSERT_EQ(grid.exit_code, 0);
  std::istringstream lines(grid.output);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  EXPECT_EQ(header, "0  Instance           1");
  EXPECT_EQ(first, "1  BootDirectory      /boot");

  // The lowercase select must be accepted too.
  const Captured json = Capture(std::string(ZV_CLI_PATH) + " wmi --json \"select Caption from Win32_OperatingSystem\"");
  ASSERT_EQ(json.exit_code, 0);
  const auto answer = nlohmann::json::parse(json.output);
  EXPECT_EQ(answer["error"], "");
  ASSERT_EQ(answer["instances"].size(), 1u);
  EXPECT_TRUE(answer["instances"][0].contains("Caption"));
  EXPECT_TRUE(answer["instances"][0].contains("Name"));  // the key comes along

  // Stderr is captured here, because the error line must appear in the output.
  const Captured failed = Capture(std::string(ZV_CLI_PATH) + " wmi \"SELECT * FROM Win32_Nothing\"", true);
  EXPECT_EQ(failed.exit_code, 1);
  // The error as an error line, not glued to the page's "err" caption.
  EXPECT_NE(failed.output.find("error: wmi: Invalid class"), std::string::npos) << failed.output;
}

}  // namespace
}  // namespace zv
