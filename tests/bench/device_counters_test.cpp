// SPDX-License-Identifier: GPL-3.0-or-later
// The figures a test claims against the block device's own counters: a read
// test file on ext4 on a loop device of our own, read with a single-threaded
// read test and with the queue-depth workbench, each bracketed by the
// device's /sys/block/<loop>/stat.
//
// What the counters see: the test files are opened with O_DIRECT, so every
// request bypasses ext4's page cache and reaches the loop device as one
// request (random reads of 4 and 32 KiB are far below the device's largest
// request and, scattered over 1 GiB, never merge). The loop device counts
// the requests that arrive at it, before it serves them from its backing
// file, so whether it reads the image through the page cache (direct-io
// off, as attached here) or not changes nothing it counts. A sequential 4 MiB read is split into requests
// no larger than max_sectors_kb, so there only the bytes must agree and the
// device sees at least as many requests as the test made.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_context.h"
#include "bench/read_tests.h"
#include "core/run_settings.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/test_drive.h"
#include "workbench/workbench.h"

namespace zv {
namespace {

// The read half of /sys/block/<name>/stat (Documentation/block/stat.rst).
struct ReadCounters {
  int64_t requests = 0;  // read I/Os completed
  int64_t merges = 0;
  int64_t bytes = 0;     // sectors read, always in 512-byte units
};

ReadCounters ReadCountersOf(const std::string& device_name) {
  std::ifstream stat("/sys/block/" + device_name + "/stat");
  int64_t sectors = 0;
  ReadCounters counters;
  stat >> counters.requests >> counters.merges >> sectors;
  counters.bytes = sectors * 512;
  return counters;
}

ReadCounters Delta(const ReadCounters& before, const ReadCounters& after) {
  return {after.requests - before.requests, after.merges - before.merges, after.bytes - before.bytes};
}

bool WithinOnePercent(int64_t measured, int64_t claimed) {
  return claimed > 0 && std::llabs(measured - claimed) * 100 <= claimed;
}

class DeviceCounters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mount_ = std::make_unique<testing::ScratchMount>(testing::ScratchMount::LoopExt4(int64_t{1536} << 20, 512));
    if (!mount_->ok()) return;
    const std::string folder = mount_->path() + "/_KVT_BENCH";
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder + "/Bench_test.fileR.tst").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<char> chunk(1 << 20, 'z');
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), file), chunk.size());
    ASSERT_EQ(std::fflush(file), 0);
    ASSERT_EQ(fsync(fileno(file)), 0);
    std::fclose(file);
  }
  static void TearDownTestSuite() { mount_.reset(); }

  void SetUp() override {
    if (!mount_->ok()) GTEST_SKIP() << mount_->skip_reason();
    settings_.TestSizeGB = 1;
    testing::UseTestDrive(settings_, mount_->path());
    settings_.ReadTestFileStale = false;
    settings_.def_bench_RR_ms = 1500;
    settings_.RandomReadRunMs = 1500;
    read_workbench_ = std::make_unique<workbench::Workbench>(workbench::WorkbenchKind::Read, settings_);
    write_workbench_ = std::make_unique<workbench::Workbench>(workbench::WorkbenchKind::Write, settings_);
  }

  bench::BenchContext Context() {
    bench::BenchContext context{settings_, host_, scores_, nullptr, Current_Bench_UID_, *read_workbench_, *write_workbench_};
    context.pauses = {0, 0, 0};
    return context;
  }

  ReadCounters Now() const { return ReadCountersOf(mount_->device_name()); }

  static void Report(const char* test, int64_t claimed_bytes, int64_t claimed_requests, const ReadCounters& device) {
    std::printf("[ figures  ] %s: claimed %lld bytes in %lld requests; %s counted %lld bytes in %lld requests (%lld merged)\n", test,
                static_cast<long long>(claimed_bytes), static_cast<long long>(claimed_requests), mount_->device_name().c_str(),
                static_cast<long long>(device.bytes), static_cast<long long>(device.requests), static_cast<long long>(device.merges));
  }

  static std::unique_ptr<testing::ScratchMount> mount_;
  RunSettings settings_;
  testing::RecordingHost host_;
  bench::BenchScores scores_;
  int64_t Current_Bench_UID_ = -1;
  std::unique_ptr<workbench::Workbench> read_workbench_;
  std::unique_ptr<workbench::Workbench> write_workbench_;
};

std::unique_ptr<testing::ScratchMount> DeviceCounters::mount_;

TEST_F(DeviceCounters, SingleThreadedRandomReadMatchesTheDevice) {
  bench::BenchContext context = Context();
  const ReadCounters before = Now();
  ASSERT_TRUE(bench::RandomBlockRead(context, bench::TestById("32k"))) << ::testing::PrintToString(host_.Messages());
  const ReadCounters device = Delta(before, Now());
  ASSERT_EQ(context.results.size(), 1u);
  const store::BenchmarkDetailRow& row = context.results.back().row;
  const auto bytes = static_cast<int64_t>(std::llround(row.MB_read * 1048576.0));
  const int64_t requests = bytes / row.BlockSize;
  Report("32KB random read", bytes, requests, device);
  EXPECT_TRUE(WithinOnePercent(device.bytes, bytes));
  EXPECT_TRUE(WithinOnePercent(device.requests, requests));
}

// Once with the loop device reading its image with direct I/O and once
// through the page cache, as the suite's other tests read it: the device
// counts the same either way.
TEST_F(DeviceCounters, QueueDepthReadMatchesTheDevice) {
  for (const std::string direct_io : {"on", "off"}) {
    SCOPED_TRACE("loop direct-io " + direct_io);
    if (std::system(("losetup --direct-io=" + direct_io + " " + mount_->device() + " >/dev/null 2>&1").c_str()) != 0) {
      std::printf("[ figures  ] loop direct-io=%s can't be set here; that half is left out\n", direct_io.c_str());
      continue;
    }
    const ReadCounters before = Now();
    const workbench::WorkbenchTotals totals =
        workbench::RunQueueDepth({workbench::WorkbenchKind::Read, 4, 4096, read_workbench_->MaxRandom_Limit()}, settings_, host_)
            .totals;
    const ReadCounters device = Delta(before, Now());
    ASSERT_EQ(totals.NumThreads, 4);
    Report(("4KB random read QD4, loop direct-io " + direct_io).c_str(), totals.t_Bytes, totals.TimedRequests, device);
    EXPECT_TRUE(host_.Messages().empty()) << ::testing::PrintToString(host_.Messages());
    EXPECT_TRUE(WithinOnePercent(device.bytes, totals.t_Bytes));
    EXPECT_TRUE(WithinOnePercent(device.requests, totals.TimedRequests));
  }
}

TEST_F(DeviceCounters, SequentialReadMatchesTheDevicesBytes) {
  bench::BenchContext context = Context();
  const ReadCounters before = Now();
  ASSERT_TRUE(bench::SequentialRead(context, bench::TestById("seq-read"))) << ::testing::PrintToString(host_.Messages());
  const ReadCounters device = Delta(before, Now());
  ASSERT_EQ(context.results.size(), 1u);
  const store::BenchmarkDetailRow& row = context.results.back().row;
  const auto bytes = static_cast<int64_t>(std::llround(row.MB_read * 1048576.0));
  const int64_t requests = bytes / row.BlockSize;
  Report("4MB sequential read", bytes, requests, device);
  EXPECT_TRUE(WithinOnePercent(device.bytes, bytes));
  EXPECT_GE(device.requests, requests);
}

}  // namespace
}  // namespace zv
