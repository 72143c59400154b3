// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/file_io.h"
#include "platform/volumes.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

const std::string kDesktop = std::string(ZV_FIXTURES_DIR) + "/volumes-desktop";
const std::string kContainer = std::string(ZV_FIXTURES_DIR) + "/volumes-container";

const MountEntry* FindMount(const std::vector<MountEntry>& mounts, const std::string& mount_point,
                            const std::string& fstype) {
  for (const MountEntry& m : mounts) {
    if (m.mount_point == mount_point && m.fstype == fstype) return &m;
  }
  return nullptr;
}

std::vector<std::string> MountPoints(const std::vector<MountEntry>& mounts) {
  std::vector<std::string> points;
  for (const MountEntry& m : mounts) points.push_back(m.mount_point);
  return points;
}

TEST(MountInfo, ParsesRecordedDesktopTable) {
  const std::vector<MountEntry> mounts = ReadMounts(kDesktop);
  ASSERT_EQ(mounts.size(), 28u);

  const MountEntry* root = FindMount(mounts, "/", "ext4");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->mount_id, 29);
  EXPECT_EQ(root->parent_id, 1);
  EXPECT_EQ(root->major, 259u);
  EXPECT_EQ(root->minor, 2u);
  EXPECT_EQ(root->root, "/");
  EXPECT_EQ(root->source, "/dev/nvme0n1p2");
  EXPECT_EQ(root->mount_options, "rw,relatime");
  EXPECT_EQ(root->optional_fields, std::vector<std::string>{"shared:1"});
  EXPECT_EQ(root->super_options, "rw,errors=remount-ro");
  EXPECT_FALSE(root->ReadOnly());

  // Blanks in a volume label arrive as octal escapes.
  const MountEntry* stick = FindMount(mounts, "/media/anna/USB STICK", "exfat");
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->source, "/dev/sdb1");

  const MountEntry* subvolume = FindMount(mounts, "/srv/data", "btrfs");
  ASSERT_NE(subvolume, nullptr);
  EXPECT_EQ(subvolume->root, "/@data");
  EXPECT_EQ(subvolume->major, 0u);

  const MountEntry* disc = FindMount(mounts, "/media/anna/DEBIAN 12", "iso9660");
  ASSERT_NE(disc, nullptr);
  EXPECT_TRUE(disc->ReadOnly());

  // A mount without optional fields (the overlay line) still parses.
  const MountEntry* overlay = FindMount(mounts, "/var/lib/docker/overlay2/3f1c/merged", "overlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->optional_fields.empty());
}

TEST(MountInfo, DecodesOctalEscapes) {
  struct Case {
    const char* field;
    const char* decoded;
  } cases[] = {
      {"/media/USB\\040STICK", "/media/USB STICK"},
      {"/mnt/tab\\011here", "/mnt/tab\there"},
      {"/mnt/new\\012line", "/mnt/new\nline"},
      {"/mnt/back\\134slash", "/mnt/back\\slash"},
      {"/mnt/short\\04", "/mnt/short\\04"},  // too short to be an escape
      {"/mnt/bad\\089", "/mnt/bad\\089"},     // not octal
      {"\\040", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(DecodeMountField(c.field), c.decoded);
  }
}

TEST(MountInfo, SkipsLinesThatDoNotParse) {
  const std::string text =
      "garbage\n"
      "36 24 0:20 / /dev/mqueue rw - mqueue\n"                      // fields after the separator missing
      "36 24 0:20 / /dev/mqueue rw mqueue mqueue rw\n"              // no separator
      "x 24 0:20 / /dev/mqueue rw - mqueue mqueue rw\n"             // id not a number
      "99999999999 24 0:20 / /dev/mqueue rw - mqueue mqueue rw\n"   // id out of range
      "36 24 0:-20 / /dev/mqueue rw - mqueue mqueue rw\n"           // negative minor
      "\n"
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n";
  const std::vector<MountEntry> mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[0].super_options, "rw,discard");
}

TEST(MountInfo, MissingTableReadsAsEmpty) {
  testing::TempDir dir;
  EXPECT_TRUE(ReadMounts(dir.path()).empty());
  EXPECT_TRUE(LocalVolumes(dir.path()).empty());
}

