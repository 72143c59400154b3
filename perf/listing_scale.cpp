// SPDX-License-Identifier: GPL-3.0-or-later
// Long listings and exports at growing store sizes: an endurance log of
// 10^4 to 10^6 rows (10^7 with a fourth argument "7"), IOmeter stores of the
// same numbers of results, and file trees of 10^4 to 10^6 files. Each action
// runs zavodaz-cli as a child with stdout to /dev/null; its wall time and
// its own peak resident memory (wait4's rusage of that child alone) are
// printed with the growth from the size before. The log browser is opened
// offscreen in a child of its own (this program again, with --browser),
// scrolled to its end and sorted by a column.
//
// Goals: every listing and export under 64 MiB at every size; the export of
// 1.1 M rows whole over two sheets under 128 MiB; the browser under 64 MiB
// with 1 M rows.
//
// Usage: listing_scale [parent folder, default /tmp] [zavodaz-cli, default
// beside this program] [largest power of ten of the file trees, default 6]
// [largest power of ten of the log, default 6]

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/text_format.h"
#include "endurance/log_grid.h"
#include "endurance/ui/log_browser.h"
#include "quiet_host.h"
#include "store/database.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  double cpu_seconds = 0;  // user + system: what a loaded machine disturbs less
  double peak_mib = 0;
  int exit_code = 0;
};

// Runs `args` with stdout to /dev/null (stderr kept), and measures that child.
Measure Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  m.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

std::unique_ptr<zv::store::Database> NewStore(const std::string& home) {
  static QuietHost host;
  fs::remove_all(home);
  fs::create_directories(home + "/DATA");
  auto database = zv::store::Database::Open(host, home + "/DATA");
  if (!database || !database->CreateDataFiles(host) || !database->ProvisionInstallerTables(host)) std::exit(1);
  return database;
}

void FillLog(SQLite::Database& db, int64_t rows) {
  SQLite::Transaction transaction(db);
  SQLite::Statement insert(db,
                           "INSERT INTO Endurance_Log (Loop, TS, OP, NoOfFiles, ElapsedTimeInSeconds, MBWritten, "
                           "TicksCreateFiles, Hours, TicksDeleteFiles, RandomWrite_MB, RandomWrite_Ticks, Compression, "
                           "Deduplication) VALUES (?, strftime('%Y-%m-%d %H:%M:%f', 'now', ? || ' seconds'), "
                           "'Start loop', ?, ?, ?, ?, ?, ?, ?, ?, 5, 0)");
  for (int64_t i = 0; i < rows; ++i) {
    insert.bind(1, i / 3 + 1);
    insert.bind(2, std::to_string(-rows + i));
    insert.bind(3, 40 + i % 17);
    insert.bind(4, 12.345 + static_cast<double>(i % 1000) / 7);
    insert.bind(5, 1024.5 + static_cast<double>(i % 97));
    insert.bind(6, 1500 + i % 300);
    insert.bind(7, static_cast<double>(i) / 3600);
    insert.bind(8, 120 + i % 50);
    insert.bind(9, 64.25 + static_cast<double>(i % 13));
    insert.bind(10, 5000 + i % 700);
    insert.exec();
    insert.reset();
  }
  transaction.commit();
}

