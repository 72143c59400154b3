// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/endurance_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <stdexcept>

namespace zv::store {
namespace {

// Endurance's unique index on TS: a row inserted within the same millisecond
// as the newest one is stamped one millisecond after it.
#define ZV_NEXT_ENDURANCE_TS                                                                          \
  "(SELECT CASE WHEN MAX(TS) IS NULL OR MAX(TS) < strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') " \
  "THEN strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') "                                          \
  "ELSE strftime('%Y-%m-%d %H:%M:%f', MAX(TS), '+0.001 seconds') END FROM Endurance)"

// Runs the endurance logs' statements on an open SQLite connection: inserts and edits of
// Endurance_Log rows, Endurance totals rows with a TS that never repeats, and the browsers'
// filtered, sorted reads of Endurance_Log or EENDURANCE. The read SQL is built only from the fixed
// table names and the quoted names in the column lists, plus a WHERE of calls to
// zv_log_cell_passes whose filter texts are bound in the same order as their placeholders.
// LogWhere registers the caller's rule on the connection before each filtered query, so a
// statement left running on that connection can block the registration. Values come back as
// LogValue: null, a number held as double, or text.
const char* LogTableName(LogTable table) { return table == LogTable::EnduranceLog ? "Endurance_Log" : "EENDURANCE"; }

// at() throws std::out_of_range for an index past the list; the double quotes make the name an
// identifier, e.g. EENDURANCE column 3 gives "DESCR".
std::string QuotedLogColumn(LogTable table, size_t column) { return '"' + LogColumns(table).at(column) + '"'; }

std::string LogColumnList(LogTable table) {
  std::string list;
  // The separator goes before every name but the first, giving "UID", "TS", "IOS", ... for
  // EENDURANCE.
  for (size_t c = 0; c < LogColumns(table).size(); ++c) list += (c ? ", " : "") + QuotedLogColumn(table, c);
  return list;
}

// Converts an argument SQLite hands to the filter function: integers and reals both become
// `number`, text and blobs become `text` with their byte length, and NULL keeps the defaults
// (is_null true).
LogValue LogValueOf(sqlite3_value* stored) {
  LogValue value;
  switch (sqlite3_value_type(stored)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      value.is_null = false;
      value.number = sqlite3_value_double(stored);
      break;
    default:
      value.is_null = false;
      value.is_text = true;
      value.text.assign(reinterpret_cast<const char*>(sqlite3_value_text(stored)),
                        static_cast<size_t>(sqlite3_value_bytes(stored)));
  }
  return value;
}

// zv_log_cell_passes(value, decimals, filter): the caller's rule, given as
// the function's user data.
void LogCellPasses(sqlite3_context* context, int, sqlite3_value** arguments) {
  // The rule pointer is the user data given at registration; a NULL filter argument arrives as a
  // null pointer and is read as an empty view.
  const auto passes = reinterpret_cast<LogCellFilter>(sqlite3_user_data(context));
  const auto* filter = reinterpret_cast<const char*>(sqlite3_value_text(arguments[2]));
  const std::string_view text(filter ? filter : "", static_cast<size_t>(sqlite3_value_bytes(arguments[2])));
  // The second argument is the decimals literal that LogWhere wrote into the SQL text.
  sqlite3_result_int(context, passes(LogValueOf(arguments[0]), sqlite3_value_int(arguments[1]), text) ? 1 : 0);
}

// The WHERE of a query; its filter texts are bound by BindLogFilters.
std::string LogWhere(SQLite::Database& db, const LogQuery& query) {
  std::string sql;
  if (!query.filters.empty()) {
    // Throws before any registration or SQL, so a filtered query without a rule never reaches the
    // engine.
    if (query.passes == nullptr) throw std::logic_error("a log filter without its rule");
    // Each filtered query registers its own rule, replacing one registered earlier on this
    // connection.
    const int registered = sqlite3_create_function_v2(db.getHandle(), "zv_log_cell_passes", 3,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                      reinterpret_cast<void*>(query.passes), LogCellPasses, nullptr,
                                                      nullptr, nullptr);
    // Busy: a statement of the connection is running, and the function
    // registered before serves (the rule is the same every time); where it
    // never was, the query below fails saying so.
    if (registered != SQLITE_OK && registered != SQLITE_BUSY) throw SQLite::Exception(db.getHandle(), registered);
    // E.g. Endurance_Log filters on columns 2 and 4 with decimals -1 and 2 give ` WHERE
    // zv_log_cell_passes("TS", -1, ?) AND zv_log_cell_passes("NoOfFiles", 2, ?)`.
    for (size_t i = 0; i < query.filters.size(); ++i) {
      const LogFilter& filter = query.filters[i];
      sql += (i ? " AND " : " WHERE ") + std::string("zv_log_cell_passes(") + QuotedLogColumn(query.table, filter.column) +
             ", " + std::to_string(filter.decimals) + ", ?)";
    }
  }
  return sql;
}

std::string LogOrderBy(const LogQuery& query) {
  // UID is the last key in both branches, so rows of equal value keep one fixed order and
  // LogRowKeys and ForEachLogRow list them alike.
  if (!query.sort_column) return " ORDER BY UID";
  return " ORDER BY " + QuotedLogColumn(query.table, *query.sort_column) + " COLLATE NOCASE" +
         (query.ascending ? " ASC" : " DESC") + ", UID";
}

void BindLogFilters(SQLite::Statement& statement, const LogQuery& query) {
  // Placeholders are numbered from 1 in filter order, matching the order of the `?` marks LogWhere
  // wrote.
  for (size_t i = 0; i < query.filters.size(); ++i) statement.bind(static_cast<int>(i + 1), query.filters[i].text);
}

// Every value is overwritten, text cleared when not text, so a row reused across steps carries
// nothing from the previous one; `row` must not be longer than the statement's column list.
void ReadLogRow(SQLite::Statement& statement, LogRow& row) {
  for (size_t i = 0; i < row.size(); ++i) {
    const SQLite::Column column = statement.getColumn(static_cast<int>(i));
    LogValue& value = row[i];
    value.is_null = column.isNull();
    value.is_text = !value.is_null && column.isText();
    value.number = value.is_null || value.is_text ? 0 : column.getDouble();
    if (value.is_text)
      value.text.assign(static_cast<const char*>(column.getBlob()), static_cast<size_t>(column.getBytes()));
    else
      value.text.clear();
  }
}

}  // namespace

const std::vector<std::string> kEnduranceLogColumns = {
    "UID",   "Loop", "TS", "OP", "NoOfFiles", "ElapsedTimeInSeconds", "MBWritten", "TicksCreateFiles",
    "Hours", "TicksDeleteFiles", "RandomWrite_MB", "RandomWrite_Ticks", "Compression", "Deduplication"};
const std::vector<std::string> kEEnduranceColumns = {"UID", "TS", "IOS", "DESCR", "Seconds", "MB_Written", "MBS"};

// Only these four columns are given; the rest take their defaults. The result is the connection's
// last insert rowid, which callers pass as `uid` to the edits below.
int64_t InsertEnduranceLog(SQLite::Database& db, const EnduranceLogStart& start) {
  SQLite::Statement insert(db,
                           "INSERT INTO Endurance_Log (Loop, OP, Compression, Deduplication) "
                           "VALUES (:Loop, :OP, :Compression, :Deduplication)");
  insert.bind(":Loop", start.Loop);
  insert.bind(":OP", start.OP);
  insert.bind(":Compression", start.Compression);
  insert.bind(":Deduplication", start.Deduplication);
  insert.exec();
  return db.getLastInsertRowid();
}

// A `uid` matching no row changes nothing and raises no error; exec's count of changed rows is not
// checked.
void UpdateEnduranceLogFiles(SQLite::Database& db, int64_t uid, int64_t files, double mb_written,
                             int64_t ticks_create, double elapsed_seconds) {
  SQLite::Statement update(db,
                           "UPDATE Endurance_Log SET NoOfFiles = :NoOfFiles, MBWritten = :MBWritten, "
                           "TicksCreateFiles = :TicksCreateFiles, ElapsedTimeInSeconds = :Elapsed WHERE UID = :UID");
  update.bind(":NoOfFiles", files);
  update.bind(":MBWritten", mb_written);
  update.bind(":TicksCreateFiles", ticks_create);
  update.bind(":Elapsed", elapsed_seconds);
  update.bind(":UID", uid);
  update.exec();
}

void UpdateEnduranceLogDeletion(SQLite::Database& db, int64_t uid, int64_t ticks_delete, double hours) {
  SQLite::Statement update(db, "UPDATE Endurance_Log SET TicksDeleteFiles = :Ticks, Hours = :Hours WHERE UID = :UID");
  update.bind(":Ticks", ticks_delete);
  update.bind(":Hours", hours);
  update.bind(":UID", uid);
  update.exec();
}

void UpdateEnduranceLogRandomWrite(SQLite::Database& db, int64_t uid, double mb, int64_t ticks) {
  SQLite::Statement update(db,
                           "UPDATE Endurance_Log SET RandomWrite_MB = :MB, RandomWrite_Ticks = :Ticks WHERE UID = :UID");
  update.bind(":MB", mb);
  update.bind(":Ticks", ticks);
  update.bind(":UID", uid);
  update.exec();
}

// The TS subquery: when the newest TS is 12:00:00.500 and now is also 12:00:00.500, the row gets
// 12:00:00.501; when now is later, it gets now.
void AppendEnduranceRunRow(SQLite::Database& db, const EnduranceTotalsRow& totals) {
  SQLite::Statement insert(db,
                           "INSERT INTO Endurance (TS, GB_written, MB_random_writes, FilesCreated, Reason, MD5_result, "
                           "MD5_CheckSum) VALUES (" ZV_NEXT_ENDURANCE_TS ", :GB, :MB, :Files, 1, '', '')");
  insert.bind(":GB", totals.GB_written);
  insert.bind(":MB", totals.MB_random_writes);
  insert.bind(":Files", totals.FilesCreated);
  insert.exec();
}

// Rows sharing a TS are ordered by the higher UID first.
std::optional<EnduranceTotalsRow> NewestEnduranceRow(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT GB_written, MB_random_writes, FilesCreated FROM Endurance "
                          "ORDER BY TS DESC, UID DESC LIMIT 1");
  if (!query.executeStep()) return std::nullopt;
  return EnduranceTotalsRow{query.getColumn(0).getDouble(), query.getColumn(1).getDouble(),
                            query.getColumn(2).getInt64()};
}

