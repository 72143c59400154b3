// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one database of the program: DATA/database.sqlite3, opened once at
// start-up and kept open for the life of the process. Other store/ files run
// their statements on Sql(); all SQL text of the program lives in store/.

#include <cstdint>
#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>

#include "core/host.h"
#include "platform/data_home.h"

namespace zv::store {

inline constexpr const char* kDatabaseFileName = "database.sqlite3";

class Database {
 public:
  // Opens database.sqlite3 in the checked `data_folder`, by its held
  // descriptor, with the WAL journal and foreign keys off; the folder stays
  // held as long as the database is open. Null, with the message shown
  // through host.ShowError, when the file cannot be opened. An engine error that comes from a full or unwritable folder
  // is shown as that ("the data folder ... is full"), here and at start-up.
  static std::unique_ptr<Database> Open(Host& host, DataFolderHandle data_folder);
  // The same in a folder that is known to be safe (a test's scratch folder):
  // no ownership checks, and the engine's messages as they are.
  static std::unique_ptr<Database> Open(Host& host, const std::string& folder);

  // Opens (creating when missing) the file at `file_path`, never through a
  // symbolic link. Every statement waits up to 5 s for another process's
  // lock, the first ones included.
  explicit Database(const std::string& file_path);

  // The start-up statements in their order: creates the owned tables that
  // are missing (the inventory's included; their rows are the inventory
  // pass's to replace), creates the one Settings row with its table, and
  // adds the columns older databases lack.
  // The first statement that fails stops the rest; its message goes to
  // host.ShowError and the result is false (the database is then not usable).
  bool CreateDataFiles(Host& host);

  // Creates FILES, IOMETER_ENTRY, IOMETER_RESULTS and CODES when missing, as
  // an installer would, and fills CODES when it is created. Same failure rule
  // as CreateDataFiles.
  bool ProvisionInstallerTables(Host& host);

  // True when IOMETER_ENTRY holds a row whose FILENAME equals `file_name`
  // exactly. Engine errors propagate (SQLite::Exception).
  bool CheckFileExists(const std::string& file_name);

  // Appends one EENDURANCE row: MB_Written rounded to 2 decimals, MBS to 1;
  // Seconds and IOS stored whole as 64-bit values. True when a row was added.
  // Engine errors propagate.
  bool LoggMBS(const std::string& description, int64_t seconds, int64_t ios, long double mbs,
               long double mb_written);

  SQLite::Database& Sql() { return db_; }
  // The file's path for messages (the engine may have been given another
  // name for it).
  const std::string& FilePath() const { return file_path_; }

 private:
  // `open_path` through the file system `vfs` (null: the system's).
  Database(const std::string& open_path, const std::string& file_path, const char* vfs);

  DataFolderHandle folder_;  // not open for a database opened by path
  std::string file_path_;
  SQLite::Database db_;
};

}  // namespace zv::store
