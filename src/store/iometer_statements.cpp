#include "store/iometer_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace zv::store {
namespace {

void BindText(SQLite::Statement& statement, const char* name, const std::string& text) {
  if (text.empty())
    statement.bind(name);
  else
    statement.bind(name, text);
}

void BindText(SQLite::Statement& statement, const char* name, const std::optional<std::string>& text) {
  if (text)
    statement.bind(name, *text);
  else
    statement.bind(name);
}

void BindNumber(SQLite::Statement& statement, const char* name, const std::optional<int64_t>& value) {
  if (value)
    statement.bind(name, *value);
  else
    statement.bind(name);
}

void BindSystem(SQLite::Statement& insert, const IometerSystem& s) {
  BindText(insert, ":USERID", s.USERID);
  BindText(insert, ":RAID", s.RAID);
  BindText(insert, ":DRIVER_VERSION", s.DRIVER_VERSION);
  BindNumber(insert, ":STRIP_SIZE", s.STRIP_SIZE);
  insert.bind(":WB", s.WB);
  insert.bind(":WT", s.WT);
  BindText(insert, ":RAID_CARD", s.RAID_CARD);
  BindText(insert, ":RAID_ROC", s.RAID_ROC);
  BindNumber(insert, ":CACHESIZE", s.CACHESIZE);
  insert.bind(":READ_AHEAD", s.READ_AHEAD);
  insert.bind(":FASTPATH", s.FASTPATH);
  insert.bind(":CACHECADE", s.CACHECADE);
  insert.bind(":CACHED_IO", s.CACHED_IO);
  insert.bind(":DIRECT_IO", s.DIRECT_IO);
  BindText(insert, ":DRIVE_SPEC", s.DRIVE_SPEC);
  BindText(insert, ":FW", s.FW);
  BindNumber(insert, ":PCIE_HZ", s.PCIE_HZ);
  BindNumber(insert, ":NOOFDRIVES", s.NOOFDRIVES);
  insert.bind(":FRESH", s.FRESH);
  insert.bind(":STEADY_STATE", s.STEADY_STATE);
  insert.bind(":CPU", s.CPU);
  BindText(insert, ":CPU_MODEL", s.CPU_MODEL);
  insert.bind(":CPU_COUNT", s.CPU_COUNT);
  insert.bind(":CPU_CORES", s.CPU_CORES);
  insert.bind(":MB", s.MB);
  BindText(insert, ":MB_MODEL", s.MB_MODEL);
  BindText(insert, ":CHIPSET", s.CHIPSET);
  BindText(insert, ":SBRIDGE", s.SBRIDGE);
  insert.bind(":OC_GHZ", s.OC_GHZ);
  BindText(insert, ":DATATYPE", s.DATATYPE);
  insert.bind(":DRIVE_MAKE", s.DRIVE_MAKE);
  insert.bind(":INTERFACE", s.INTERFACE);
}

void BindResult(SQLite::Statement& insert, int64_t entry_id, const IometerResultRow& r) {
  insert.bind(":ENTRY_ID", entry_id);
  insert.bind(":BENCHMARK", r.BENCHMARK);
  insert.bind(":MANAGERS", r.MANAGERS);
  insert.bind(":WORKERS", r.WORKERS);
  insert.bind(":DISKS", r.DISKS);
  insert.bind(":IOPS", r.IOPS);
  insert.bind(":IOPS_READ", r.IOPS_READ);
  insert.bind(":IOPS_WRITE", r.IOPS_WRITE);
  insert.bind(":MBPS", r.MBPS);
  insert.bind(":MBPS_READ", r.MBPS_READ);
  insert.bind(":MBPS_WRITE", r.MBPS_WRITE);
  insert.bind(":AVG_RESPONSE_TIME", r.AVG_RESPONSE_TIME);
  insert.bind(":MAX_RESPONSE_TIME", r.MAX_RESPONSE_TIME);
  insert.bind(":BYTES_READ", r.BYTES_READ);
  insert.bind(":BYTES_WRITTEN", r.BYTES_WRITTEN);
  insert.bind(":READ_IOS", r.READ_IOS);
  insert.bind(":WRITE_IOS", r.WRITE_IOS);
  BindNumber(insert, ":TESTFILESIZE", r.TESTFILESIZE);
  insert.bind(":QD", r.QD);
  insert.bind(":CPU_UTILIZATION", r.CPU_UTILIZATION);
  BindText(insert, ":TS", r.TS);
}

GridRows Grid(SQLite::Statement& query) {
  GridRows grid;
  const int count = query.getColumnCount();
  for (int c = 0; c < count; ++c) grid.columns.emplace_back(query.getColumnName(c));
  while (query.executeStep()) {
    std::vector<GridValue> row;
    row.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
      const SQLite::Column column = query.getColumn(c);
      if (column.isInteger())
        row.emplace_back(column.getInt64());
      else if (column.isFloat())
        row.emplace_back(column.getDouble());
      else if (column.isNull())
        row.emplace_back(std::monostate{});
      else
        row.emplace_back(column.getString());
    }
    grid.rows.push_back(std::move(row));
  }
  return grid;
}

