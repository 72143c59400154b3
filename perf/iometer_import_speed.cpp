// SPDX-License-Identifier: GPL-3.0-or-later
// Import of a generated IOmeter result file of 200,000 lines (10,000 tests,
// each with its ALL, MANAGER, WORKER and DISK rows in the 80-field layout),
// against a peer measured in the same run: the same rows inserted by bare
// prepared statements with no file to read. Counts the commits the import
// makes (one per file), then imports many smaller files one after another
// and prints the resident memory after each, which must stay level.
//
// Usage: iometer_import_speed [lines, default 200000] [files, default 40]

#include <sqlite3.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "iometer/iometer_import.h"
#include "iometer/iometer_reader.h"
#include "platform/clock.h"
#include "quiet_host.h"
#include "store/database.h"

namespace {

constexpr int kLinesPerTest = 20;

std::string Row(const char* kind, int test, int fields) {
  std::string row = std::string(kind) + ",All,4K random " + std::to_string(test) + ",1,1,1";
  for (int f = 6; f < fields; ++f) row += "," + std::to_string((test * 31 + f * 7) % 100000) + ".123456";
  return row;
}

void WriteResultFile(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  out << "'Test Type,Test Description\r\n";
  for (int test = 0, written = 1; written + kLinesPerTest <= lines; ++test, written += kLinesPerTest) {
    out << test % 8 << ",test " << test << "\r\n'Version\r\n1.1.0\r\n'Time Stamp\r\n2016-02-29 23:59:59:999\r\n"
        << "'Access specifications\r\n'Access specification name,default assignment\r\n4K random,NONE\r\n"
        << "'size,% of size,% reads,% random,delay,burst,align,reply\r\n4096,100,67,100,0,1,4096,0\r\n"
        << "'End access specifications\r\n'Results\r\n'Target Type,Target Name\r\n";
    for (const char* kind : {"ALL", "MANAGER", "WORKER", "DISK"}) out << Row(kind, test, 80) << "\r\n";
    out << "'Time Stamp\r\n2016-03-01 00:09:59:998\r\n";
  }
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

int commits = 0;
int CountCommit(void*) {
  ++commits;
  return 0;
}

double ImportMs(zv::store::Database& db, const std::string& path, zv::iometer::ImportOutcome& outcome) {
  const int64_t t0 = zv::QpcNow();
  outcome = zv::iometer::ImportIometerFile(db, path, zv::iometer::ConvertImportPage({}).system);
  return static_cast<double>(zv::QpcElapsedMs(t0, zv::QpcNow()));
}

// The peer: the same number of entry and result rows through bare prepared
// statements in one transaction, with nothing read or converted.
double PeerMs(zv::store::Database& db, int64_t entries) {
  SQLite::Database& sql = db.Sql();
  const int64_t t0 = zv::QpcNow();
  SQLite::Transaction transaction(sql);
  SQLite::Statement entry(sql, "INSERT INTO IOMETER_ENTRY (FILENAME, ACCESS_SPEC, TS) VALUES ('peer', ?, ?)");
  SQLite::Statement result(sql,
                           "INSERT INTO IOMETER_RESULTS (ENTRY_ID, BENCHMARK, MANAGERS, WORKERS, DISKS, IOPS, IOPS_READ, "
                           "IOPS_WRITE, MBPS, MBPS_READ, MBPS_WRITE, AVG_RESPONSE_TIME, MAX_RESPONSE_TIME, BYTES_READ, "
                           "BYTES_WRITTEN, READ_IOS, WRITE_IOS, TESTFILESIZE, QD, CPU_UTILIZATION, TS) VALUES "
                           "(?, 'x', 1, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int64_t i = 0; i < entries; ++i) {
    entry.bind(1, "test");
    entry.bind(2, "2016-02-29 23:59:59.999");
    entry.exec();
    entry.reset();
    result.bind(1, sql.getLastInsertRowid());
    for (int p = 2; p <= 16; ++p) result.bind(p, 1234.5 + p);
    result.bind(17, "2016-03-01 00:09:59.998");
    result.exec();
    result.reset();
  }
  transaction.commit();
  return static_cast<double>(zv::QpcElapsedMs(t0, zv::QpcNow()));
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 200000;
  const int files = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;
  const std::string folder = "/dev/shm/zv-iometer-speed";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  QuietHost host;
  zv::store::Database db(folder + "/database.sqlite3");
  if (!db.CreateDataFiles(host) || !db.ProvisionInstallerTables(host)) return 1;
  sqlite3_commit_hook(db.Sql().getHandle(), CountCommit, nullptr);

  const std::string big = folder + "/big.csv";
  WriteResultFile(big, lines);
  zv::iometer::ImportOutcome outcome;
  const double import_ms = ImportMs(db, big, outcome);
  if (!outcome.ok) {
    std::fprintf(stderr, "import failed: %s\n", outcome.message.c_str());
    return 1;
  }
  const int import_commits = commits;
  double read_ms = 0;
  size_t tests = 0;
  {
    std::ifstream in(big, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int64_t r0 = zv::QpcNow();
    tests = zv::iometer::ReadIOmeterFile(bytes).tests.size();
    read_ms = static_cast<double>(zv::QpcElapsedMs(r0, zv::QpcNow()));
  }
  const double peer_ms = PeerMs(db, outcome.entries);
  std::printf("%d lines: %lld entries, %lld results in %.1f ms (%.0f lines/s, %.0f rows/s), %d commit(s)\n", lines,
              static_cast<long long>(outcome.entries), static_cast<long long>(outcome.results), import_ms,
              lines / (import_ms / 1000), (outcome.entries + outcome.results) / (import_ms / 1000), import_commits);
  std::printf("of which reading alone (%zu tests): %.1f ms\n", tests, read_ms);
  std::printf("peer (bare inserts of the same rows): %.1f ms; import / peer = %.2f\n", peer_ms, import_ms / peer_ms);

  // Many files in a row: the resident size after each stays level.
  const std::string small = folder + "/small.csv";
  WriteResultFile(small, 20000);
  long first_kib = 0, last_kib = 0, peak_kib = 0;
  for (int i = 0; i < files; ++i) {
    const std::string path = folder + "/run-" + std::to_string(i) + ".csv";
    std::filesystem::copy_file(small, path);
    ImportMs(db, path, outcome);
    std::filesystem::remove(path);
    if (!outcome.ok) return 1;
    const long kib = ResidentKiB();
    if (i == 1) first_kib = kib;  // after the statements' first use
    last_kib = kib;
    peak_kib = std::max(peak_kib, kib);
  }
  std::printf("%d files of 20000 lines: resident %ld KiB after file 2, %ld KiB after file %d (peak %ld KiB)\n", files,
              first_kib, last_kib, files, peak_kib);
  std::filesystem::remove_all(folder);
  return 0;
}
