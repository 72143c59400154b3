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
  // Mount point of the drive under test (the spec's drive letter).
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

}  // namespace zv