// One entry per 100 results, as a result file of 100 tests would make.
void FillIometer(SQLite::Database& db, int64_t results) {
  SQLite::Transaction transaction(db);
  SQLite::Statement entry(db,
                          "INSERT INTO IOMETER_ENTRY (USERID, FILENAME, ACCESS_SPEC, RAID, DRIVE_SPEC, CPU, "
                          "DRIVE_MAKE, INTERFACE, STORAGE_TYPE, TS) VALUES ('lab', ?, '4K; 100% Read; 100% random', "
                          "'0', 'SSD 480GB', 0, 1, 2, 1, '2024-01-01 10:00:00.000')");
  SQLite::Statement result(db,
                           "INSERT INTO IOMETER_RESULTS (ENTRY_ID, BENCHMARK, MANAGERS, WORKERS, DISKS, IOPS, "
                           "IOPS_READ, IOPS_WRITE, MBPS, MBPS_READ, MBPS_WRITE, AVG_RESPONSE_TIME, "
                           "MAX_RESPONSE_TIME, BYTES_READ, BYTES_WRITTEN, READ_IOS, WRITE_IOS, QD, CPU_UTILIZATION, "
                           "TS) VALUES (?, 'ALL', 1, 4, 1, ?, ?, 0, ?, ?, 0, 0.1234, 12.5, 123456789, 0, 30000, 0, "
                           "32, 12.5, '2024-01-01 10:00:00.000')");
  int64_t entry_id = 0;
  for (int64_t i = 0; i < results; ++i) {
    if (i % 100 == 0) {
      entry.bind(1, "results" + std::to_string(i / 100) + ".csv");
      entry.exec();
      entry.reset();
      entry_id = db.getLastInsertRowid();
    }
    const double iops = 1000.0 + static_cast<double>((i * 7919) % 100000);
    result.bind(1, entry_id);
    result.bind(2, iops);
    result.bind(3, iops);
    result.bind(4, iops / 256);
    result.bind(5, iops / 256);
    result.exec();
    result.reset();
  }
  transaction.commit();
}

// Empty files, 1,000 to a folder: the scan's cost is per name.
void MakeTree(const std::string& root, int64_t files) {
  for (int64_t i = 0; i < files; ++i) {
    const std::string folder = root + "/d" + std::to_string(i / 1000);
    if (i % 1000 == 0) fs::create_directories(folder);
    const int fd = open((folder + "/file_" + std::to_string(i) + ".dat").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) std::exit(1);
    close(fd);
  }
}

std::string Sizes(int64_t n) { return zv::FormatFixed(static_cast<long double>(n), 0); }

// One line of the table, with the growth from the previous size of the same action.
void Report(const std::string& action, int64_t size, const Measure& m) {
  static std::map<std::string, Measure> previous;
  std::string growth;
  if (const auto before = previous.find(action); before != previous.end()) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.1fx cpu %5.2fx memory", m.cpu_seconds / before->second.cpu_seconds,
                  m.peak_mib / before->second.peak_mib);
    growth = text;
  }
  previous[action] = m;
  std::printf("| %-28s | %11s | %9.2f s | %9.2f s | %8.1f MiB | %-27s |%s\n", action.c_str(), Sizes(size).c_str(),
              m.seconds, m.cpu_seconds, m.peak_mib, growth.c_str(), m.exit_code == 0 ? "" : (" exit " + std::to_string(m.exit_code)).c_str());
  std::fflush(stdout);
}