TEST(Volumes, LocalFilesystemClassification) {
  for (const char* local : {"ext4", "xfs", "btrfs", "f2fs", "vfat", "exfat", "ntfs3", "tmpfs", "fuseblk"}) {
    EXPECT_TRUE(IsLocalFilesystem(local)) << local;
  }
  for (const char* other : {"proc", "sysfs", "overlay", "cgroup", "cgroup2", "devtmpfs", "devpts", "autofs",
                            "fuse.gvfsd-fuse", "nfs4", "cifs", "squashfs", ""}) {
    EXPECT_FALSE(IsLocalFilesystem(other)) << other;
  }
  EXPECT_TRUE(IsNetworkFilesystem("nfs4"));
  EXPECT_TRUE(IsNetworkFilesystem("fuse.sshfs"));
  EXPECT_FALSE(IsNetworkFilesystem("ext4"));
}

TEST(Volumes, DriveSelectorListsLocalFilesystemsOncePerMountPoint) {
  // The later tmpfs over /home hides the ext4 mounted there first; the
  // memory mounts under /run are the system's own.
  EXPECT_EQ(MountPoints(LocalVolumes(kDesktop)),
            (std::vector<std::string>{"/", "/dev/shm", "/boot/efi", "/media/anna/USB STICK",
                                      "/media/anna/DEBIAN 12", "/srv/data", "/home"}));
  EXPECT_EQ(LocalVolumes(kDesktop).back().fstype, "tmpfs");
  // Recorded in a container: /dev/shm is mounted twice, the cgroup tree is a tmpfs.
  EXPECT_EQ(MountPoints(LocalVolumes(kContainer)), (std::vector<std::string>{"/", "/dev/shm"}));
}

TEST(Volumes, DriveTypesFromFilesystemAndDevice) {
  const std::vector<MountEntry> mounts = ReadMounts(kDesktop);
  struct Case {
    const char* mount_point;
    const char* fstype;
    DriveType type;
  } cases[] = {
      {"/", "ext4", DriveType::Fixed},                            // device found by its source name
      {"/home", "ext4", DriveType::Fixed},                        // device found by its number only
      {"/boot/efi", "vfat", DriveType::Fixed},
      {"/media/anna/USB STICK", "exfat", DriveType::Removable},   // partition of a removable disk
      {"/mnt/nas", "nfs4", DriveType::Network},
      {"/media/anna/DEBIAN 12", "iso9660", DriveType::Optical},
      {"/srv/data", "btrfs", DriveType::Fixed},                   // anonymous device number
      {"/dev/shm", "tmpfs", DriveType::Fixed},
      {"/sys", "sysfs", DriveType::Unknown},
      {"/var/lib/docker/overlay2/3f1c/merged", "overlay", DriveType::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount_point);
    const MountEntry* m = FindMount(mounts, c.mount_point, c.fstype);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(DriveTypeOf(*m, kDesktop), c.type);
  }
}

bool RunningSystemHasShmMount() {
  const std::vector<MountEntry> mounts = ReadMounts();
  return std::any_of(mounts.begin(), mounts.end(), [](const MountEntry& m) { return m.mount_point == "/dev/shm"; });
}

TEST(Volumes, MountHoldingResolvesLinksAndMissingTails) {
  if (!RunningSystemHasShmMount()) GTEST_SKIP() << "no tmpfs mounted at /dev/shm";
  testing::TempDir dir;
  const std::filesystem::path link = dir.File("to-root");
  std::filesystem::create_directory_symlink("/", link);
  EXPECT_EQ(MountPointOf(dir.path()), "/dev/shm");
  EXPECT_EQ(MountPointOf(dir.path() + "/not/yet/made"), "/dev/shm");
  EXPECT_EQ(MountPointOf(dir.path() + "/sub/../"), "/dev/shm");
  // "/dev/shmx" shares a prefix with "/dev/shm" but is not below it.
  EXPECT_NE(MountPointOf("/dev/shmx"), "/dev/shm");
  // A link out of the volume counts as the volume it points into.
  EXPECT_EQ(MountPointOf((link / "etc").string()), "/");
  EXPECT_EQ(DriveTypeOfPath(dir.path()), DriveType::Fixed);
}

// The mount holding a path is the longest mount point above it and, of two
// mounts over one point, the later one in the table, which hides the earlier
// (the kernel's view). Paths lie in a real folder so their resolution
// leaves them as written.
// While a snapshot is held, every question about the mounts of its root is
// answered from the table as it was read, however the table changes; the
// table is read again once the snapshot is gone, and other roots are
// never answered from it.
TEST(Volumes, ASnapshotAnswersFromTheTableAsItWasRead) {
  testing::TempDir root;
  std::filesystem::create_directories(root.File("proc/self"));
  const auto write_table = [&](const std::string& data_fstype) {
    std::ofstream(root.File("proc/self/mountinfo")) << "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                                    << "30 21 8:17 / /srv/data rw - " << data_fstype << " /dev/sdb1 rw\n";
  };
  write_table("xfs");
  {
    const MountTableSnapshot snapshot(root.path());
    write_table("ext4");
    EXPECT_EQ(ReadMounts(root.path()).at(1).fstype, "xfs");
    EXPECT_EQ(MountHolding("/srv/data/x", root.path())->fstype, "xfs");
    EXPECT_EQ(LocalVolumes(root.path()).back().fstype, "xfs");
    EXPECT_EQ(MountPoints(LocalVolumes(kDesktop)).front(), "/");  // another root reads its own table
  }
  EXPECT_EQ(ReadMounts(root.path()).at(1).fstype, "ext4");
  EXPECT_EQ(MountHolding("/srv/data/x", root.path())->fstype, "ext4");
}

