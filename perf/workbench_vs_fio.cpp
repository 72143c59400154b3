// SPDX-License-Identifier: GPL-3.0-or-later
// The measurements fio_compare.sh holds against fio: one workbench run, the
// sequential 4 MiB read or the sequential 4 MiB write (test-file creation),
// on a file the script names, and the physical-drive test on a whole device
// (phy_vs_fio.sh). Prints "IOPS MB/s" on one line. A FILE lies in the
// benchmark folder ("_KVT_BENCH") of the drive under test, as the
// program's own test files do, and is measured under the same hold.
//
//   workbench_vs_fio phy-read     DEVICE QD MS
//   workbench_vs_fio random-read  FILE QD BLOCK MS [threads|io_uring]
//   workbench_vs_fio random-write FILE QD BLOCK MS [threads|io_uring]
//   workbench_vs_fio seq-read     FILE
//   workbench_vs_fio seq-write    FILE

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_context.h"
#include "bench/enterprise_tests.h"
#include "bench/read_tests.h"
#include "core/throughput.h"
#include "core/host.h"
#include "core/test_file_action.h"
#include "platform/file_facts.h"
#include "testfiles/test_files.h"
#include "workbench/workbench.h"
#include "quiet_host.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: workbench_vs_fio random-read|random-write FILE QD BLOCK MS [threads|io_uring] | seq-read|seq-write FILE | "
               "phy-read DEVICE QD MS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zv;
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  RunSettings settings;
  settings.ReadTestFileName = argv[2];
  settings.WriteTestFileName = argv[2];
  QuietHost host;
  const std::filesystem::path folder = std::filesystem::path(argv[2]).parent_path();
  const bool device = mode == "phy-read";
  if (!device && folder.filename() != zv::kBenchFolderName) {
    std::fprintf(stderr, "%s: the file must lie in a %s folder\n", argv[2], zv::kBenchFolderName);
    return 2;
  }
  if (!device) settings.TestRoot = folder.parent_path().string();
  const bool own_start = argc == 7 && std::string(argv[6]) == "io_uring";
  // A user's start takes its own hold; the others run under this one.
  std::unique_ptr<zv::TestFileAction> hold;
  if (!device && !own_start) {
    hold = std::make_unique<zv::TestFileAction>(settings);
    if (!hold->held()) {
      std::fprintf(stderr, "%s\n", hold->refusal().c_str());
      return 1;
    }
  }

  if (mode == "random-read" || mode == "random-write") {
    if (argc != 6 && argc != 7) return Usage();
    const std::string engine = argc == 7 ? argv[6] : "threads";
    if (engine != "threads" && engine != "io_uring") return Usage();
    const int qd = std::atoi(argv[3]);
    const int block = std::atoi(argv[4]);
    settings.def_bench_RR_ms = settings.def_bench_RW_ms = std::atoll(argv[5]);
    settings.def_bench_RW_maxMB = 1 << 30;  // fio has no cap: compare time-limited runs
    workbench::Workbench bench(mode == "random-read" ? workbench::WorkbenchKind::Read : workbench::WorkbenchKind::Write,
                               settings);
    workbench::WorkbenchTotals t;
    if (engine == "threads") {
      t = workbench::RunQueueDepth({bench.kind(), qd, block, bench.MaxRandom_Limit()}, settings, host).totals;
    } else {
      // A user's start: the benchmark's own start from code keeps threads.
      const auto item = workbench::Workbench::BlockSizeItemOf(std::to_string(block / 1024) + "K");
      if (!item) return Usage();
      bench.SetEngine(workbench::WorkbenchEngine::IoUring);
      bench.SetQueueDepth(qd);
      bench.SelectBlockSize(*item);
      if (!bench.Start(settings)) {
        std::fprintf(stderr, "%s\n", bench.Refusal().c_str());
        return 1;
      }
      workbench::WaitForWorkers(bench, host);
      t = bench.Totals();
    }
    if (t.TimedRequests == 0 || t.WorkersFailed > 0) {
      std::fprintf(stderr, "%s\n", t.Error.c_str());
      return 1;
    }
    std::printf("%.2Lf %.2Lf\n", t.t_IOPS, t.t_MBs);
    return 0;
  }
  if (mode == "phy-read") {
    if (argc != 5) return Usage();
    const int64_t size = FileOrDeviceSize(argv[2]);
    if (size <= 0) return 1;
    settings.PhysicalDriveName = argv[2];
    settings.PhysicalDriveSize = size;
    settings.def_bench_RR_ms = std::atoll(argv[4]);
    bench::BenchScores scores;
    int64_t uid = -1;
    workbench::Workbench read(workbench::WorkbenchKind::Read, settings), write(workbench::WorkbenchKind::Write, settings);
    bench::BenchContext context{settings, host, scores, nullptr, uid, read, write};
    if (!bench::Random4KBWinThreadPHY(context, bench::TestById(std::atoi(argv[3]) == 1 ? "4k-qd1-phy" : "4k-qd4-phy")))
      return 1;
    std::printf("%.2f %.2f\n", context.results[0].row.IOPS, context.results[0].row.MBs);
    return 0;
  }
  if (mode == "seq-read") {
    bench::BenchScores scores;
    int64_t uid = -1;
    workbench::Workbench read(workbench::WorkbenchKind::Read, settings), write(workbench::WorkbenchKind::Write, settings);
    bench::BenchContext context{settings, host, scores, nullptr, uid, read, write};
    if (!bench::SequentialRead(context, bench::TestById("seq-read"))) return 1;
    std::printf("%.2Lf %.2Lf\n", scores._Seq_Points / 4, scores._Seq_Points);
    return 0;
  }
  if (mode == "seq-write") {
    long double mbs = 0, unused = 0;
    TestFileContext files{settings, host, mbs, unused, {}};
    if (!CreateTestFileSeq4M(files, settings.WriteTestFileName)) return 1;
    std::printf("%.2Lf %.2Lf\n", mbs / 4, mbs);
    return 0;
  }
  return Usage();
}
