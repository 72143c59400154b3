#pragma once
// The process-wide run-time state every test reads. One object, owned by the
// application and passed by reference; written only on the GUI (main) thread.
// Workbench workers copy what they need when their run starts.

#include <array>
#include <cstdint>
#include <string>

#include "platform/file_io.h"

namespace zv {

struct RunSettings {
  // Mount point of the drive under test (a drive letter on other platforms).
  std::string TestDrive = "/";
  // Folder that holds the benchmark folder "_KVT_BENCH": the mount point when
  // writable, else a writable folder on the same filesystem (--drive names it).
  std::string TestRoot = "/";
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

// "<TestRoot>/_KVT_BENCH", the folder of both test files.
std::string BenchFolder(const RunSettings& settings);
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
