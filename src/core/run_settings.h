// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide run-time state every test reads. One object, owned by the
// application and passed by reference; written only on the GUI (main) thread.
// Workbench workers copy what they need when their run starts.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_io.h"
#include "platform/owned_folder.h"

namespace zv {

// The folders of the drive under test that actions write in, each opened as a
// handle on first use and kept until the drive changes, so a path swapped
// for a link meanwhile redirects nothing. Null until first used.
struct DriveFolders {
  std::shared_ptr<OwnedFolder> bench;  // _KVT_BENCH: the test files, the TRIM files
  std::shared_ptr<OwnedFolder> test;   // TEST: endurance files, bigfile.txt, TEST.MD5
  // The test files kept in `bench` by an earlier session were looked at:
  // once per drive, since this session's own writes change them.
  bool kept_files_adopted = false;
};

struct RunSettings {
  // Mount point of the drive under test (a drive letter on other platforms).
  std::string TestDrive = "/";
  // The drive under test: the folder that holds "_KVT_BENCH" and "TEST" (the
  // current folder, --drive, or the drive selector's choice). Every file an
  // action writes lies below it.
  std::string TestRoot = "/";
  DriveFolders Folders;
  int64_t TestSizeGB = 1;
  std::array<std::string, 10> TestFileBaseNames{"Bench_test.file", "Bench_test.file", "Bench_test.file",
                                                "Bench_test.file", "Bench_test.file", "Bench_test.file",
                                                "Bench_test.file", "Bench_test.file", "Bench_test.file",
                                                "Bench_test.file"};
  std::string ReadTestFileName = "Bench_1GB.fileR";
  std::string WriteTestFileName = "Bench_1GB.fileW";
  int32_t CompressionLevel = 5;
  bool RandomizeCompressibility = false;
  bool AllowDeduplication = true;
  bool EnterpriseMode = false;
  bool DeveloperMode = false;
  int32_t MaxQD = 64;
  bool ReadTestFileStale = true;
  bool WriteTestFileStale = true;
  bool recreate_files_each_benchmark = true;
  // The test files stay when the session ends, stamped, for the next one.
  bool KeepTestFiles = false;
  bool Enable_Write_Through = false;
  uint32_t RandomIOFlags = kRandomIoFlags;
  int64_t RandomReadRunMs = 15000;
  int64_t def_bench_RR_ms = 12500;
  int64_t def_bench_RW_ms = 8000;
  int64_t def_bench_RW_maxMB = 640;
  int64_t def_bench_MixedIO_ms = 12500;
  int64_t endurance_RW_duration_ms = 5000;
  int64_t endurance_pause_ms = 10000;
  int64_t endurance_delete_delay_ms = 500;
  int64_t EnterpriseRandomWriteMs = 60000;
  bool StopRequested = false;
  // Held by ActionGuard while an action uses a test file or a drive.
  bool ActionRunning = false;
  // Number of the next TRIM file; numbers go on across actions, never reset.
  int32_t TrimFileCounter = 1;

  std::string DriveModel;
  std::string DriveFirmware;
  std::string DriveSizeText;
  std::string StorageDriver;
  std::string DriveOrom;
  std::string PhysicalDriveName;
  int32_t DriveIndex = -1;
  int64_t PhysicalDriveSize = -1;
  bool VolumeCompressed = false;

  std::string OsDescription = "N/A";
  std::string BoardProduct = "N/A";
  std::string BiosVersion = "N/A";
  std::string CpuSocket = "N/A";
  std::string CpuCores = "N/A";

  std::string EditionCaption = "Professional Edition";
};

// Test-file naming: a size selection 1..10 (the test-size drop-down's item
// index plus one; anything else counts as 1) sets TestSizeGB and both
// test-file paths below BenchFolder. The names do not depend on the size.
void SetTestSize(RunSettings& settings, int selection);
// The selection whose size is `size_gb`; 0 (which counts as 1 GiB) when no
// selection has that size.
int TestSizeSelection(int64_t size_gb);
// Assigns Enable_Write_Through and the RandomIOFlags that follow it; the
// settings persistence and the command line share the rule.
inline void SetEnableWriteThrough(RunSettings& settings, bool enabled) {
  settings.Enable_Write_Through = enabled;
  settings.RandomIOFlags = enabled ? kRandomIoFlagsWriteThrough : kRandomIoFlags;
}

// The folder of both test files: the opened benchmark folder's path, else
// "<TestRoot>/_KVT_BENCH".
std::string BenchFolder(const RunSettings& settings);
// The folder names below TestRoot.
inline constexpr const char* kBenchFolderName = "_KVT_BENCH";
inline constexpr const char* kTestFolderName = "TEST";
// The benchmark folder of the drive under test, opened (made when missing) on
// first use and kept; where another user's folder has the name, one of ours
// beside it, and the test-file names follow it. Check ok() and error().
std::shared_ptr<OwnedFolder> UseBenchFolder(RunSettings& settings);
// The same for the TEST folder.
std::shared_ptr<OwnedFolder> UseTestFolder(RunSettings& settings);
// A test file of the benchmark folder by its path, opened relative to the
// folder's handle: fails (EBADF) while the folder was never opened, and for a
// path outside it.
TestFile OpenBenchFile(const RunSettings& settings, const std::string& path, const OpenMode& mode);
// The entry name of `path` in the opened benchmark folder; "" when `path` is
// not one of its files or the folder was never opened.
std::string BenchEntry(const RunSettings& settings, const std::string& path);
// The size of such a file; -1 when it is not there (or the folder isn't open).
int64_t BenchFileSize(const RunSettings& settings, const std::string& path);
// Deletes such a file; true when it is gone.
bool DeleteBenchFile(const RunSettings& settings, const std::string& path);
// The folder that receives the benchmark folder on a volume: the mount point
// when this user may write there, else the home folder when it lies on that
// volume, else the mount point (creating the folder then fails and says so).
std::string SelectTestRoot(const std::string& mount_point);
// The drive selector's choice: TestDrive := `mount_point`, TestRoot chosen
// for it, the test-file names renewed for the current size.
void SetTestDrive(RunSettings& settings, const std::string& mount_point);
// A folder chosen by path (--drive PATH): the benchmark folder is made inside
// it and TestDrive is the mount point that holds it.
void SetTestFolder(RunSettings& settings, const std::string& folder);

}  // namespace zv