// The child: the browser over the log of `home`, shown offscreen, scrolled
// to its last row and sorted by "MB written" descending.
int RunBrowser(const std::string& home) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "listing_scale";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  SQLite::Database db(home + "/DATA/database.sqlite3", SQLite::OPEN_READONLY);
  const auto start = std::chrono::steady_clock::now();
  zv::ui::LogBrowser browser(zv::endurance::LogGrid::EnduranceLog(db));
  browser.show();
  app.processEvents();
  const double opened = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  browser.view()->verticalScrollBar()->setValue(browser.view()->verticalScrollBar()->maximum());
  app.processEvents();
  const auto sorting = std::chrono::steady_clock::now();
  browser.view()->sortByColumn(5, Qt::DescendingOrder);
  app.processEvents();
  const double sorted = std::chrono::duration<double>(std::chrono::steady_clock::now() - sorting).count();
  std::fprintf(stderr, "  browser: %d rows, opened in %.2f s, sorted in %.2f s\n", browser.model()->rowCount(), opened,
               sorted);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--browser") return RunBrowser(argv[2]);
  const std::string parent = argc > 1 ? argv[1] : "/tmp";
  const std::string cli =
      argc > 2 ? argv[2] : (fs::canonical("/proc/self/exe").parent_path() / "zavodaz-cli").string();
  const int tree_power = argc > 3 ? std::atoi(argv[3]) : 6;
  const int log_power = argc > 4 ? std::atoi(argv[4]) : 6;
  const std::string base = parent + "/zv-listing-scale-" + std::to_string(getpid());
  const std::string home = base + "/home";
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf("%s\n\n| %-28s | %11s | %11s | %11s | %12s | %-27s |\n|---|---|---|---|---|---|\n", cli.c_str(), "Action",
              "Rows", "Wall time", "CPU time", "Peak memory", "Growth");

  const auto cli_run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {cli, "--data-dir", home});
    return Run(args);
  };

  for (int power = 4; power <= log_power; ++power) {
    int64_t rows = 1;
    for (int i = 0; i < power; ++i) rows *= 10;
    {
      auto database = NewStore(home);
      FillLog(database->Sql(), rows);
    }
    Report("endurance log", rows, cli_run({"endurance", "log"}));
    Report("endurance log --json", rows, cli_run({"endurance", "log", "--json"}));
    Report("endurance log | head -1", rows,
           Run({"/bin/sh", "-c", "'" + cli + "' --data-dir '" + home + "' endurance log | head -1"}));
    if (power <= 6) {
      Report("endurance export", rows, cli_run({"endurance", "export", base + "/log.xlsx"}));
      Report("log browser", rows, Run({self, "--browser", home}));
    }
  }
  {
    // Past one sheet: 1.1 M rows.
    auto database = NewStore(home);
    FillLog(database->Sql(), 1100000);
  }
  Report("endurance export (2 sheets)", 1100000, cli_run({"endurance", "export", base + "/log.xlsx"}));
  std::printf("|  workbook: %ju bytes |\n", static_cast<uintmax_t>(fs::exists(base + "/log.xlsx") ? fs::file_size(base + "/log.xlsx") : 0));

  for (int power = 4; power <= 6; ++power) {
    int64_t results = 1;
    for (int i = 0; i < power; ++i) results *= 10;
    {
      auto database = NewStore(home);
      FillIometer(database->Sql(), results);
    }
    Report("iometer list", results, cli_run({"iometer", "list"}));
    Report("iometer list --json", results, cli_run({"iometer", "list", "--json"}));
    Report("iometer entries --json", results / 100, cli_run({"iometer", "entries", "--json"}));
  }

  NewStore(home);
  const std::string small_tree = base + "/small";
  MakeTree(small_tree, 10000);
  Report("scan (fresh store)", 10000, cli_run({"scan", small_tree, "--recursive"}));
  for (int power = 4; power <= tree_power; ++power) {
    int64_t files = 1;
    for (int i = 0; i < power; ++i) files *= 10;
    const std::string tree = base + "/tree";
    fs::remove_all(tree);
    MakeTree(tree, files);
    Report("scan --list", files, cli_run({"scan", tree, "--recursive", "--list"}));
    Report("scan --list --json", files, cli_run({"scan", tree, "--recursive", "--list", "--json"}));
    const auto database_bytes = [&] {
      std::uintmax_t bytes = 0;
      for (const char* suffix : {"", "-wal"})
        if (fs::exists(home + "/DATA/database.sqlite3" + suffix))
          bytes += fs::file_size(home + "/DATA/database.sqlite3" + std::string(suffix));
      return bytes;
    };
    const std::uintmax_t after_big = database_bytes();
    Report("then a 10,000-file scan", 10000, cli_run({"scan", small_tree, "--recursive"}));
    std::printf("|  database: %.1f MiB after the scan of %s files, %.1f MiB after the next one of 10,000 |\n",
                static_cast<double>(after_big) / 1048576, Sizes(files).c_str(),
                static_cast<double>(database_bytes()) / 1048576);
    Report("and another 10,000-file scan", 10000, cli_run({"scan", small_tree, "--recursive"}));
  }
  fs::remove_all(base);
  return 0;
}
