// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Imported IOmeter results: one IOMETER_ENTRY row per test of a result file,
// carrying the user's description of the tested system, and one
// IOMETER_RESULTS row per aggregate result row of the test. A file goes in
// whole or not at all. Texts are stored whole: they are the user's data.
// Unset optionals (and empty texts of the description) are stored as NULL,
// so the browsers' COALESCE and lookups see "not given".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::store {

// The tested system as the import page describes it; the same for every
// entry of one file.
struct IometerSystem {
  std::string USERID, RAID, DRIVER_VERSION;
  std::optional<int64_t> STRIP_SIZE;
  bool WB = false, WT = false;
  std::string RAID_CARD, RAID_ROC;
  std::optional<int64_t> CACHESIZE;
  bool READ_AHEAD = false, FASTPATH = false, CACHECADE = false, CACHED_IO = false, DIRECT_IO = false;
  std::string DRIVE_SPEC, FW;
  std::optional<int64_t> PCIE_HZ, NOOFDRIVES;
  bool FRESH = false, STEADY_STATE = false;
  int64_t CPU = 0;
  std::string CPU_MODEL;
  int64_t CPU_COUNT = 1, CPU_CORES = 1;
  int64_t MB = 0;
  std::string MB_MODEL, CHIPSET, SBRIDGE;
  int64_t OC_GHZ = 3200;
  std::string DATATYPE;
  int64_t DRIVE_MAKE = 0, INTERFACE = 0;
};

// One aggregate ("ALL") result row of a test.
struct IometerResultRow {
  std::string BENCHMARK;
  int64_t MANAGERS = 0, WORKERS = 0, DISKS = 0;
  double IOPS = 0, IOPS_READ = 0, IOPS_WRITE = 0;
  double MBPS = 0, MBPS_READ = 0, MBPS_WRITE = 0;
  double AVG_RESPONSE_TIME = 0, MAX_RESPONSE_TIME = 0;
  int64_t BYTES_READ = 0, BYTES_WRITTEN = 0, READ_IOS = 0, WRITE_IOS = 0;
  std::optional<int64_t> TESTFILESIZE;  // KiB; unset when the workers' sizes differ
  int64_t QD = 0;
  double CPU_UTILIZATION = 0;
  std::optional<std::string> TS;  // "yyyy-mm-dd hh:nn:ss.zzz"
};

// What an IometerFileWriter stored.
struct IometerStoreOutcome {
  bool already_imported = false;  // nothing stored
  int64_t entries = 0;
  int64_t results = 0;
};

// Stores the tests and result rows of one file named `file_name` (without
// its folder) as they are read, in one transaction taken for writing at
// once, so a second importer of the same file waits and then sees this
// one's entries. Nothing is kept unless Commit succeeds; engine errors
// propagate and leave the store as it was.
class IometerFileWriter {
 public:
  IometerFileWriter(SQLite::Database& db, std::string file_name, const IometerSystem& system);
  ~IometerFileWriter();
  IometerFileWriter(const IometerFileWriter&) = delete;
  IometerFileWriter& operator=(const IometerFileWriter&) = delete;

  void AddTest(const std::string& access_spec);
  // A result row of the last test added; its TS is set by StampUnstamped.
  void AddResult(const IometerResultRow& row);
  // Sets TS of every entry and result row added since the previous call.
  void StampUnstamped(const std::optional<std::string>& ts);
  // Gives every entry of the file `notes` and `digest` and commits; stores
  // nothing and answers already_imported when an entry of the same file
  // name holds the same digest, or no digest (stored before digests were
  // kept, so it may be the same file).
  IometerStoreOutcome Commit(const std::string& notes, const std::string& digest);

 private:
  struct Statements;
  SQLite::Database& db_;
  std::string file_name_;
  std::unique_ptr<Statements> statements_;
  int64_t first_entry_ = 0, last_entry_ = 0;
  int64_t unstamped_entry_ = 0, unstamped_result_ = 0;  // the first of each, 0 when none
  IometerStoreOutcome outcome_;
};

// Deletes entry `uid` with its result rows in one transaction; the number of
// result rows deleted, nullopt when there is no such entry.
std::optional<int64_t> DeleteIometerEntry(SQLite::Database& db, int64_t uid);

// A grid's worth of a query: column names as the statement gives them and
// the values as SQLite holds them (NULL as monostate).
using GridValue = std::variant<std::monostate, int64_t, double, std::string>;
struct GridRows {
  std::vector<std::string> columns;
  std::vector<std::vector<GridValue>> rows;
};

// A listing of any length in bounded memory: `columns` is called once with
// the query's column names, then `row` with each row as SQLite returns it
// (the same vector each time), until it returns false.
struct GridStream {
  std::function<void(const std::vector<std::string>& columns)> columns;
  std::function<bool(std::vector<GridValue>& row)> row;
};
// A stream that keeps every row in `grid`, for the window's grids.
GridStream CollectInto(GridRows& grid);

// Every result row with its entry's description and looked-up code texts,
// highest IOPS first. The controller is RAID_CARD, else CHIPSET.
GridRows IometerResultList(SQLite::Database& db);
void ForEachIometerResult(SQLite::Database& db, const GridStream& stream);
// Every entry, by UID.
GridRows IometerEntries(SQLite::Database& db);
void ForEachIometerEntry(SQLite::Database& db, const GridStream& stream);
// The result rows of entry `entry_uid`, by UID.
GridRows IometerEntryResults(SQLite::Database& db, int64_t entry_uid);

struct CodeRow {
  int64_t CODE = 0;
  std::string DESCRIPTION;
};
// The CODES rows of category `cat`, by code.
std::vector<CodeRow> CodesOfCategory(SQLite::Database& db, int64_t cat);

// The columns of IOMETER_ENTRY a user may change in place (all but UID and
// FILE_DIGEST).
bool IsEditableEntryColumn(const std::string& column);
// What a text typed into `column` is stored as: NULL when empty; in a text
// column the text as typed ("0309" stays "0309"); in a number column the
// number, or the text when it is none.
GridValue TypedEntryValue(const std::string& column, std::string_view text);
// Sets one column of entry `uid`; false for a column that may not be edited.
bool UpdateIometerEntry(SQLite::Database& db, int64_t uid, const std::string& column, const GridValue& value);

}  // namespace zv::store
