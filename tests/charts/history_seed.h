// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stored runs for the chart tests: a run of a drive at a time, complete or
// not, with the detail rows a full benchmark writes. Every MB/s figure of a
// run derives from its `mbs` so a test can tell runs and averages apart.

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "store/database.h"
#include "store/history_statements.h"
#include "store/note_statements.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::testing {

class HistorySeed {
 public:
  // The database lies in dir/DATA, where a program started with
  // ZAVODAZ_HOME=dir finds it.
  HistorySeed() {
    std::filesystem::create_directory(dir.File("DATA"));
    database = store::Database::Open(host, dir.File("DATA"));
    if (!database || !database->CreateDataFiles(host)) throw std::runtime_error("no database");
  }

  SQLite::Database& sql() { return database->Sql(); }

  // A full run that creates its read file first: that creation's
  // sequential write 3 mbs, then sequential read `mbs`, random 4K reads at
  // QD1, 4 and 16 mbs/100, mbs/50 and mbs/25, random 32K and 128K reads,
  // the write test's sequential write mbs/2 and a random 4K write; scores
  // mbs, mbs/2 and 1.5 mbs. Response times and IOPS follow from the MB/s.
  // `drive` is the model; the run measured the mount point `volume`.
  int64_t AddRun(const std::string& drive, const std::string& ts, double mbs, bool complete = true) {
    store::BenchmarkRow row;
    row.DRIVE = drive;
    row.VOLUME = volume;
    row.TESTSIZE_GB = 1;
    row.COMPRESSION = 0;
    const int64_t uid = store::InsertBenchmark(sql(), row);
    const auto detail = [&](const char* description, const char* seq, const char* mix, int64_t block, int64_t qd,
                            double value) {
      store::BenchmarkDetailRow d;
      d.Description = description;
      d.Seq_Random = seq;
      d.ReadWriteMix = mix;
      d.BlockSize = block;
      d.QD = qd;
      d.MBs = value;
      d.MB_read = value * 8;
      d.IOPS = value * 1048576 / double(block);
      d.RespTime = 1000 / d.IOPS;
      store::InsertBenchmarkDetail(sql(), uid, d);
    };
    detail("Full, 4MB Seq write", "Seq", "Write", 4194304, 1, mbs * 3);
    detail("Full, 4MB Seq read", "Seq", "Read", 4194304, 1, mbs);
    detail("Full, 4KB random", "Random", "Read", 4096, 1, mbs / 100);
    detail("Full, 4KB random QD4", "Random", "Read", 4096, 4, mbs / 50);
    detail("Full, 4KB random QD16", "Random", "Read", 4096, 16, mbs / 25);
    detail("Full, 32KB random read", "Random", "Read", 32768, 1, mbs / 10);
    detail("Full, 128KB random read", "Random", "Read", 131072, 1, mbs / 5);
    detail("Full, 4MB Seq write", "Seq", "Write", 4194304, 1, mbs / 2);
    detail("Full, 4KB random write", "Random", "Write", 4096, 1, mbs / 200);
    store::CloseBenchmark(sql(), uid, mbs, mbs / 2, mbs * 1.5, complete);
    SQLite::Statement mark(sql(), "UPDATE MyBenchmarks SET TS = :TS WHERE UID = :UID");
    mark.bind(":TS", ts);
    mark.bind(":UID", uid);
    mark.exec();
    return uid;
  }

  // A plausibility note stored with run `uid`, as a run stores it.
  void AddNote(int64_t uid, const std::string& test, const std::string& code, const std::string& text) {
    store::InsertBenchmarkNote(sql(), uid, {test, code, text});
  }

  std::string volume = "/mnt/bench";
  TempDir dir{"zv-charts"};
  RecordingHost host;
  std::unique_ptr<store::Database> database;
};

// "2026-01-DD 10:00:00.000" for day 1..31, later months beyond.
inline std::string Day(int day, const char* time = "10:00:00.000") {
  const int month = 1 + (day - 1) / 28;
  const int in_month = 1 + (day - 1) % 28;
  char text[40];
  std::snprintf(text, sizeof text, "2026-%02d-%02d %s", month, in_month, time);
  return text;
}

// A drive's history as a user collects it: fifteen runs over five weeks
// with a 9 % drop, one run made in a virtual machine (noted), two runs on
// its last day, a stopped run, and another drive.
// READ, WRITE and the random reads differ by up to a factor of 200.
inline void SeedSeveralRuns(HistorySeed& seed) {
  seed.AddRun("Crucial MX500 1TB", Day(20), 512);
  const double rates[] = {531, 528, 540, 536, 487, 489, 533, 538, 529, 541, 544, 537, 546, 539};
  for (int i = 0; i < 14; ++i) {
    const int64_t uid = seed.AddRun("Samsung SSD 860 EVO 500GB", Day(1 + 2 * i + (i > 6 ? 4 : 0)), rates[i]);
    if (i == 9)
      for (const char* test : {"Full, 4MB Seq read", "Full, 4KB random"})
        seed.AddNote(uid, test, "host-cache", "the host may cache");
  }
  seed.AddRun("Samsung SSD 860 EVO 500GB", Day(31, "18:45:10.000"), 548);
  seed.AddRun("Samsung SSD 860 EVO 500GB", Day(34), 12, /*complete=*/false);
}

}  // namespace zv::testing