// Column names cannot be bound, so an edit names its column from this list.
constexpr std::array<std::string_view, 43> kEditableEntryColumns = {
    "USERID",     "TS",          "FILENAME",     "ACCESS_SPEC", "RUNTIME_SEC", "RAMPUP_SEC", "RAID",
    "DRIVER_VERSION", "STRIP_SIZE", "WB",         "WT",          "RAID_CARD",   "RAID_ROC",   "CACHESIZE",
    "READ_AHEAD", "FASTPATH",    "CACHECADE",    "CACHED_IO",   "DIRECT_IO",   "DRIVE_SPEC", "FW",
    "PCIE_HZ",    "NOOFDRIVES",  "FRESH",        "STEADY_STATE", "CPU",        "CPU_MODEL",  "CPU_COUNT",
    "CPU_CORES",  "MB",          "MB_MODEL",     "CHIPSET",     "SBRIDGE",     "OC_GHZ",     "MEMORY",
    "MEMORY_RATE", "NOTES",      "VALID",        "REG_TS",      "STORAGE_TYPE", "INTERFACE", "DRIVE_MAKE",
    "DATATYPE"};

}  // namespace

IometerStoreOutcome StoreIometerFile(SQLite::Database& db, const std::string& file_name,
                                     const IometerSystem& system, const IometerFileRows& rows) {
  IometerStoreOutcome outcome;
  // Taken for writing at once, so a second importer of the same name waits
  // and then sees this one's entries.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement existing(db, "SELECT 1 FROM IOMETER_ENTRY WHERE FILENAME = ? LIMIT 1");
  existing.bind(1, file_name);
  if (existing.executeStep()) {
    outcome.already_imported = true;
    return outcome;
  }

  SQLite::Statement entry(db,
                          "INSERT INTO IOMETER_ENTRY (USERID, TS, FILENAME, ACCESS_SPEC, NOTES, RAID, DRIVER_VERSION, "
                          "STRIP_SIZE, WB, WT, RAID_CARD, RAID_ROC, CACHESIZE, READ_AHEAD, FASTPATH, CACHECADE, "
                          "CACHED_IO, DIRECT_IO, DRIVE_SPEC, FW, PCIE_HZ, NOOFDRIVES, FRESH, STEADY_STATE, CPU, "
                          "CPU_MODEL, CPU_COUNT, CPU_CORES, MB, MB_MODEL, CHIPSET, SBRIDGE, OC_GHZ, DATATYPE, "
                          "DRIVE_MAKE, INTERFACE) VALUES (:USERID, :TS, :FILENAME, :ACCESS_SPEC, :NOTES, :RAID, "
                          ":DRIVER_VERSION, :STRIP_SIZE, :WB, :WT, :RAID_CARD, :RAID_ROC, :CACHESIZE, :READ_AHEAD, "
                          ":FASTPATH, :CACHECADE, :CACHED_IO, :DIRECT_IO, :DRIVE_SPEC, :FW, :PCIE_HZ, :NOOFDRIVES, "
                          ":FRESH, :STEADY_STATE, :CPU, :CPU_MODEL, :CPU_COUNT, :CPU_CORES, :MB, :MB_MODEL, :CHIPSET, "
                          ":SBRIDGE, :OC_GHZ, :DATATYPE, :DRIVE_MAKE, :INTERFACE)");
  SQLite::Statement result(db,
                           "INSERT INTO IOMETER_RESULTS (ENTRY_ID, BENCHMARK, MANAGERS, WORKERS, DISKS, IOPS, "
                           "IOPS_READ, IOPS_WRITE, MBPS, MBPS_READ, MBPS_WRITE, AVG_RESPONSE_TIME, MAX_RESPONSE_TIME, "
                           "BYTES_READ, BYTES_WRITTEN, READ_IOS, WRITE_IOS, TESTFILESIZE, QD, CPU_UTILIZATION, TS) "
                           "VALUES (:ENTRY_ID, :BENCHMARK, :MANAGERS, :WORKERS, :DISKS, :IOPS, :IOPS_READ, "
                           ":IOPS_WRITE, :MBPS, :MBPS_READ, :MBPS_WRITE, :AVG_RESPONSE_TIME, :MAX_RESPONSE_TIME, "
                           ":BYTES_READ, :BYTES_WRITTEN, :READ_IOS, :WRITE_IOS, :TESTFILESIZE, :QD, "
                           ":CPU_UTILIZATION, :TS)");
  BindSystem(entry, system);
  entry.bind(":FILENAME", file_name);
  entry.bind(":NOTES", rows.NOTES);
  for (const IometerTest& test : rows.tests) {
    BindText(entry, ":TS", test.TS);
    entry.bind(":ACCESS_SPEC", test.ACCESS_SPEC);
    entry.exec();
    entry.reset();
    const int64_t entry_id = db.getLastInsertRowid();
    ++outcome.entries;
    for (const IometerResultRow& row : test.results) {
      BindResult(result, entry_id, row);
      result.exec();
      result.reset();
      ++outcome.results;
    }
  }
  transaction.commit();
  return outcome;
}

