// SPDX-License-Identifier: GPL-3.0-or-later
// The history listing and the charts on stores of 1,000, 10,000 and 100,000
// runs. Each store is made by the programs under test (their start-up
// statements make the schema and its indexes), then filled with synthetic
// runs shaped like real ones (eleven test rows, the identity and percentile
// rows where the schema has their tables) in one transaction. Every action
// runs as a child process; its time and peak resident memory (wait4's
// ru_maxrss) are printed, and its processor time beside, which a shared
// machine's load does not inflate; the growth from one size to the next is
// that of the processor time. An
// action that takes longer than the time limit is stopped and shown as such.
//
// Usage: store_scale [--cli PATH] [--gui PATH] [--limit-s N] [--work DIR] [--keep] [sizes...]
// (defaults: the programs beside this one, 120 s, /tmp, 1000 10000 100000;
// --keep leaves each store in DIR for a closer look)

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One child's results. The wall time runs from just before fork to the reap, so fork and exec are
// included.
struct Measure {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system: what a busy machine does not inflate
  // This comes from ru_maxrss, which Linux reports in kilobytes. main divides it by 1024 to print
  // MiB.
  long peak_kib = 0;
  int exit_code = 0;
  bool stopped = false;  // over the time limit
};

// Runs `argv` with stdout and stderr on /dev/null, ZAVODAZ_HOME set to `home`.
Measure RunChild(const std::vector<std::string>& argv, const std::string& home, int limit_s) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  // In the child, both output streams go to /dev/null and the two variables are set before execv.
  // If execv fails, the child exits with 127, which shows in the exit column.
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("ZAVODAZ_HOME", home.c_str(), 1);
    // The offscreen platform lets the chart program draw its PNG without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Measure m;
  int status = 0;
  rusage usage{};
  // wait4 with WNOHANG returns 0 while the child is still running, so this polls every 2 ms. Past
  // the limit, SIGKILL is sent and a blocking wait4 reaps the child and fills its rusage. A killed
  // child gets exit code 128 + 9 = 137.
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limit_s)) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      m.stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_kib = usage.ru_maxrss;
  // Whole seconds and microseconds are summed separately. For example, 1.4 s user and 0.7 s system
  // add up to 2 s plus 1.1e6 µs, which is 3.1 s.
  m.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A normal exit keeps its status. A signal becomes 128 plus the signal number, as a shell
  // reports it.
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

// These are the columns one synthetic drive gives to each run row and identity row.
struct DriveShape {
  const char* model;   // DRIVE ("" for a drive without a model)
  const char* volume;  // VOLUME, the mount point
  const char* block_device;
  const char* name;  // the identity's drive name
};

constexpr DriveShape kDrives[] = {
    {"Samsung SSD 870 EVO 1TB", "/", "/dev/sda", "Samsung SSD 870 EVO 1TB"},
    {"WDC WD40EFRX-68N32N0", "/srv/data", "/dev/sdb", "WDC WD40EFRX-68N32N0"},
    {"INTEL SSDPEKNW010T8", "/home", "/dev/nvme0n1", "INTEL SSDPEKNW010T8"},
    {"", "/mnt/a", "", "tmpfs at /mnt/a"},
    {"", "/mnt/b", "", "tmpfs at /mnt/b"},
    {"", "/mnt/img", "/dev/loop0", "loop0 over /img/x.img"},
    {"CT1000MX500SSD1", "/media/usb", "/dev/sdc", "CT1000MX500SSD1"},
    {"KINGSTON SA400S37480G", "/var", "/dev/sdd", "KINGSTON SA400S37480G"},
    {"Samsung SSD 980 PRO 2TB", "/opt", "/dev/nvme1n1", "Samsung SSD 980 PRO 2TB"},
    {"ST2000DM008-2FR102", "/backup", "/dev/sde", "ST2000DM008-2FR102"},
};
// There are ten shapes. FillStore picks run i's drive as i % 10, so each shape owns every tenth
// run.
constexpr int kDriveCount = sizeof(kDrives) / sizeof(kDrives[0]);

// id fills TEST_ID in the percentile rows. Only tests with threaded set get percentile rows.
struct TestShape {
  const char* id;
  const char* description;
  const char* seq;
  const char* mix;
  int block;
  int qd;
  double mbs;
  bool threaded;
};

