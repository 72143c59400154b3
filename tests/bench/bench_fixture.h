// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A benchmark on a tmpfs folder: run-time state pointing at its test files,
// a recording host, the two workbenches and short run lengths.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_context.h"
#include "core/run_settings.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"
#include "workbench/workbench.h"

namespace zv::testing {

class BenchFixture : public ::testing::Test {
 protected:
  BenchFixture() {
    settings.TestSizeGB = 1;
    UseTestDrive(settings, dir.path());
    settings.def_bench_RR_ms = 300;
    settings.def_bench_RW_ms = 300;
    settings.RandomReadRunMs = 300;
    read_workbench = std::make_unique<workbench::Workbench>(workbench::WorkbenchKind::Read, settings);
    write_workbench = std::make_unique<workbench::Workbench>(workbench::WorkbenchKind::Write, settings);
  }

  bench::BenchContext Context(SQLite::Database* db = nullptr) {
    bench::BenchContext context{settings, host, scores, db, Current_Bench_UID, *read_workbench, *write_workbench};
    context.pauses = {0, 0, 0};
    return context;
  }

  // The read test file of the test size, made once and shared by the tests
  // of a suite that only read it.
  static void MakeReadFile(const std::string& path, int64_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<char> chunk(1 << 20, 'z');
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(chunk.size()))
      std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
  }

  TempDir dir{"zv-bench"};
  RunSettings settings;
  RecordingHost host;
  bench::BenchScores scores;
  int64_t Current_Bench_UID = -1;
  std::unique_ptr<workbench::Workbench> read_workbench;
  std::unique_ptr<workbench::Workbench> write_workbench;
};

}  // namespace zv::testing
