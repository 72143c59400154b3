// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/run_identity_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/column_values.h"

namespace zv::store {
namespace {

// Turns a SQL NULL into an unset optional, so an ENDED_UTC that was never written reads back as
// unset rather than as an empty string. Any non-null value comes back as its text.
std::optional<std::string> OptionalText(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getString();
}

}  // namespace

// Binds every field of `identity` by name into one new RunIdentity row keyed by `fk_uid`. Nothing
// here looks for an existing row with the same FK_UID, so whether a second insert fails depends
// only on the table's own constraints. Engine errors surface as exceptions from exec.
void InsertRunIdentity(SQLite::Database& db, int64_t fk_uid, const RunIdentityRow& identity) {
  SQLite::Statement insert(
      db,
      "INSERT INTO RunIdentity (FK_UID, KIND, PROGRAM_VERSION, ENGINE, ENGINE_VERSION, HOST, KERNEL, STARTED_UTC, "
      "ENDED_UTC, DRIVE_NAME, MODEL, FIRMWARE, SERIAL, BLOCK_DEVICE, MOUNT_POINT, FS_TYPE, CAPACITY_BYTES, "
      "TEST_SIZE_GB, COMPRESSION, SETTINGS) VALUES (:FK_UID, :KIND, :PROGRAM_VERSION, :ENGINE, :ENGINE_VERSION, "
      ":HOST, :KERNEL, :STARTED_UTC, :ENDED_UTC, :DRIVE_NAME, :MODEL, :FIRMWARE, :SERIAL, :BLOCK_DEVICE, "
      ":MOUNT_POINT, :FS_TYPE, :CAPACITY_BYTES, :TEST_SIZE_GB, :COMPRESSION, :SETTINGS)");
  insert.bind(":FK_UID", fk_uid);
  insert.bind(":KIND", identity.KIND);
  insert.bind(":PROGRAM_VERSION", identity.PROGRAM_VERSION);
  insert.bind(":ENGINE", identity.ENGINE);
  insert.bind(":ENGINE_VERSION", identity.ENGINE_VERSION);
  insert.bind(":HOST", identity.HOST);
  insert.bind(":KERNEL", identity.KERNEL);
  insert.bind(":STARTED_UTC", identity.STARTED_UTC);
  // ENDED_UTC is the one optional field of the row, so it goes through the Bind helper from
  // column_values instead of the statement's own bind.
  Bind(insert, ":ENDED_UTC", identity.ENDED_UTC);
  insert.bind(":DRIVE_NAME", identity.DRIVE_NAME);
  insert.bind(":MODEL", identity.MODEL);
  insert.bind(":FIRMWARE", identity.FIRMWARE);
  insert.bind(":SERIAL", identity.SERIAL);
  insert.bind(":BLOCK_DEVICE", identity.BLOCK_DEVICE);
  insert.bind(":MOUNT_POINT", identity.MOUNT_POINT);
  insert.bind(":FS_TYPE", identity.FS_TYPE);
  insert.bind(":CAPACITY_BYTES", identity.CAPACITY_BYTES);
  insert.bind(":TEST_SIZE_GB", identity.TEST_SIZE_GB);
  insert.bind(":COMPRESSION", identity.COMPRESSION);
  insert.bind(":SETTINGS", identity.SETTINGS);
  insert.exec();
}

// Sets ENDED_UTC on every row whose FK_UID matches. The changed-row count from exec is not
// checked, so a run with no identity row passes silently and nothing is written.
void CloseRunIdentity(SQLite::Database& db, int64_t fk_uid, const std::string& ended_utc) {
  SQLite::Statement update(db, "UPDATE RunIdentity SET ENDED_UTC = :ENDED_UTC WHERE FK_UID = :FK_UID");
  update.bind(":ENDED_UTC", ended_utc);
  update.bind(":FK_UID", fk_uid);
  update.exec();
}

// Returns unset when executeStep finds no row; otherwise only the first matching row is read. Each
// getColumn index follows the position in the SELECT list, so reordering that list means
// renumbering every read below it.
std::optional<RunIdentityRow> FindRunIdentity(SQLite::Database& db, int64_t fk_uid) {
  SQLite::Statement select(db,
                           "SELECT KIND, PROGRAM_VERSION, ENGINE, ENGINE_VERSION, HOST, KERNEL, STARTED_UTC, ENDED_UTC, "
                           "DRIVE_NAME, MODEL, FIRMWARE, SERIAL, BLOCK_DEVICE, MOUNT_POINT, FS_TYPE, CAPACITY_BYTES, "
                           "TEST_SIZE_GB, COMPRESSION, SETTINGS FROM RunIdentity WHERE FK_UID = ?");
  select.bind(1, fk_uid);
  if (!select.executeStep()) return std::nullopt;
  RunIdentityRow row;
  row.KIND = select.getColumn(0).getString();
  row.PROGRAM_VERSION = select.getColumn(1).getString();
  row.ENGINE = select.getColumn(2).getString();
  // ENGINE_VERSION, CAPACITY_BYTES, TEST_SIZE_GB and COMPRESSION are read as integers to match
  // their int64_t fields.
  row.ENGINE_VERSION = select.getColumn(3).getInt64();
  row.HOST = select.getColumn(4).getString();
  row.KERNEL = select.getColumn(5).getString();
  row.STARTED_UTC = select.getColumn(6).getString();
  // Only ENDED_UTC is read null-aware; every other text column is read with getString.
  row.ENDED_UTC = OptionalText(select.getColumn(7));
  row.DRIVE_NAME = select.getColumn(8).getString();
  row.MODEL = select.getColumn(9).getString();
  row.FIRMWARE = select.getColumn(10).getString();
  row.SERIAL = select.getColumn(11).getString();
  row.BLOCK_DEVICE = select.getColumn(12).getString();
  row.MOUNT_POINT = select.getColumn(13).getString();
  row.FS_TYPE = select.getColumn(14).getString();
  row.CAPACITY_BYTES = select.getColumn(15).getInt64();
  row.TEST_SIZE_GB = select.getColumn(16).getInt64();
  row.COMPRESSION = select.getColumn(17).getInt64();
  row.SETTINGS = select.getColumn(18).getString();
  return row;
}

// Writes one extra row per result, keyed by `data_uid`. `fk_uid` is stored alongside it so the row
// also carries its run. Each percentile is optional and goes through Bind.
void InsertResultExtra(SQLite::Database& db, int64_t data_uid, int64_t fk_uid, const ResultExtraRow& extra) {
  SQLite::Statement insert(db,
                           "INSERT INTO MyBenchmarksDataExtra (FK_DATA_UID, FK_UID, TEST_ID, RespTime_p50_ms, "
                           "RespTime_p90_ms, RespTime_p99_ms, RespTime_p99_9_ms, RespTime_p99_99_ms) VALUES "
                           "(:FK_DATA_UID, :FK_UID, :TEST_ID, :p50, :p90, :p99, :p99_9, :p99_99)");
  insert.bind(":FK_DATA_UID", data_uid);
  insert.bind(":FK_UID", fk_uid);
  insert.bind(":TEST_ID", extra.TEST_ID);
  // The SQL parameter names are shortened forms of the column names; each bind must use the name
  // written in the VALUES list above.
  Bind(insert, ":p50", extra.RespTime_p50_ms);
  Bind(insert, ":p90", extra.RespTime_p90_ms);
  Bind(insert, ":p99", extra.RespTime_p99_ms);
  Bind(insert, ":p99_9", extra.RespTime_p99_9_ms);
  Bind(insert, ":p99_99", extra.RespTime_p99_99_ms);
  insert.exec();
}

// Looks the row up by FK_DATA_UID alone and returns unset when there is none. Each percentile goes
// through OptionalReal, so a stored NULL reads back as an unset optional.
std::optional<ResultExtraRow> FindResultExtra(SQLite::Database& db, int64_t data_uid) {
  SQLite::Statement select(db,
                           "SELECT TEST_ID, RespTime_p50_ms, RespTime_p90_ms, RespTime_p99_ms, RespTime_p99_9_ms, "
                           "RespTime_p99_99_ms FROM MyBenchmarksDataExtra WHERE FK_DATA_UID = ?");
  select.bind(1, data_uid);
  if (!select.executeStep()) return std::nullopt;
  ResultExtraRow row;
  row.TEST_ID = select.getColumn(0).getString();
  // Column indexes follow the SELECT list: TEST_ID is index 0, and the percentiles are indexes 1
  // to 5.
  row.RespTime_p50_ms = OptionalReal(select.getColumn(1));
  row.RespTime_p90_ms = OptionalReal(select.getColumn(2));
  row.RespTime_p99_ms = OptionalReal(select.getColumn(3));
  row.RespTime_p99_9_ms = OptionalReal(select.getColumn(4));
  row.RespTime_p99_99_ms = OptionalReal(select.getColumn(5));
  return row;
}

}  // namespace zv::store