// A full run's rows in the order it stores them: the read file's creation
// first, the write test's sequential write later.
constexpr TestShape kTests[] = {
    {"seq-write", "Full, 4MB Seq write", "Seq", "Write", 4194304, 1, 480, false},
    {"seq-read", "Full, 4MB Seq read", "Seq", "Read", 4194304, 1, 520, false},
    {"4k", "4K random read", "Random", "Read", 4096, 1, 38, false},
    {"4k-qd4", "4K random read QD4", "Random", "Read", 4096, 4, 120, true},
    {"4k-qd16", "4K random read QD16", "Random", "Read", 4096, 16, 310, true},
    {"32k", "32K random read", "Random", "Read", 32768, 1, 180, false},
    {"128k", "128K random read", "Random", "Read", 131072, 1, 350, false},
    {"seq-write", "Full, 4MB Seq write", "Seq", "Write", 4194304, 1, 470, false},
    {"4k-write", "4K random write", "Random", "Write", 4096, 1, 90, false},
    {"4k-qd4-write", "4K random write QD4", "Random", "Write", 4096, 4, 210, true},
    {"4k-qd16-write", "4K random write QD16", "Random", "Write", 4096, 16, 290, true},
};

// There are eleven tests. A stopped run stores only the first seven, which end with the 128K read.
constexpr int kTestCount = sizeof(kTests) / sizeof(kTests[0]);

// This returns true when sqlite_master has a table of that name, so FillStore can adapt to the
// schema the programs made.
bool TableExists(SQLite::Database& db, const char* name) {
  SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  q.bind(1, name);
  return q.executeStep();
}

