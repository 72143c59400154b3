// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "store/inventory_statements.h"
#include "support/adverse.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

using zv::testing::RecordingHost;
using zv::testing::TempDir;

std::set<std::string> Tables(SQLite::Database& db) {
  std::set<std::string> names;
  SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'");
  while (query.executeStep()) names.insert(query.getColumn(0).getString());
  return names;
}

std::set<std::string> Columns(SQLite::Database& db, const std::string& table) {
  std::set<std::string> names;
  SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?)");
  query.bind(1, table);
  while (query.executeStep()) names.insert(query.getColumn(0).getString());
  return names;
}

int64_t Count(SQLite::Database& db, const std::string& table) {
  return db.execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
}

// A started database as the application's start-up leaves it.
struct Started {
  explicit Started(const std::string& folder) : db(Database::Open(host, folder)) {
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->CreateDataFiles(host));
    EXPECT_TRUE(db->ProvisionInstallerTables(host));
    EXPECT_TRUE(host.Errors().empty());
  }
  RecordingHost host;
  std::unique_ptr<Database> db;
};

TEST(DatabaseStartup, FreshFolderHasEveryTableAndOneSettingsRowOfDefaults) {
  TempDir dir;
  Started started(dir.path());
  SQLite::Database& db = started.db->Sql();

  EXPECT_TRUE(std::filesystem::exists(dir.File("database.sqlite3")));
  EXPECT_EQ(Tables(db), (std::set<std::string>{"_DD2DP", "_Drives", "_LD2P", "_LogicalDisk", "_Partitions",
                                               "_Volumes", "Endurance_Log", "Settings", "Endurance", "MyBenchmarks",
                                               "MyBenchmarksData", "MyBenchmarksNotes", "RunIdentity",
                                               "MyBenchmarksDataExtra", "EENDURANCE", "FILES", "IOMETER_ENTRY",
                                               "IOMETER_RESULTS", "CODES"}));
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");

  ASSERT_EQ(Count(db, "Settings"), 1);
  SQLite::Statement row(db, "SELECT * FROM Settings");
  ASSERT_TRUE(row.executeStep());
  const std::map<std::string, int64_t> defaults = {
      {"DefCompression", 5},           {"recreate_files_each_benchmark", 1}, {"Enable_Write_Through", 0},
      {"defMinGBFree", 12},            {"endurance_RW_duration_ms", 5000},   {"endurance_running_total", 0},
      {"endurance_pause_ms", 10000},   {"endurance_delete_delay_ms", 500},   {"def_bench_RR_ms", 12500},
      {"def_bench_RW_ms", 10000},      {"def_bench_RW_maxMB", 640},          {"def_bench_MixedIO_ms", 12500},
      {"MD5_perform_test", 0},         {"MD5_every_n_loop", 5},              {"keep_files_between_benchmarks", 0}};
  for (const auto& [column, value] : defaults) EXPECT_EQ(row.getColumn(column.c_str()).getInt64(), value) << column;
  EXPECT_EQ(row.getColumn("Nickname").getString(), "enter nickname");
  EXPECT_TRUE(row.getColumn("MD5_file_source").isNull());
  EXPECT_TRUE(row.getColumn("MD5_file_CheckSum").isNull());

  const std::set<std::string> detail = Columns(db, "MyBenchmarksData");
  EXPECT_TRUE(detail.count("RespTime_Min_ms") && detail.count("RespTime_Max_ms"));

  // The import stores list positions; the browser looks them up as codes.
  const auto code = [&db](int cat, int code) {
    SQLite::Statement query(db, "SELECT DESCRIPTION FROM CODES WHERE CAT = ? AND CODE = ?");
    query.bind(1, cat);
    query.bind(2, code);
    return query.executeStep() ? query.getColumn(0).getString() : std::string("<none>");
  };
  EXPECT_EQ(code(2, 0), "Intel");
  EXPECT_EQ(code(2, 11), "Hitachi");
  EXPECT_EQ(code(12, 2), "SATA 6Gb/s");
  EXPECT_EQ(code(10, 1), "AMD");
  EXPECT_NE(code(1, 0), "<none>");
}