// An aggregate INSERT ... SELECT always adds exactly one row, even on an empty Endurance_Log,
// whose sums are then NULL; 2048 MiB written gives GB_written 2.
void AccumulateEnduranceFromLog(SQLite::Database& db) {
  db.exec(
      "INSERT INTO Endurance (TS, FilesCreated, GB_written, MB_random_writes) "
      "SELECT " ZV_NEXT_ENDURANCE_TS ", sum(NoOfFiles), sum(MBWritten) / 1024, sum(RandomWrite_MB) FROM Endurance_Log");
}

const std::vector<std::string>& LogColumns(LogTable table) {
  return table == LogTable::EnduranceLog ? kEnduranceLogColumns : kEEnduranceColumns;
}

// Same WHERE and ORDER BY as ForEachLogRow, so the keys follow the order in which rows are given
// there.
std::vector<int64_t> LogRowKeys(SQLite::Database& db, const LogQuery& query) {
  SQLite::Statement select(db, std::string("SELECT UID FROM ") + LogTableName(query.table) + LogWhere(db, query) + LogOrderBy(query));
  BindLogFilters(select, query);
  std::vector<int64_t> keys;
  while (select.executeStep()) keys.push_back(select.getColumn(0).getInt64());
  return keys;
}

size_t ForEachLogRow(SQLite::Database& db, const LogQuery& query, const std::function<bool(const LogRow&)>& each) {
  SQLite::Statement select(db, "SELECT " + LogColumnList(query.table) + " FROM " + LogTableName(query.table) +
                                   LogWhere(db, query) + LogOrderBy(query));
  BindLogFilters(select, query);
  // One row object is refilled for every step; a caller that keeps a row must copy it.
  LogRow row(LogColumns(query.table).size());
  size_t given = 0;
  while (select.executeStep()) {
    ReadLogRow(select, row);
    ++given;
    // The row for which `each` returned false is still counted in `given`.
    if (!each(row)) break;
  }
  return given;
}