// The database is opened read-write without create, so the programs must already have made the
// store. Every run goes into one transaction, so a throw before the commit leaves the store
// unfilled.
void FillStore(const std::string& path, int runs) {
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  const bool identity = TableExists(db, "RunIdentity");
  const bool extra = TableExists(db, "MyBenchmarksDataExtra");
  SQLite::Transaction transaction(db);
  SQLite::Statement run(db,
                        "INSERT INTO MyBenchmarks (TS, COMPRESSION, TESTSIZE_GB, DRIVE, FW, MB, CPU, DRIVER, "
                        "BENCHTYPE, READ_PTS, WRITE_PTS, TOTAL_PTS, GB_FREE_GB, CAPACITY_GB, VOLUME, NOTES, "
                        "Completed) VALUES (?, ?, 1, ?, '1B6Q', 'PRIME B450M-A', 'AMD Ryzen 5 3600 6-Core', "
                        "'ahci', 'NORMAL', ?, ?, ?, 400000, 953869, ?, '', ?)");
  SQLite::Statement detail(db,
                           "INSERT INTO MyBenchmarksData (FK_UID, Description, Seq_Random, ReadWriteMix, BlockSize, "
                           "QD, RespTime, MB_read, IOPS, MBs, RespTime_Min_ms, RespTime_Max_ms) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // These stay null when their tables are missing. The `if (who)` and `if (percentiles && ...)`
  // guards then skip those rows.
  std::unique_ptr<SQLite::Statement> who, percentiles;
  if (identity)
    who = std::make_unique<SQLite::Statement>(
        db,
        "INSERT INTO RunIdentity (FK_UID, PROGRAM_VERSION, ENGINE, ENGINE_VERSION, HOST, KERNEL, STARTED_UTC, "
        "ENDED_UTC, DRIVE_NAME, MODEL, FIRMWARE, SERIAL, BLOCK_DEVICE, MOUNT_POINT, FS_TYPE, CAPACITY_BYTES, "
        "TEST_SIZE_GB, COMPRESSION, SETTINGS) VALUES (?, '1.4.0', 'threads', 2, 'lab-7', '6.1.0-18-amd64', ?, ?, ?, "
        "?, '1B6Q', 'S5Y1NX0T123456', ?, ?, 'ext4', 1000204886016, 1, ?, '{\"def_bench_RR_ms\":12500}')");
  if (extra)
    percentiles = std::make_unique<SQLite::Statement>(
        db, "INSERT INTO MyBenchmarksDataExtra (FK_DATA_UID, FK_UID, TEST_ID, RespTime_p50_ms, RespTime_p90_ms, "
            "RespTime_p99_ms, RespTime_p99_9_ms, RespTime_p99_99_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < runs; ++i) {
    const DriveShape& drive = kDrives[i % kDriveCount];
    // One run every 20 minutes from the start of 2021: 100,000 runs span four years.
    const std::time_t at = 1609459200 + std::time_t(i) * 1200;
    char ts[32];
    std::strftime(ts, sizeof ts, "%Y-%m-%d %H:%M:%S.000", std::gmtime(&at));
    char utc[32];
    // TS gets millisecond text, while the identity row gets ISO UTC. STARTED_UTC and ENDED_UTC
    // share the same instant.
    std::strftime(utc, sizeof utc, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&at));
    // Every fiftieth run (i = 49, 99, ...) counts as stopped, which is 2 % of the store.
    const bool complete = i % 50 != 49;
    // scale cycles through 1.00 to 1.06 with i % 7, so points and speeds vary a little from run to
    // run.
    const double scale = 1 + (i % 7) * 0.01;
    run.bind(1, ts);
    run.bind(2, i % 6);
    run.bind(3, drive.model);
    run.bind(4, 1500 * scale);
    if (complete) {
      run.bind(5, 1300 * scale);
      run.bind(6, 2800 * scale);
    } else {
      // bind with no value stores NULL, so a stopped run has no write or total points.
      run.bind(5);
      run.bind(6);
    }
    run.bind(7, drive.volume);
    run.bind(8, complete ? 1 : 0);
    run.exec();
    run.reset();
    // This run's rowid is the FK_UID for its identity, detail and percentile rows.
    const int64_t uid = db.getLastInsertRowid();
    if (who) {
      who->bind(1, uid);
      who->bind(2, utc);
      who->bind(3, utc);
      who->bind(4, drive.name);
      who->bind(5, drive.model);
      who->bind(6, drive.block_device);
      who->bind(7, drive.volume);
      who->bind(8, i % 6);
      who->exec();
      who->reset();
    }
    // A stopped run has its read half only.
    const int stored_tests = complete ? kTestCount : 7;
    for (int t = 0; t < stored_tests; ++t) {
      const TestShape& test = kTests[t];
      const double mbs = test.mbs * scale;
      // For example, the 4K test at 38 MB/s and scale 1 gives 38 × 1048576 / 4096 = 9,728 IOPS.
      const double iops = mbs * 1048576 / test.block;
      detail.bind(1, uid);
      detail.bind(2, test.description);
      detail.bind(3, test.seq);
      detail.bind(4, test.mix);
      detail.bind(5, test.block);
      detail.bind(6, test.qd);
      // RespTime is milliseconds per I/O times the queue depth. For the 4K QD4 test at 120 MB/s
      // that is 1000 / 30,720 × 4 ≈ 0.13 ms.
      detail.bind(7, 1000 / iops * test.qd);
      detail.bind(8, mbs * 10);
      detail.bind(9, iops);
      detail.bind(10, mbs);
      detail.bind(11, 0.02);
      detail.bind(12, 4.5);
      detail.exec();
      detail.reset();
      // Four of the eleven tests are threaded, so a complete run gets four percentile rows and a
      // stopped run gets two.
      if (percentiles && test.threaded) {
        // This must come right after detail.exec, so that FK_DATA_UID is the detail row just
        // inserted.
        percentiles->bind(1, db.getLastInsertRowid());
        percentiles->bind(2, uid);
        percentiles->bind(3, test.id);
        // The five percentiles from p50 to p99.99 get 0.05, 0.10, 0.15, 0.20 and 0.25 ms.
        for (int p = 0; p < 5; ++p) percentiles->bind(4 + p, 0.05 * (p + 1));
        percentiles->exec();
        percentiles->reset();
      }
    }
  }
  transaction.commit();
}

// gui picks the chart program and adds --png with the store's chart.png. CLI actions get --quiet
// instead.
struct Action {
  std::string name;
  bool gui;
  std::vector<std::string> arguments;
};

