// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The endurance logs: one Endurance_Log row per loop, fill or copy (opened
// with its first values and completed by later edits), the Endurance rows
// that carry the running totals across runs and restarts, and the EENDURANCE
// rate log read back by the browsers. Every value is a bound parameter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zv::store {

// The first values of an Endurance_Log row; TS takes its default.
struct EnduranceLogStart {
  int64_t Loop = 0;
  std::string OP;
  int64_t Compression = 0;
  int64_t Deduplication = 0;
};

// Appends the row; returns its UID.
int64_t InsertEnduranceLog(SQLite::Database& db, const EnduranceLogStart& start);
// The file-creation edit (also the fill's and the copy's).
void UpdateEnduranceLogFiles(SQLite::Database& db, int64_t uid, int64_t files, double mb_written,
                             int64_t ticks_create, double elapsed_seconds);
// The deletion edit of a loop.
void UpdateEnduranceLogDeletion(SQLite::Database& db, int64_t uid, int64_t ticks_delete, double hours);
// The random-write edit of a loop.
void UpdateEnduranceLogRandomWrite(SQLite::Database& db, int64_t uid, double mb, int64_t ticks);

// An Endurance row's totals.
struct EnduranceTotalsRow {
  double GB_written = 0;
  double MB_random_writes = 0;
  int64_t FilesCreated = 0;
};

// The row a run appends when it ends (Reason 1, empty MD5 texts).
void AppendEnduranceRunRow(SQLite::Database& db, const EnduranceTotalsRow& totals);
// The newest row by TS; none when the table is empty.
std::optional<EnduranceTotalsRow> NewestEnduranceRow(SQLite::Database& db);
// A row of the sums over Endurance_Log: files, the GiB of file phases and
// copies, the MiB of random writes (Reason 0).
void AccumulateEnduranceFromLog(SQLite::Database& db);

// A stored row of either log, every column as it is stored (null as none).
struct LogValue {
  bool is_null = true;
  bool is_text = false;
  double number = 0;
  std::string text;
};
using LogRow = std::vector<LogValue>;

// The columns the browsers show, in their order.
extern const std::vector<std::string> kEnduranceLogColumns;
extern const std::vector<std::string> kEEnduranceColumns;

// The browsers' view of a log, worked out by SQLite so that a log of
// millions of rows is never held whole: the rows that pass every filter, in
// the order asked for, their keys (UID), their count and sums.
enum class LogTable { EnduranceLog, EEndurance };
const std::vector<std::string>& LogColumns(LogTable table);

// Whether a stored value passes a filter typed over its column (shown with
// `decimals`); the grid's rule, called by SQLite for each value.
using LogCellFilter = bool (*)(const LogValue& value, int decimals, std::string_view filter);
struct LogFilter {
  size_t column = 0;  // in the table's column list
  int decimals = -1;
  std::string text;
};
struct LogQuery {
  LogTable table = LogTable::EnduranceLog;
  std::vector<LogFilter> filters;  // every one must pass
  LogCellFilter passes = nullptr;  // required with filters
  // Numbers by value, texts without regard to case, empty cells first;
  // rows of equal value in stored order. None: the stored order (Endurance_Log
  // by UID, EENDURANCE as inserted).
  std::optional<size_t> sort_column;
  bool ascending = true;
};

// The keys of the rows in order.
std::vector<int64_t> LogRowKeys(SQLite::Database& db, const LogQuery& query);
// Calls `each` with the rows in order as SQLite returns them, until it
// returns false; the number of rows it was given.
size_t ForEachLogRow(SQLite::Database& db, const LogQuery& query, const std::function<bool(const LogRow&)>& each);
// The count of the rows and the sums of `sum_columns` over them (the
// numbers among their values; 0 when none).
struct LogTotals {
  int64_t count = 0;
  std::vector<long double> sums;
};
LogTotals SumLogRows(SQLite::Database& db, const LogQuery& query, const std::vector<size_t>& sum_columns);

// Reads rows of a log by key, one prepared statement for all of them.
class LogRowReader {
 public:
  LogRowReader(SQLite::Database& db, LogTable table);
  ~LogRowReader();
  LogRowReader(const LogRowReader&) = delete;
  LogRowReader& operator=(const LogRowReader&) = delete;
  // The row with this key; every value null when there is none.
  LogRow Read(int64_t key);

 private:
  std::unique_ptr<SQLite::Statement> statement_;
  size_t columns_;
};

}  // namespace zv::store