TEST(DatabaseStartup, TimestampsDefaultToLocalTimeWithMilliseconds) {
  TempDir dir;
  Started started(dir.path());
  SQLite::Database& db = started.db->Sql();
  db.exec("INSERT INTO Endurance (Reason) VALUES (1)");
  const std::string ts = db.execAndGet("SELECT TS FROM Endurance").getString();
  // "YYYY-MM-DD HH:MM:SS.mmm"
  ASSERT_EQ(ts.size(), 23u) << ts;
  EXPECT_EQ(ts[10], ' ');
  EXPECT_EQ(ts[19], '.');
}

// The inventory belongs to the pass that takes it: a start that takes none
// (the command line beside an open window) leaves every row where it was.
TEST(DatabaseStartup, SecondStartKeepsEveryTableAndItsRows) {
  TempDir dir;
  { Started first(dir.path()); }
  {
    SQLite::Database db(dir.File("database.sqlite3"), SQLite::OPEN_READWRITE);
    for (const char* table : {"_Drives", "_Volumes", "_Partitions", "_DD2DP", "_LD2P", "_LogicalDisk"})
      db.exec(std::string("INSERT INTO ") + table + " DEFAULT VALUES");
    db.exec("INSERT INTO MyBenchmarks (DRIVE) VALUES ('X25-M')");
    db.exec("INSERT INTO EENDURANCE (DESCR) VALUES ('Fill')");
    db.exec("UPDATE Settings SET Nickname = 'kept', def_bench_RW_ms = 4000");
  }
  Started second(dir.path());
  SQLite::Database& db = second.db->Sql();
  for (const char* table : {"_Drives", "_Volumes", "_Partitions", "_DD2DP", "_LD2P", "_LogicalDisk", "MyBenchmarks", "EENDURANCE"})
    EXPECT_EQ(Count(db, table), 1) << table;
  ASSERT_EQ(Count(db, "Settings"), 1);
  EXPECT_EQ(db.execAndGet("SELECT Nickname FROM Settings").getString(), "kept");
  EXPECT_EQ(db.execAndGet("SELECT def_bench_RW_ms FROM Settings").getInt64(), 4000);
  // CODES is filled once, with the table, never again.
  EXPECT_EQ(Count(db, "CODES"), 22);
}

