#pragma once
// Creation of the benchmark's test files. Writing the read or write test
// file is itself the sequential 4 MiB write measurement: its cells, its
// score field and, during a full run, its history row come from here.

#include <functional>
#include <stdexcept>
#include <string>

#include "core/host.h"
#include "core/run_settings.h"
#include "store/history_statements.h"

namespace zv {

// What test-file creation reads and writes besides the file itself.
struct TestFileContext {
  RunSettings& settings;
  Host& host;
  long double& seq_write_points;    // _Seq_Write_Points
  long double& seq_write64_points;  // _Seq_Write64KB_Points
  // Receives the sequential-write figures of every 4 MiB creation; stores
  // them as a detail row while a history row is open.
  std::function<void(const store::BenchmarkDetailRow&)> record;
};

// The folder of a test file could not be created: ends the action that
// asked for the file.
class TestFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sequential 4 MiB unbuffered writes of one prepared buffer until the test
// size is written or 90 s per GiB have passed. True when the whole size was
// written.
bool CreateTestFile1MB_Win(TestFileContext& context, const std::string& path);
// 64 KiB write-through writes from three prepared buffers; stores no row.
void CreateTestFile_64KB_Win(TestFileContext& context, const std::string& path);
// Create the file when it is missing or stale, then clear the stale flag
// (also when the creation failed).
void EnsureReadTestFile(TestFileContext& context);
void EnsureWriteTestFile(TestFileContext& context);

}  // namespace zv