// The ratio is empty for the first size, when either run was stopped, or when the earlier
// processor time is zero. For example, 0.4 s then 4.0 s prints "10.0x".
std::string Ratio(const Measure* before, const Measure& now) {
  if (before == nullptr || before->stopped || now.stopped || before->cpu_seconds <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", now.cpu_seconds / before->cpu_seconds);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  std::string cli = (self / "zavodaz-cli").string();
  std::string gui = (self / "zavodaz").string();
  std::string work = "/tmp";
  int limit_s = 120;
  bool keep = false;
  std::vector<int> sizes;
  // Any argument that is not a known flag is read as a store size with atoi.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cli" && i + 1 < argc) cli = argv[++i];
    else if (a == "--gui" && i + 1 < argc) gui = argv[++i];
    else if (a == "--limit-s" && i + 1 < argc) limit_s = std::atoi(argv[++i]);
    else if (a == "--work" && i + 1 < argc) work = argv[++i];
    else if (a == "--keep") keep = true;
    else sizes.push_back(std::atoi(a.c_str()));
  }
  if (sizes.empty()) sizes = {1000, 10000, 100000};

  // The --drive filters name the first shape, which matches one run in ten.
  const std::string drive = kDrives[0].model;
  const std::vector<Action> actions = {
      {"history", false, {"history"}},
      {"history --json", false, {"history", "--json"}},
      {"history --drive X", false, {"history", "--drive", drive}},
      {"history --drive X --limit 30", false, {"history", "--drive", drive, "--limit", "30"}},
      {"chart points", true, {"--export-chart", "points", "--drive", drive}},
      {"chart mbs", true, {"--export-chart", "mbs", "--drive", drive}},
      {"chart radar", true, {"--export-chart", "radar"}},
  };
  // Keyed by action name and kept across sizes, so each action's growth compares it with its own
  // run on the previous store.
  std::map<std::string, Measure> previous;
  std::printf("%-30s %9s %10s %8s %10s %8s %s\n", "action", "runs", "seconds", "cpu s", "peak MiB", "growth",
              "exit");
  for (const int size : sizes) {
    const fs::path home = fs::path(work) / ("zv-store-scale-" + std::to_string(size));
    fs::remove_all(home);
    fs::create_directories(home / "DATA");
    // Running the CLI once in the fresh home makes the database and schema that FillStore opens
    // without create. A nonzero exit stops the whole program.
    const Measure made = RunChild({cli, "--quiet", "settings", "show"}, home.string(), limit_s);
    if (made.exit_code != 0) {
      std::fprintf(stderr, "%s could not make the store (exit %d)\n", cli.c_str(), made.exit_code);
      return 1;
    }
    const auto fill_start = std::chrono::steady_clock::now();
    FillStore((home / "DATA" / "database.sqlite3").string(), size);
    std::fprintf(stderr, "store of %d runs made in %.1f s\n", size,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - fill_start).count());
    for (const Action& action : actions) {
      std::vector<std::string> argv_child = {action.gui ? gui : cli};
      if (!action.gui) argv_child.push_back("--quiet");
      argv_child.insert(argv_child.end(), action.arguments.begin(), action.arguments.end());
      if (action.gui) {
        argv_child.push_back("--png");
        argv_child.push_back((home / "chart.png").string());
      }
      const Measure m = RunChild(argv_child, home.string(), limit_s);
      // The lookup happens before the map is updated further down, so the growth is measured
      // against the previous size and not the current one.
      const auto before = previous.find(action.name);
      char seconds[32];
      // A stopped action shows the limit with ">" instead of its time.
      if (m.stopped)
        std::snprintf(seconds, sizeof seconds, ">%d", limit_s);
      else
        std::snprintf(seconds, sizeof seconds, "%.3f", m.seconds);
      std::printf("%-30s %9d %10s %8.3f %10.1f %8s %d\n", action.name.c_str(), size, seconds, m.cpu_seconds,
                  m.peak_kib / 1024.0,
                  Ratio(before == previous.end() ? nullptr : &before->second, m).c_str(), m.exit_code);
      std::fflush(stdout);
      previous[action.name] = m;
    }
    // Without --keep, each store is removed before the next size is made.
    if (!keep) fs::remove_all(home);
  }
  return 0;
}