TEST(DatabaseStartup, OlderSettingsTableGainsMissingColumnsWithTheirDefaults) {
  TempDir dir;
  {
    SQLite::Database db(dir.File("database.sqlite3"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE Settings (UID INTEGER PRIMARY KEY AUTOINCREMENT, Nickname TEXT, DefCompression INTEGER DEFAULT 5, "
        "def_bench_RW_ms INTEGER DEFAULT 10000, endurance_delete_delay_ms INTEGER DEFAULT 500);"
        "INSERT INTO Settings (Nickname, endurance_delete_delay_ms) VALUES ('old', 900)");
  }
  Started started(dir.path());
  SQLite::Database& db = started.db->Sql();
  ASSERT_EQ(Count(db, "Settings"), 1);
  SQLite::Statement row(db, "SELECT * FROM Settings");
  ASSERT_TRUE(row.executeStep());
  EXPECT_EQ(row.getColumn("endurance_pause_ms").getInt64(), 10000);
  EXPECT_EQ(row.getColumn("recreate_files_each_benchmark").getInt64(), 1);
  EXPECT_EQ(row.getColumn("def_bench_MixedIO_ms").getInt64(), 12500);
  EXPECT_EQ(row.getColumn("Enable_Write_Through").getInt64(), 0);
  // A column the table had keeps its value.
  EXPECT_EQ(row.getColumn("endurance_delete_delay_ms").getInt64(), 900);
  EXPECT_EQ(row.getColumn("Nickname").getString(), "old");
}

// An inventory table of an older program, without a column the inventory
// now writes: start-up brings it to the current shape, keeping its rows,
// and the next inventory writes every column.
TEST(DatabaseStartup, AnOlderInventoryTableGainsTheColumnsItLacks) {
  TempDir dir;
  {
    SQLite::Database db(dir.File("database.sqlite3"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE _Drives (UID INTEGER PRIMARY KEY AUTOINCREMENT, Model TEXT, \"Name\" TEXT, \"Index\" INTEGER);"
        "INSERT INTO _Drives (Model, \"Name\", \"Index\") VALUES ('old disk', '\\\\.\\PHYSICALDRIVE0', 0);"
        "CREATE TABLE _Volumes (UID INTEGER PRIMARY KEY AUTOINCREMENT, DriveLetter TEXT)");
  }
  Started started(dir.path());
  SQLite::Database& db = started.db->Sql();
  {
    TempDir fresh_dir;
    Started fresh(fresh_dir.path());
    for (const char* table : {"_Drives", "_Volumes"})
      EXPECT_EQ(Columns(db, table), Columns(fresh.db->Sql(), table)) << table;
  }
  EXPECT_EQ(db.execAndGet("SELECT Model FROM _Drives").getString(), "old disk");

  InventoryRows rows;
  DriveRow drive;
  drive.Firmware = "FW1.0";
  drive.Model = "new disk";
  rows.drives.push_back(drive);
  rows.volumes.emplace();
  ReplaceInventory(db, rows);
  EXPECT_EQ(db.execAndGet("SELECT Firmware || ' ' || Model FROM _Drives").getString(), "FW1.0 new disk");
}

TEST(DatabaseStartup, FailingStatementStopsTheRestAndIsReported) {
  TempDir dir;
  {
    // A view named like a table the start-up creates makes its CREATE fail.
    SQLite::Database db(dir.File("database.sqlite3"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE VIEW Endurance_Log AS SELECT 1 AS x");
  }
  RecordingHost host;
  auto db = Database::Open(host, dir.path());
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->CreateDataFiles(host));
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_NE(host.Errors()[0].find("Endurance_Log"), std::string::npos) << host.Errors()[0];
  const std::set<std::string> tables = Tables(db->Sql());
  EXPECT_TRUE(tables.count("_Volumes"));  // statements before it ran
  EXPECT_FALSE(tables.count("Settings"));  // statements after it did not
}

TEST(DatabaseStartup, UnopenableFileIsReported) {
  TempDir dir;
  RecordingHost host;
  EXPECT_EQ(Database::Open(host, dir.File("no-such-folder")), nullptr);
  EXPECT_EQ(host.Errors().size(), 1u);
}

// The engine is never led through a link to another file: it refuses to
// open one, and the file the link names keeps its bytes.
TEST(DatabaseStartup, ALinkInPlaceOfTheDatabaseFileIsNotFollowed) {
  TempDir dir;
  const std::string victim = dir.File("victim");
  { std::ofstream(victim) << "not a database"; }
  std::filesystem::create_symlink(victim, dir.File("database.sqlite3"));
  const testing::FileState before = testing::StateOf(victim);
  RecordingHost host;
  EXPECT_EQ(Database::Open(host, dir.path()), nullptr);
  EXPECT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(testing::StateOf(victim), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("database.sqlite3-wal")));
}

// The folders passed their checks, then the data home was swapped for
// another holding a database of someone else's before the engine opened
// it (the race a second user runs against a root start): the engine opens
// the checked folder's file, and the one now at the name stays untouched.
TEST(DatabaseStartup, AFolderSwappedAfterTheCheckRedirectsNothing) {
  TempDir dir;
  const std::string home = dir.File("home");
  DataFolderHandle folder = DataFolderHandle::Open(home, kDatabaseFileName);
  ASSERT_TRUE(folder.ok()) << folder.error();
  std::filesystem::rename(home, dir.File("checked"));
  std::filesystem::create_directories(home + "/DATA");
  {
    SQLite::Database planted(home + "/DATA/" + kDatabaseFileName, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    planted.exec("CREATE TABLE planted (a)");
  }
  const testing::FileState before = testing::StateOf(home + "/DATA/" + kDatabaseFileName);

  RecordingHost host;
  auto db = Database::Open(host, std::move(folder));
  ASSERT_NE(db, nullptr) << host.Errors()[0];
  ASSERT_TRUE(db->CreateDataFiles(host));
  EXPECT_FALSE(db->Sql().tableExists("planted"));
  EXPECT_EQ(testing::StateOf(home + "/DATA/" + kDatabaseFileName), before);
  EXPECT_EQ(testing::FolderListing(home + "/DATA"), std::string(kDatabaseFileName) + "\n");
  SQLite::Database checked(dir.File("checked/DATA/") + kDatabaseFileName);
  EXPECT_TRUE(checked.tableExists("Settings"));
}

// The folder passed its checks, then filled up before the engine wrote:
// the engine's error names the full folder.
TEST(DatabaseStartup, AnEngineErrorFromAFullDataFolderSaysSo) {
  testing::ScratchMount volume = testing::ScratchMount::Tmpfs(4 << 20);
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  DataFolderHandle folder = DataFolderHandle::Open(volume.path() + "/home", kDatabaseFileName);
  ASSERT_TRUE(folder.ok()) << folder.error();
  testing::FillFileSystem(volume.path());
  RecordingHost host;
  auto db = Database::Open(host, std::move(folder));
  if (db) {
    EXPECT_FALSE(db->CreateDataFiles(host));
  }
  EXPECT_EQ(host.Errors(), std::vector<std::string>{"the data folder " + volume.path() + "/home/DATA is full"});
}

// What stands at the database's name, or a data home on a file system
// without a size: each engine error says what is wrong, never "disk I/O
// error" for a FIFO nor "full" for ramfs.
TEST(DatabaseStartup, AFifoAtTheDatabaseOrARamfsHomeIsCalledWhatItIs) {
  {
    SCOPED_TRACE("FIFO");
    TempDir dir;
    DataFolderHandle folder = DataFolderHandle::Open(dir.path(), kDatabaseFileName);
    ASSERT_TRUE(folder.ok()) << folder.error();
    const std::string database = dir.path() + "/DATA/" + kDatabaseFileName;
    std::filesystem::remove(database);  // the empty file the handle made
    ASSERT_EQ(mkfifo(database.c_str(), 0600), 0) << std::strerror(errno);
    RecordingHost host;
    auto db = Database::Open(host, std::move(folder));
    if (db) {
      EXPECT_FALSE(db->CreateDataFiles(host));
    }
    EXPECT_EQ(host.Errors(), std::vector<std::string>{"the database " + database + " is not a regular file"});
  }
  SCOPED_TRACE("ramfs");
  testing::ScratchMount volume = testing::ScratchMount::Ramfs();
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  DataFolderHandle folder = DataFolderHandle::Open(volume.path() + "/home", kDatabaseFileName);
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(folder.Trouble(false), "");
}

TEST(DatabaseStatements, CheckFileExistsMatchesQuotedNamesExactly) {
  TempDir dir;
  Started started(dir.path());
  Database& db = *started.db;
  SQLite::Statement insert(db.Sql(), "INSERT INTO IOMETER_ENTRY (FILENAME) VALUES (?)");
  insert.bind(1, "O'Brien's run.csv");
  insert.exec();

  EXPECT_TRUE(db.CheckFileExists("O'Brien's run.csv"));
  EXPECT_FALSE(db.CheckFileExists("O'Brien"));
  EXPECT_FALSE(db.CheckFileExists("x' OR '1'='1"));
  EXPECT_FALSE(db.CheckFileExists("o'brien's run.csv"));
}

TEST(DatabaseStatements, LoggMBSRoundsAndKeepsLargeCountsWhole) {
  TempDir dir;
  Started started(dir.path());
  Database& db = *started.db;
  const int64_t ios = (int64_t{1} << 31) + 12345;  // a long random read passes 2^31 I/Os
  const int64_t seconds = int64_t{5'000'000'000};
  EXPECT_TRUE(db.LoggMBS("Random read", seconds, ios, 98.76L, 1234.5678L));

  SQLite::Statement row(db.Sql(), "SELECT DESCR, Seconds, IOS, MB_Written, MBS, TS FROM EENDURANCE");
  ASSERT_TRUE(row.executeStep());
  EXPECT_EQ(row.getColumn("DESCR").getString(), "Random read");
  EXPECT_EQ(row.getColumn("Seconds").getInt64(), seconds);
  EXPECT_EQ(row.getColumn("IOS").getInt64(), ios);
  EXPECT_DOUBLE_EQ(row.getColumn("MB_Written").getDouble(), 1234.57);
  EXPECT_DOUBLE_EQ(row.getColumn("MBS").getDouble(), 98.8);
  EXPECT_FALSE(row.getColumn("TS").isNull());
}

}  // namespace
}  // namespace zv::store
