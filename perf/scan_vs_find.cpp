// SPDX-License-Identifier: GPL-3.0-or-later
// The file distribution scan, FILES rows included, against
// `find DIR -printf '%s\n'` over the same generated tree: 100 folders of
// 1,000 files each (sizes spread over every size class, sparse so the tree
// is quick to make). Both run warm, alternately, several times; the medians
// and their ratio are printed, in wall-clock time and in processor time
// (user + system, which a loaded machine disturbs less). Target: the scan
// within 1.2 times find.
//
// Usage: scan_vs_find [parent folder, default /tmp] [rounds, default 5]

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filedist/distribution_scan.h"
#include "platform/clock.h"
#include "quiet_host.h"
#include "store/database.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

void MakeTree(const std::string& root) {
  uint32_t seed = 2011;
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string dir = root + "/d" + std::to_string(folder / 10) + "/" + std::to_string(folder);
    std::filesystem::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      seed = seed * 134775813 + 1;
      const off_t size = static_cast<off_t>(seed >> 14);  // 0 .. 256 KiB
      const std::string path = dir + "/file_" + std::to_string(file) + ".dat";
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ftruncate(fd, size) != 0) {
        std::perror(path.c_str());
        std::exit(1);
      }
      close(fd);
    }
  }
}

// User plus system time of this process or of its waited-for children.
double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parent = argc > 1 ? argv[1] : "/tmp";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string base = parent + "/zv-scan-perf-" + std::to_string(getpid());
  const std::string tree = base + "/tree";
  std::filesystem::create_directories(base + "/data");
  MakeTree(tree);

  QuietHost host;
  auto database = zv::store::Database::Open(host, base + "/data");
  if (!database || !database->CreateDataFiles(host) || !database->ProvisionInstallerTables(host)) return 1;
  const std::string find_command = "find '" + tree + "' -printf '%s\\n' > /dev/null";

  std::vector<double> scan_ms, find_ms, scan_cpu_ms, find_cpu_ms;
  int64_t found = 0;
  for (int round = -1; round < rounds; ++round) {  // round -1 warms the caches
    const double children0 = CpuMs(RUSAGE_CHILDREN);
    int64_t t0 = zv::QpcNow();
    if (std::system(find_command.c_str()) != 0) return 1;
    int64_t t1 = zv::QpcNow();
    const double children1 = CpuMs(RUSAGE_CHILDREN);
    const double self0 = CpuMs(RUSAGE_SELF);
    const zv::filedist::ScanOutcome outcome =
        zv::filedist::RunDistributionScan(database->Sql(), host, {tree, "*.*", true});
    int64_t t2 = zv::QpcNow();
    const double self1 = CpuMs(RUSAGE_SELF);
    if (!outcome.ok) return 1;
    found = outcome.tallies.cnt;
    if (round < 0) continue;
    find_ms.push_back(static_cast<double>(zv::QpcElapsedMs(t0, t1)));
    scan_ms.push_back(static_cast<double>(zv::QpcElapsedMs(t1, t2)));
    find_cpu_ms.push_back(children1 - children0);
    scan_cpu_ms.push_back(self1 - self0);
  }
  std::printf("files %lld, rounds %d\n", static_cast<long long>(found), rounds);
  std::printf("%-24s %12s %12s\n", "median", "wall ms", "cpu ms");
  std::printf("%-24s %12.1f %12.1f\n", "find -printf '%s\\n'", Median(find_ms), Median(find_cpu_ms));
  std::printf("%-24s %12.1f %12.1f\n", "scan with FILES rows", Median(scan_ms), Median(scan_cpu_ms));
  std::printf("%-24s %12.2f %12.2f   (target <= 1.20)\n", "ratio scan/find", Median(scan_ms) / Median(find_ms),
              Median(scan_cpu_ms) / Median(find_cpu_ms));
  database.reset();
  std::filesystem::remove_all(base);
  return 0;
}
