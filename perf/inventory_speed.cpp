// SPDX-License-Identifier: GPL-3.0-or-later
// Time of the inventory pass followed by the description of a drive, as the
// main window's first show runs them before it paints: the ten queries over
// sysfs and procfs, the six tables refilled in a fresh database, one join.
//
// Usage: inventory_speed [drive mount point, default /] [runs, default 20]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "store/database.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"
#include "quiet_host.h"

int main(int argc, char** argv) {
  const std::string drive = argc > 1 ? argv[1] : "/";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const std::string folder = "/dev/shm/zv-inventory-speed";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  QuietHost host;
  zv::store::Database db(folder + "/database.sqlite3");
  if (!db.CreateDataFiles(host)) return 1;
  zv::RunSettings settings;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const int64_t t0 = zv::QpcNow();
    zv::CollectWMIInfo(db.Sql(), settings, host);
    zv::SjekkDisk(db.Sql(), drive, settings, host);
    ms.push_back(static_cast<double>(zv::QpcElapsedMs(t0, zv::QpcNow())));
  }
  std::sort(ms.begin(), ms.end());
  std::printf("CollectWMIInfo + SjekkDisk(%s), %d runs: min %.2f ms, median %.2f ms, max %.2f ms\n", drive.c_str(), runs, ms.front(),
              ms[ms.size() / 2], ms.back());
  std::filesystem::remove_all(folder);
  return 0;
}
