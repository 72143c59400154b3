#include "store/endurance_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace zv::store {
namespace {

// Endurance's unique index on TS: a row inserted within the same millisecond
// as the newest one is stamped one millisecond after it.
#define ZV_NEXT_ENDURANCE_TS                                                                          \
  "(SELECT CASE WHEN MAX(TS) IS NULL OR MAX(TS) < strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') " \
  "THEN strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') "                                          \
  "ELSE strftime('%Y-%m-%d %H:%M:%f', MAX(TS), '+0.001 seconds') END FROM Endurance)"

std::vector<LogRow> ListRows(SQLite::Database& db, const char* sql, size_t columns) {
  SQLite::Statement query(db, sql);
  std::vector<LogRow> rows;
  while (query.executeStep()) {
    LogRow row(columns);
    for (size_t i = 0; i < columns; ++i) {
      const SQLite::Column column = query.getColumn(static_cast<int>(i));
      LogValue& value = row[i];
      value.is_null = column.isNull();
      if (value.is_null) continue;
      value.is_text = column.isText();
      if (value.is_text)
        value.text = column.getString();
      else
        value.number = column.getDouble();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<std::string> kEnduranceLogColumns = {
    "UID",   "Loop", "TS", "OP", "NoOfFiles", "ElapsedTimeInSeconds", "MBWritten", "TicksCreateFiles",
    "Hours", "TicksDeleteFiles", "RandomWrite_MB", "RandomWrite_Ticks", "Compression", "Deduplication"};
const std::vector<std::string> kEEnduranceColumns = {"UID", "TS", "IOS", "DESCR", "Seconds", "MB_Written", "MBS"};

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

void AppendEnduranceRunRow(SQLite::Database& db, const EnduranceTotalsRow& totals) {
  SQLite::Statement insert(db,
                           "INSERT INTO Endurance (TS, GB_written, MB_random_writes, FilesCreated, Reason, MD5_result, "
                           "MD5_CheckSum) VALUES (" ZV_NEXT_ENDURANCE_TS ", :GB, :MB, :Files, 1, '', '')");
  insert.bind(":GB", totals.GB_written);
  insert.bind(":MB", totals.MB_random_writes);
  insert.bind(":Files", totals.FilesCreated);
  insert.exec();
}

std::optional<EnduranceTotalsRow> NewestEnduranceRow(SQLite::Database& db) {
  SQLite::Statement query(db,
                          "SELECT GB_written, MB_random_writes, FilesCreated FROM Endurance "
                          "ORDER BY TS DESC, UID DESC LIMIT 1");
  if (!query.executeStep()) return std::nullopt;
  return EnduranceTotalsRow{query.getColumn(0).getDouble(), query.getColumn(1).getDouble(),
                            query.getColumn(2).getInt64()};
}

void AccumulateEnduranceFromLog(SQLite::Database& db) {
  db.exec(
      "INSERT INTO Endurance (TS, FilesCreated, GB_written, MB_random_writes) "
      "SELECT " ZV_NEXT_ENDURANCE_TS ", sum(NoOfFiles), sum(MBWritten) / 1024, sum(RandomWrite_MB) FROM Endurance_Log");
}

std::vector<LogRow> ListEnduranceLog(SQLite::Database& db) {
  return ListRows(db,
                  "SELECT UID, Loop, TS, OP, NoOfFiles, ElapsedTimeInSeconds, MBWritten, TicksCreateFiles, Hours, "
                  "TicksDeleteFiles, RandomWrite_MB, RandomWrite_Ticks, Compression, Deduplication "
                  "FROM Endurance_Log ORDER BY UID",
                  kEnduranceLogColumns.size());
}

std::vector<LogRow> ListEEndurance(SQLite::Database& db) {
  return ListRows(db, "SELECT UID, TS, IOS, DESCR, Seconds, MB_Written, MBS FROM EENDURANCE ORDER BY rowid",
                  kEEnduranceColumns.size());
}

}  // namespace zv::store