TEST(Volumes, MountHoldingPrefersTheLongestThenTheLaterMount) {
  testing::TempDir root;
  const std::string d = std::filesystem::canonical(root.path()).string();
  std::filesystem::create_directories(root.File("proc/self"));
  std::ofstream(root.File("proc/self/mountinfo")) << "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                                  << "30 21 8:17 / " << d << "/data rw - ext4 /dev/sdb1 rw\n"
                                                  << "31 21 8:33 / " << d << "/data rw - xfs /dev/sdc1 rw\n"
                                                  << "32 31 0:40 / " << d << "/data/inner rw - tmpfs tmpfs rw\n"
                                                  << "33 21 8:49 / " << d << "/database rw - ext4 /dev/sdd1 rw\n"
                                                  << "34 21 8:65 / " << d << "/late rw - ext4 /dev/sde1 rw\n"
                                                  << "35 21 8:81 / " << d << " rw - ext4 /dev/sdf1 rw\n";
  const struct {
    std::string path;
    int mount_id;
  } cases[] = {
      {d + "/data/file", 31},        // the tie: the later of the two mounts at data
      {d + "/data", 31},
      {d + "/data/inner/x", 32},     // longest prefix, though earlier than mount 35
      {d + "/database/x", 33},       // "data" is a prefix of "database" but not its folder
      {d + "/datax", 35},
      {d + "/late/x", 34},           // shorter than nothing later that holds it
      {"/elsewhere", 21},
  };
  for (const auto& c : cases) {
    const std::optional<MountEntry> m = MountHolding(c.path, root.path());
    ASSERT_TRUE(m) << c.path;
    EXPECT_EQ(m->mount_id, c.mount_id) << c.path;
  }
}

// Total and free space of a size-limited tmpfs, and injected free space.
class SmallVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_point_ = dir_.File("mnt");
    std::filesystem::create_directory(mount_point_);
    if (mount("zv-test", mount_point_.c_str(), "tmpfs", 0, "size=16m") != 0) {
      GTEST_SKIP() << "cannot mount a size-limited tmpfs here (needs root): " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    InjectFreeSpace("", 0);
    if (mounted_) umount(mount_point_.c_str());
  }

  testing::TempDir dir_;
  std::string mount_point_;
  bool mounted_ = false;
};

TEST_F(SmallVolume, ReportsSizeAndFreeBytes) {
  EXPECT_EQ(MountPointOf(mount_point_ + "/file"), mount_point_);
  const VolumeSpace empty = QueryVolumeSpace(mount_point_);
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.total_bytes, 16 << 20);
  EXPECT_EQ(empty.free_bytes, 16 << 20);

  {
    std::ofstream file(mount_point_ + "/four-mib", std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 4; ++i) file << block;
  }
  const VolumeSpace used = QueryVolumeSpace(mount_point_ + "/four-mib");
  ASSERT_TRUE(used.ok);
  EXPECT_EQ(used.total_bytes, 16 << 20);
  EXPECT_EQ(used.free_bytes, 12 << 20);
}

TEST_F(SmallVolume, InjectedFreeSpaceAppliesToThatVolumeOnly) {
  InjectFreeSpace(mount_point_, 0);
  EXPECT_EQ(QueryVolumeSpace(mount_point_).free_bytes, 0);
  EXPECT_EQ(QueryVolumeSpace(mount_point_ + "/.").free_bytes, 0);
  EXPECT_GT(QueryVolumeSpace(dir_.path()).free_bytes, 0);

  InjectFreeSpace(mount_point_, -1);
  EXPECT_EQ(QueryVolumeSpace(mount_point_).free_bytes, 16 << 20);
}

TEST(Volumes, SpaceOfMissingPathFails) {
  const VolumeSpace space = QueryVolumeSpace("/no/such/folder/anywhere");
  EXPECT_FALSE(space.ok);
  EXPECT_EQ(space.error, ENOENT);
}

}  // namespace
}  // namespace zv
