// SPDX-License-Identifier: GPL-3.0-or-later
// The identity a run records, read from a recorded machine: every drive gets
// a name that tells it apart, model text or not.

#include "sysinfo/run_identity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace zv {
namespace {

// Joins the build-time ZV_FIXTURES_DIR macro with the name of a recorded machine tree.
std::string Fixture(const char* name) { return std::string(ZV_FIXTURES_DIR) + "/" + name; }

// One recorded tree holds every case, and each test root resolves to the filesystem that holds it.
// Memory filesystems are named "<type> at <mount>" with no block device. A loop device is named
// with its backing image. A disk without model text is named by its bus and kernel name.
TEST(RunIdentity, EveryDriveHasANameThatTellsItApart) {
  struct Case {
    const char* test_root;
    const char* drive_name;
    const char* block_device;
    const char* fs_type;
  };
  const Case cases[] = {
      {"/mnt/ram/bench", "tmpfs at /mnt/ram", "", "tmpfs"},
      {"/mnt/ramfs", "ramfs at /mnt/ramfs", "", "ramfs"},
      {"/mnt/cached", "loop0 over /var/lib/images/cached.img", "/dev/loop0", "ext4"},
      {"/home/user", "virtio disk vda", "/dev/vda", "ext4"},
      {"/srv", "Samsung SSD 860", "/dev/sda1", "ext4"},
  };
  for (const Case& c : cases) {
    // Settings are rebuilt per case so only TestRoot differs; the kind and engine passed here are
    // not checked.
    RunSettings settings;
    settings.TestRoot = c.test_root;
    const store::RunIdentityRow identity = GatherRunIdentity(settings, "benchmark", "threads", Fixture("drives-memory-loop"));
    EXPECT_EQ(identity.DRIVE_NAME, c.drive_name) << c.test_root;
    EXPECT_EQ(identity.BLOCK_DEVICE, c.block_device) << c.test_root;
    EXPECT_EQ(identity.FS_TYPE, c.fs_type) << c.test_root;
  }
}

// Kind and engine pass through verbatim, numeric settings land in their own columns, and a run
// that has only been gathered carries no end time.
TEST(RunIdentity, TheRunSaysWhatMeasuredWhenAndWithWhichSettings) {
  RunSettings settings;
  settings.TestRoot = "/";
  settings.TestSizeGB = 4;
  settings.CompressionLevel = 2;
  settings.def_bench_RR_ms = 1000;
  settings.Enable_Write_Through = true;
  const store::RunIdentityRow identity = GatherRunIdentity(settings, "workbench", "io_uring", Fixture("sys-ata-udev"));
  EXPECT_EQ(identity.KIND, "workbench");
  EXPECT_EQ(identity.ENGINE, "io_uring");
  EXPECT_GE(identity.ENGINE_VERSION, 2);
  EXPECT_FALSE(identity.PROGRAM_VERSION.empty());
  EXPECT_EQ(identity.TEST_SIZE_GB, 4);
  EXPECT_EQ(identity.COMPRESSION, 2);
  EXPECT_FALSE(identity.ENDED_UTC.has_value());
  // "2026-12-17T17:35:41Z"
  ASSERT_EQ(identity.STARTED_UTC.size(), 20u) << identity.STARTED_UTC;
  // In the 20-character form YYYY-MM-DDTHH:MM:SSZ, the ten date characters are followed by 'T' at
  // index 10, and the trailing 'Z' marks UTC.
  EXPECT_EQ(identity.STARTED_UTC[10], 'T');
  EXPECT_EQ(identity.STARTED_UTC.back(), 'Z');
  // SETTINGS holds the settings as JSON text, so fields with no column of their own, such as
  // def_bench_RR_ms and Enable_Write_Through, are still recorded. parse throws on malformed text,
  // which fails the test.
  const nlohmann::json figures = nlohmann::json::parse(identity.SETTINGS);
  EXPECT_EQ(figures["def_bench_RR_ms"], 1000);
  EXPECT_EQ(figures["Enable_Write_Through"], true);
}

}  // namespace
}  // namespace zv
