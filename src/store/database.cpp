// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace zv::store {
namespace {

// Local time with milliseconds: the Endurance table's unique index on TS
// needs sub-second resolution, and the text sorts in time order.
#define ZV_NOW_DEFAULT "DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))"

// A start-up statement runs its body only when its table (or, with a
// column, that column of the table) is missing. _Drives and _Volumes are
// created like the others and never dropped here: a start that takes no
// inventory (the command line beside an open window) must leave the
// window's inventory alone, and the pass that takes one replaces their rows
// in one transaction. Index names are global in SQLite, so each carries its
// table's name; an index statement names its index in `table` and runs when
// that index is missing.
struct StartupStatement {
  enum class When { TableMissing, ColumnMissing, IndexMissing };
  When when;
  const char* table;
  const char* column;
  const char* body;
  // An inventory table made by an older program gains the columns of the
  // body that it lacks; its rows stay until the next inventory replaces them.
  bool reshape = false;
};

using When = StartupStatement::When;

const std::vector<StartupStatement>& StartupStatements() {
  static const std::vector<StartupStatement> statements = {
      {When::TableMissing, "_DD2DP", nullptr,
       "CREATE TABLE _DD2DP (UID INTEGER PRIMARY KEY AUTOINCREMENT, Antecedent TEXT, Dependent TEXT)", true},
      {When::TableMissing, "_Drives", nullptr,
       "CREATE TABLE _Drives (UID INTEGER PRIMARY KEY AUTOINCREMENT, Firmware TEXT, Model TEXT, \"Name\" TEXT, "
       "PNPDeviceID TEXT, Partitions INTEGER, \"Index\" INTEGER, SCSIBus INTEGER, SCSIPort INTEGER, "
       "SCSITargetID INTEGER, \"Size\" INTEGER, \"Driver\" TEXT, OROM TEXT, DriveSizeInt INTEGER)", true},
      {When::TableMissing, "_LD2P", nullptr,
       "CREATE TABLE _LD2P (UID INTEGER PRIMARY KEY AUTOINCREMENT, Antecedent TEXT, Dependent TEXT, "
       "StartingAddress INTEGER, Disk INTEGER, Partition INTEGER, DeviceID TEXT)", true},
      {When::TableMissing, "_LogicalDisk", nullptr,
       "CREATE TABLE _LogicalDisk (UID INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" TEXT, DeviceID TEXT, "
       "VolumeName TEXT, SystemName TEXT, CreationClassName TEXT)", true},
      {When::TableMissing, "_Partitions", nullptr,
       "CREATE TABLE _Partitions (UID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID TEXT, DiskIndex INTEGER, "
       "\"Index\" INTEGER, PartitionSize INTEGER, StartingOffset INTEGER, \"Name\" TEXT)", true},
      {When::TableMissing, "_Volumes", nullptr,
       "CREATE TABLE _Volumes (UID INTEGER PRIMARY KEY AUTOINCREMENT, \"BlockSize\" INTEGER, BootVolume INTEGER, "
       "FileSystem TEXT, DriveLetter TEXT, DriveType INTEGER, Label TEXT, DeviceID TEXT, \"Name\" TEXT, "
       "PageFilePresent INTEGER, SystemVolume INTEGER, Compressed INTEGER)", true},
      {When::TableMissing, "Endurance_Log", nullptr,
       "CREATE TABLE Endurance_Log (UID INTEGER PRIMARY KEY AUTOINCREMENT, Loop INTEGER, TS TEXT " ZV_NOW_DEFAULT
       ", OP TEXT, NoOfFiles INTEGER, ElapsedTimeInSeconds REAL, MBWritten REAL, TicksCreateFiles INTEGER, "
       "Hours REAL, TicksDeleteFiles INTEGER, Compression INTEGER, Deduplication INTEGER, RandomWrite_MB REAL, "
       "RandomWrite_Ticks INTEGER);"
       "CREATE UNIQUE INDEX Endurance_Log_Index_1 ON Endurance_Log(UID)"},
      {When::TableMissing, "Settings", nullptr,
       "CREATE TABLE Settings (UID INTEGER PRIMARY KEY AUTOINCREMENT, Nickname TEXT, "
       "DefCompression INTEGER DEFAULT 5, recreate_files_each_benchmark INTEGER DEFAULT 1, "
       "keep_files_between_benchmarks INTEGER DEFAULT 0, "
       "Enable_Write_Through INTEGER DEFAULT 0, defMinGBFree INTEGER DEFAULT 12, "
       "endurance_RW_duration_ms INTEGER DEFAULT 5000, endurance_running_total INTEGER DEFAULT 0, "
       "endurance_pause_ms INTEGER DEFAULT 10000, endurance_delete_delay_ms INTEGER DEFAULT 500, "
       "def_bench_RR_ms INTEGER DEFAULT 12500, def_bench_RW_ms INTEGER DEFAULT 10000, "
       "def_bench_RW_maxMB INTEGER DEFAULT 640, def_bench_MixedIO_ms INTEGER DEFAULT 12500, "
       "MD5_file_source TEXT, MD5_file_CheckSum TEXT, MD5_perform_test INTEGER DEFAULT 0, "
       "MD5_every_n_loop INTEGER DEFAULT 5);"
       "CREATE UNIQUE INDEX Settings_Index_1 ON Settings(UID);"
       "INSERT INTO Settings (Nickname) VALUES ('enter nickname')"},
      {When::TableMissing, "Endurance", nullptr,
       "CREATE TABLE Endurance (UID INTEGER PRIMARY KEY AUTOINCREMENT, TS TEXT " ZV_NOW_DEFAULT
       ", GB_written REAL DEFAULT 0, MB_random_writes REAL DEFAULT 0, FilesCreated INTEGER DEFAULT 0, "
       "Reason INTEGER DEFAULT 0, MD5_result TEXT, MD5_CheckSum TEXT);"
       "CREATE UNIQUE INDEX Endurance_Index_1 ON Endurance(TS)"},
      {When::TableMissing, "MyBenchmarks", nullptr,
       "CREATE TABLE MyBenchmarks (UID INTEGER PRIMARY KEY AUTOINCREMENT, TS TEXT " ZV_NOW_DEFAULT
       ", COMPRESSION INTEGER, TESTSIZE_GB INTEGER, DRIVE TEXT, FW TEXT, MB TEXT, CPU TEXT, OC TEXT, DRIVER TEXT, "
       "CONTROLLER TEXT, BENCHTYPE TEXT, READ_PTS REAL, WRITE_PTS REAL, TOTAL_PTS REAL, GB_FREE_GB REAL, "
       "CAPACITY_GB REAL, VOLUME TEXT, NOTES TEXT);"
       "CREATE UNIQUE INDEX MyBenchmarks_Index_1 ON MyBenchmarks(UID)"},
      {When::TableMissing, "MyBenchmarksData", nullptr,
       "CREATE TABLE MyBenchmarksData (UID INTEGER PRIMARY KEY AUTOINCREMENT, FK_UID INTEGER, \"Description\" TEXT, "
       "Seq_Random TEXT, ReadWriteMix TEXT, \"BlockSize\" INTEGER, QD INTEGER, RespTime REAL, MB_read REAL, "
       "IOPS REAL, MBs REAL);"
       "CREATE UNIQUE INDEX MyBenchmarksData_Index_1 ON MyBenchmarksData(UID)"},
      {When::TableMissing, "EENDURANCE", nullptr,
       "CREATE TABLE EENDURANCE (UID INTEGER PRIMARY KEY AUTOINCREMENT, TS TEXT " ZV_NOW_DEFAULT
       ", IOS INTEGER, DESCR TEXT, Seconds INTEGER, MB_Written REAL, MBS REAL)"},
      {When::ColumnMissing, "Settings", "recreate_files_each_benchmark",
       "ALTER TABLE Settings ADD COLUMN recreate_files_each_benchmark INTEGER DEFAULT 1"},
      {When::ColumnMissing, "Settings", "keep_files_between_benchmarks",
       "ALTER TABLE Settings ADD COLUMN keep_files_between_benchmarks INTEGER DEFAULT 0"},
      {When::ColumnMissing, "Settings", "def_bench_MixedIO_ms",
       "ALTER TABLE Settings ADD COLUMN def_bench_MixedIO_ms INTEGER DEFAULT 12500"},
      {When::ColumnMissing, "Settings", "endurance_pause_ms",
       "ALTER TABLE Settings ADD COLUMN endurance_pause_ms INTEGER DEFAULT 10000"},
      {When::ColumnMissing, "Settings", "endurance_delete_delay_ms",
       "ALTER TABLE Settings ADD COLUMN endurance_delete_delay_ms INTEGER DEFAULT 500"},
      {When::ColumnMissing, "Settings", "Enable_Write_Through",
       "ALTER TABLE Settings ADD COLUMN Enable_Write_Through INTEGER DEFAULT 0"},
      {When::ColumnMissing, "MyBenchmarksData", "RespTime_Min_ms",
       "ALTER TABLE MyBenchmarksData ADD COLUMN RespTime_Min_ms REAL"},
      {When::ColumnMissing, "MyBenchmarksData", "RespTime_Max_ms",
       "ALTER TABLE MyBenchmarksData ADD COLUMN RespTime_Max_ms REAL"},
      // Whether a run finished with every test measured. Rows stored before
      // the mark existed count as complete when they hold a positive total:
      // a run that never closed has none, and one that measured nothing 0.
      {When::ColumnMissing, "MyBenchmarks", "Completed",
       "ALTER TABLE MyBenchmarks ADD COLUMN Completed INTEGER DEFAULT 0;"
       "UPDATE MyBenchmarks SET Completed = 1 WHERE TOTAL_PTS > 0"},
      // The plausibility notes of a stored run's tests. A database made
      // before them gets the table at its next start; its runs have none.
      {When::TableMissing, "MyBenchmarksNotes", nullptr,
       "CREATE TABLE MyBenchmarksNotes (UID INTEGER PRIMARY KEY AUTOINCREMENT, FK_UID INTEGER, test TEXT, "
       "code TEXT, \"text\" TEXT);"
       "CREATE INDEX MyBenchmarksNotes_FK_UID ON MyBenchmarksNotes(FK_UID)"},
      // Every reader of a run's results looks them up by their run: without
      // it the charts and the history scan the whole table once per run.
      {When::IndexMissing, "MyBenchmarksData_FK_UID", nullptr,
       "CREATE INDEX MyBenchmarksData_FK_UID ON MyBenchmarksData(FK_UID)"},
      // What each run measured and with what, beside its MyBenchmarks row;
      // runs stored before it have none.
      {When::TableMissing, "RunIdentity", nullptr,
       "CREATE TABLE RunIdentity (FK_UID INTEGER PRIMARY KEY, KIND TEXT DEFAULT 'benchmark', PROGRAM_VERSION TEXT, "
       "ENGINE TEXT, ENGINE_VERSION INTEGER, HOST TEXT, KERNEL TEXT, STARTED_UTC TEXT, ENDED_UTC TEXT, "
       "DRIVE_NAME TEXT, MODEL TEXT, FIRMWARE TEXT, SERIAL TEXT, BLOCK_DEVICE TEXT, MOUNT_POINT TEXT, FS_TYPE TEXT, "
       "CAPACITY_BYTES INTEGER, TEST_SIZE_GB INTEGER, COMPRESSION INTEGER, SETTINGS TEXT)"},
      // Each result's catalog id and latency percentiles, beside its
      // MyBenchmarksData row.
      {When::TableMissing, "MyBenchmarksDataExtra", nullptr,
       "CREATE TABLE MyBenchmarksDataExtra (FK_DATA_UID INTEGER PRIMARY KEY, FK_UID INTEGER, TEST_ID TEXT, "
       "RespTime_p50_ms REAL, RespTime_p90_ms REAL, RespTime_p99_ms REAL, RespTime_p99_9_ms REAL, "
       "RespTime_p99_99_ms REAL);"
       "CREATE INDEX MyBenchmarksDataExtra_FK_UID ON MyBenchmarksDataExtra(FK_UID)"},
  };
  return statements;
}

// The tables an installer would have made: the start-up statements never
// create them. CODES is filled only together with its creation, so rows a
// user added later are never duplicated.
const std::vector<StartupStatement>& InstallerStatements() {
  static const std::vector<StartupStatement> statements = {
      {When::TableMissing, "FILES", nullptr,
       "CREATE TABLE FILES (\"Size\" INTEGER, Attr INTEGER, \"Name\" TEXT, ExcludeAttr INTEGER, "
       "\"TimeStamp\" TEXT, Path TEXT, Drive TEXT, KB INTEGER, Extension TEXT)"},
      {When::TableMissing, "IOMETER_ENTRY", nullptr,
       "CREATE TABLE IOMETER_ENTRY (UID INTEGER PRIMARY KEY AUTOINCREMENT, USERID TEXT, TS TEXT, FILENAME TEXT, "
       "ACCESS_SPEC TEXT, RUNTIME_SEC INTEGER, RAMPUP_SEC INTEGER, RAID TEXT, DRIVER_VERSION TEXT, "
       "STRIP_SIZE INTEGER, WB INTEGER, WT INTEGER, RAID_CARD TEXT, RAID_ROC TEXT, CACHESIZE INTEGER, "
       "READ_AHEAD INTEGER, FASTPATH INTEGER, CACHECADE INTEGER, CACHED_IO INTEGER, DIRECT_IO INTEGER, "
       "DRIVE_SPEC TEXT, FW TEXT, PCIE_HZ INTEGER, NOOFDRIVES INTEGER, FRESH INTEGER, STEADY_STATE INTEGER, "
       "CPU INTEGER, CPU_MODEL TEXT, CPU_COUNT INTEGER, CPU_CORES INTEGER, MB INTEGER, MB_MODEL TEXT, "
       "CHIPSET TEXT, SBRIDGE TEXT, OC_GHZ REAL, MEMORY TEXT, MEMORY_RATE REAL, NOTES TEXT, VALID INTEGER, "
       "REG_TS TEXT, STORAGE_TYPE INTEGER, INTERFACE INTEGER, DRIVE_MAKE INTEGER, DATATYPE TEXT);"
       "CREATE INDEX IOMETER_ENTRY_FILENAME ON IOMETER_ENTRY(FILENAME)"},
      // A digest of the imported file's bytes, so that another file of the
      // same name (IOmeter names every file results.csv) is no duplicate.
      // Entries stored before it have none.
      {When::ColumnMissing, "IOMETER_ENTRY", "FILE_DIGEST", "ALTER TABLE IOMETER_ENTRY ADD COLUMN FILE_DIGEST TEXT"},
      {When::TableMissing, "IOMETER_RESULTS", nullptr,
       "CREATE TABLE IOMETER_RESULTS (UID INTEGER PRIMARY KEY AUTOINCREMENT, ENTRY_ID INTEGER, BENCHMARK TEXT, "
       "MANAGERS INTEGER, WORKERS INTEGER, DISKS INTEGER, IOPS REAL, IOPS_READ REAL, IOPS_WRITE REAL, MBPS REAL, "
       "MBPS_READ REAL, MBPS_WRITE REAL, AVG_RESPONSE_TIME REAL, MAX_RESPONSE_TIME REAL, BYTES_READ INTEGER, "
       "BYTES_WRITTEN INTEGER, READ_IOS INTEGER, WRITE_IOS INTEGER, QD INTEGER, CPU_UTILIZATION REAL, TS TEXT, "
       "TESTFILESIZE INTEGER, REG_TS TEXT);"
       "CREATE INDEX IOMETER_RESULTS_ENTRY_ID ON IOMETER_RESULTS(ENTRY_ID)"},
      // Drive makes and interfaces sit under the positions of the import
      // page's lists, which is what the import stores.
      {When::TableMissing, "CODES", nullptr,
       "CREATE TABLE CODES (CODE INTEGER, DESCRIPTION TEXT, CAT INTEGER);"
       "INSERT INTO CODES (CODE, DESCRIPTION, CAT) VALUES "
       "(0, 'SSD', 1), (1, 'HDD', 1), (2, 'Hybrid', 1),"
       "(0, 'Intel', 2), (1, 'OCZ', 2), (2, 'Crucial', 2), (3, 'Corsair', 2), (4, 'Kingston', 2), (5, 'WD', 2),"
       "(6, 'OWC', 2), (7, 'Mushkin', 2), (8, 'Patriot', 2), (9, 'Fusion-IO', 2), (10, 'Samsung', 2),"
       "(11, 'Hitachi', 2),"
       "(0, 'INTEL', 10), (1, 'AMD', 10),"
       "(0, 'N/A', 12), (1, 'SATA 3Gb/s', 12), (2, 'SATA 6Gb/s', 12), (3, 'SAS', 12), (4, 'SCSI', 12)"},
  };
  return statements;
}

#undef ZV_NOW_DEFAULT

bool TableExists(SQLite::Database& db, const char* table) {
  SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
  query.bind(1, table);
  return query.executeStep();
}

bool IndexExists(SQLite::Database& db, const char* index) {
  SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE");
  query.bind(1, index);
  return query.executeStep();
}

bool ColumnExists(SQLite::Database& db, const char* table, const char* column) {
  SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
  query.bind(1, table);
  query.bind(2, column);
  return query.executeStep();
}

// The column definitions of a one-table CREATE statement's body, the
// primary key left out (a table always has one).
std::vector<std::string> ColumnDefinitions(std::string_view body) {
  std::vector<std::string> definitions;
  const size_t open = body.find('('), close = body.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return definitions;
  std::string_view rest = body.substr(open + 1, close - open - 1);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view definition = rest.substr(0, comma);
    while (!definition.empty() && definition.front() == ' ') definition.remove_prefix(1);
    if (!definition.empty() && definition.find("PRIMARY KEY") == std::string_view::npos)
      definitions.emplace_back(definition);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return definitions;
}

std::string ColumnName(const std::string& definition) {
  std::string name = definition.substr(0, definition.find(' '));
  if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

void AddMissingColumns(SQLite::Database& db, const StartupStatement& statement) {
  for (const std::string& definition : ColumnDefinitions(statement.body))
    if (!ColumnExists(db, statement.table, ColumnName(definition).c_str()))
      db.exec(std::string("ALTER TABLE ") + statement.table + " ADD COLUMN " + definition);
}

bool Due(SQLite::Database& db, const StartupStatement& statement) {
  switch (statement.when) {
    case When::TableMissing:
      return !TableExists(db, statement.table);
    case When::ColumnMissing:
      return !ColumnExists(db, statement.table, statement.column);
    case When::IndexMissing:
      return !IndexExists(db, statement.table);
  }
  return false;
}

// A bare "disk I/O error" says nothing about a full or read-only data
// folder: where the folder is the cause, the message names it.
std::string EngineMessage(const DataFolderHandle& folder, const SQLite::Exception& e) {
  switch (e.getErrorCode()) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
      if (std::string trouble = folder.Trouble(e.getErrorCode() == SQLITE_FULL); !trouble.empty()) return trouble;
      break;
    default:
      break;
  }
  return e.what();
}

// Each statement is all or nothing: a Settings table never exists without
// its row, nor a table without its index. The write lock is taken before
// the check (BEGIN IMMEDIATE), so processes starting together on a new
// database wait for each other instead of failing to upgrade a read.
bool RunInOrder(SQLite::Database& db, const DataFolderHandle& folder, Host& host,
                const std::vector<StartupStatement>& statements) {
  try {
    for (const StartupStatement& statement : statements) {
      SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
      if (Due(db, statement))
        db.exec(statement.body);
      else if (statement.reshape)
        AddMissingColumns(db, statement);
      transaction.commit();
    }
    return true;
  } catch (const SQLite::Exception& e) {
    host.ShowError(EngineMessage(folder, e));
    return false;
  }
}

// Up to the open's own 5 s timeout in all.
constexpr int kWalSwitchAttempts = 100;
constexpr int kWalSwitchRetryMs = 50;

double RoundTo(long double value, int decimals) {
  const long double scale = std::pow(10.0L, decimals);
  return static_cast<double>(std::round(value * scale) / scale);
}

// The system's file system for SQLite, but for one thing: a name is taken
// as given. The stock one resolves every link in a name, and would turn
// /proc/self/fd/N/... (the held DATA folder) back into the path that
// someone may have swapped since it was checked.
constexpr const char* kHeldFolderVfs = "zv-names-as-given";

sqlite3_vfs* system_vfs = nullptr;

int NameAsGiven(sqlite3_vfs*, const char* name, int size, char* out) {
  if (name[0] != '/') return system_vfs->xFullPathname(system_vfs, name, size, out);
  if (std::strlen(name) + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
  std::strcpy(out, name);
  return SQLITE_OK;
}

const char* HeldFolderVfs() {
  static const bool registered = [] {
    system_vfs = sqlite3_vfs_find(nullptr);
    if (system_vfs == nullptr) return false;
    // A copy of the system's: its methods find what they keep in pAppData.
    static sqlite3_vfs held = *system_vfs;
    held.zName = kHeldFolderVfs;
    held.pNext = nullptr;
    held.xFullPathname = NameAsGiven;
    return sqlite3_vfs_register(&held, 0) == SQLITE_OK;
  }();
  return registered ? kHeldFolderVfs : nullptr;
}

}  // namespace

std::unique_ptr<Database> Database::Open(Host& host, const std::string& folder) {
  try {
    return std::make_unique<Database>(folder + "/" + kDatabaseFileName);
  } catch (const SQLite::Exception& e) {
    host.ShowError(e.what());
    return nullptr;
  }
}

std::unique_ptr<Database> Database::Open(Host& host, DataFolderHandle data_folder) {
  std::unique_ptr<Database> database;
  try {
    database.reset(new Database(data_folder.HeldDatabasePath(), data_folder.DatabasePath(), HeldFolderVfs()));
  } catch (const SQLite::Exception& e) {
    host.ShowError(EngineMessage(data_folder, e));
    return nullptr;
  }
  database->folder_ = std::move(data_folder);
  return database;
}

// A second process (the CLI beside the window, or many started at once)
// waits for a moment rather than failing at once on a locked database: the
// timeout is set by the open itself, before the journal mode is switched.
Database::Database(const std::string& file_path) : Database(file_path, file_path, nullptr) {}

Database::Database(const std::string& open_path, const std::string& file_path, const char* vfs)
    : file_path_(file_path),
      db_(open_path.c_str(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOFOLLOW, 5000, vfs) {
  // Two first starts switching a new file to WAL at once both hold a shared
  // lock and want the exclusive one: SQLite breaks that deadlock by failing
  // one at once, without the timeout. The switch is stored in the file, so
  // the loser's next try finds it done.
  for (int attempt = 1;; ++attempt) {
    try {
      db_.exec("PRAGMA journal_mode = WAL");
      break;
    } catch (const SQLite::Exception& e) {
      if (e.getErrorCode() != SQLITE_BUSY || attempt == kWalSwitchAttempts) throw;
      sqlite3_sleep(kWalSwitchRetryMs);
    }
  }
  db_.exec("PRAGMA foreign_keys = OFF");
}

bool Database::CreateDataFiles(Host& host) { return RunInOrder(db_, folder_, host, StartupStatements()); }

bool Database::ProvisionInstallerTables(Host& host) { return RunInOrder(db_, folder_, host, InstallerStatements()); }

bool Database::CheckFileExists(const std::string& file_name) {
  SQLite::Statement query(db_, "SELECT COUNT(*) FROM IOMETER_ENTRY WHERE FILENAME = ?");
  query.bind(1, file_name);
  query.executeStep();
  return query.getColumn(0).getInt64() > 0;
}

bool Database::LoggMBS(const std::string& description, int64_t seconds, int64_t ios, long double mbs,
                       long double mb_written) {
  SQLite::Statement insert(db_,
                           "INSERT INTO EENDURANCE (DESCR, Seconds, IOS, MB_Written, MBS) "
                           "VALUES (:DESCR, :Seconds, :IOS, :MB_Written, :MBS)");
  insert.bind(":DESCR", description);
  insert.bind(":Seconds", seconds);
  insert.bind(":IOS", ios);
  insert.bind(":MB_Written", RoundTo(mb_written, 2));
  insert.bind(":MBS", RoundTo(mbs, 1));
  return insert.exec() > 0;
}

}  // namespace zv::store