GridRows IometerResultList(SQLite::Database& db) {
  SQLite::Statement query(
      db,
      "SELECT IE.USERID, IE.DRIVE_SPEC, IE.RAID, IE.STRIP_SIZE, COALESCE(IE.RAID_CARD, IE.CHIPSET) AS DISK_CONTROLLER, "
      "IE.RAID_ROC, IE.WB, IE.WT, IE.FRESH, IE.STEADY_STATE, IR.BENCHMARK, IR.WORKERS, IR.IOPS, IR.IOPS_READ, "
      "IR.IOPS_WRITE, IR.MBPS, IR.MBPS_READ, IR.MBPS_WRITE, IR.AVG_RESPONSE_TIME, IR.MAX_RESPONSE_TIME, IR.QD, "
      "IR.CPU_UTILIZATION, IR.TESTFILESIZE, IR.UID, IR.ENTRY_ID, IE.DATATYPE, CI.DESCRIPTION AS INTERFACE, "
      "CST.DESCRIPTION AS STORAGE_TYPE, CDM.DESCRIPTION AS DRIVEMAKE "
      "FROM IOMETER_RESULTS IR "
      "LEFT JOIN IOMETER_ENTRY IE ON IR.ENTRY_ID = IE.UID "
      "LEFT JOIN CODES CI ON IE.INTERFACE = CI.CODE AND CI.CAT = 12 "
      "LEFT JOIN CODES CST ON IE.STORAGE_TYPE = CST.CODE AND CST.CAT = 1 "
      "LEFT JOIN CODES CDM ON IE.DRIVE_MAKE = CDM.CODE AND CDM.CAT = 2 "
      "ORDER BY IR.IOPS DESC, IR.UID");
  return Grid(query);
}

GridRows IometerEntries(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT * FROM IOMETER_ENTRY ORDER BY UID");
  return Grid(query);
}

GridRows IometerEntryResults(SQLite::Database& db, int64_t entry_uid) {
  SQLite::Statement query(db, "SELECT * FROM IOMETER_RESULTS WHERE ENTRY_ID = :UID ORDER BY UID");
  query.bind(":UID", entry_uid);
  return Grid(query);
}

std::vector<CodeRow> CodesOfCategory(SQLite::Database& db, int64_t cat) {
  SQLite::Statement query(db, "SELECT CODE, DESCRIPTION FROM CODES WHERE CAT = ? ORDER BY CODE");
  query.bind(1, cat);
  std::vector<CodeRow> codes;
  while (query.executeStep()) codes.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString()});
  return codes;
}

bool IsEditableEntryColumn(const std::string& column) {
  return std::find(kEditableEntryColumns.begin(), kEditableEntryColumns.end(), column) != kEditableEntryColumns.end();
}

bool UpdateIometerEntry(SQLite::Database& db, int64_t uid, const std::string& column, const GridValue& value) {
  if (!IsEditableEntryColumn(column)) return false;
  SQLite::Statement update(db, "UPDATE IOMETER_ENTRY SET \"" + column + "\" = :VALUE WHERE UID = :UID");
  if (const auto* number = std::get_if<int64_t>(&value))
    update.bind(":VALUE", *number);
  else if (const auto* real = std::get_if<double>(&value))
    update.bind(":VALUE", *real);
  else if (const auto* text = std::get_if<std::string>(&value))
    update.bind(":VALUE", *text);
  else
    update.bind(":VALUE");
  update.bind(":UID", uid);
  update.exec();
  return true;
}

}  // namespace zv::store