LogTotals SumLogRows(SQLite::Database& db, const LogQuery& query, const std::vector<size_t>& sum_columns) {
  std::string sql = "SELECT COUNT(*)";
  for (size_t column : sum_columns) {
    const std::string name = QuotedLogColumn(query.table, column);
    // The CASE leaves out text and NULL cells, and TOTAL gives 0.0 rather than NULL when no number
    // is left; no ORDER BY is added because sums do not depend on order.
    sql += ", TOTAL(CASE WHEN typeof(" + name + ") IN ('integer', 'real') THEN " + name + " END)";
  }
  SQLite::Statement select(db, sql + " FROM " + LogTableName(query.table) + LogWhere(db, query));
  BindLogFilters(select, query);
  // An aggregate without GROUP BY always yields one row, so the step's result is not needed.
  select.executeStep();
  LogTotals totals;
  totals.count = select.getColumn(0).getInt64();
  for (size_t i = 0; i < sum_columns.size(); ++i) totals.sums.push_back(select.getColumn(static_cast<int>(i + 1)).getDouble());
  return totals;
}

// The statement is prepared once here; the column count is kept to size each returned row.
LogRowReader::LogRowReader(SQLite::Database& db, LogTable table)
    : statement_(std::make_unique<SQLite::Statement>(
          db, "SELECT " + LogColumnList(table) + " FROM " + LogTableName(table) + " WHERE UID = ?")),
      columns_(LogColumns(table).size()) {}

LogRowReader::~LogRowReader() = default;

// The row starts all null and is filled only when a row with this key exists.
LogRow LogRowReader::Read(int64_t key) {
  statement_->reset();
  statement_->bind(1, key);
  LogRow row(columns_);
  if (statement_->executeStep()) ReadLogRow(*statement_, row);
  statement_->reset();  // a statement left running would keep the filter function from being registered
  return row;
}

}  // namespace zv::store
