// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/iometer_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "store/column_values.h"

namespace zv::store {
namespace {

// An empty text is bound as NULL rather than as "", so the browsers' COALESCE and lookups treat it
// as not given. For example, an empty RAID_CARD lets COALESCE(RAID_CARD, CHIPSET) fall through to
// CHIPSET.
void BindText(SQLite::Statement& statement, const char* name, const std::string& text) {
  if (text.empty())
    statement.bind(name);
  else
    statement.bind(name, text);
}


// Binds every description column of the entry insert except FILENAME and ACCESS_SPEC. Texts go
// through BindText, so empty becomes NULL; optional numbers go through Bind; flags and plain
// numbers are bound as they are.
void BindSystem(SQLite::Statement& insert, const IometerSystem& s) {
  BindText(insert, ":USERID", s.USERID);
  BindText(insert, ":RAID", s.RAID);
  BindText(insert, ":DRIVER_VERSION", s.DRIVER_VERSION);
  Bind(insert, ":STRIP_SIZE", s.STRIP_SIZE);
  insert.bind(":WB", s.WB);
  insert.bind(":WT", s.WT);
  BindText(insert, ":RAID_CARD", s.RAID_CARD);
  BindText(insert, ":RAID_ROC", s.RAID_ROC);
  Bind(insert, ":CACHESIZE", s.CACHESIZE);
  insert.bind(":READ_AHEAD", s.READ_AHEAD);
  insert.bind(":FASTPATH", s.FASTPATH);
  insert.bind(":CACHECADE", s.CACHECADE);
  insert.bind(":CACHED_IO", s.CACHED_IO);
  insert.bind(":DIRECT_IO", s.DIRECT_IO);
  BindText(insert, ":DRIVE_SPEC", s.DRIVE_SPEC);
  BindText(insert, ":FW", s.FW);
  Bind(insert, ":PCIE_HZ", s.PCIE_HZ);
  Bind(insert, ":NOOFDRIVES", s.NOOFDRIVES);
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

// ENTRY_ID ties the row to its test entry. The row's TS field is not bound here: the TS column is
// filled afterwards by StampUnstamped.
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
  Bind(insert, ":TESTFILESIZE", r.TESTFILESIZE);
  insert.bind(":QD", r.QD);
  insert.bind(":CPU_UTILIZATION", r.CPU_UTILIZATION);
}

// Column names are passed once, before the first step. After that, each row is decoded by each
// value's own storage class, so one column may hold integers in some rows and text in others.
void ForEachGridRow(SQLite::Statement& query, const GridStream& stream) {
  std::vector<std::string> columns;
  const int count = query.getColumnCount();
  for (int c = 0; c < count; ++c) columns.emplace_back(query.getColumnName(c));
  stream.columns(columns);
  // One vector is reused for every row, which keeps memory bounded; a stream that keeps rows must
  // copy them.
  std::vector<GridValue> row(static_cast<size_t>(count));
  while (query.executeStep()) {
    for (int c = 0; c < count; ++c) {
      const SQLite::Column column = query.getColumn(c);
      GridValue& value = row[static_cast<size_t>(c)];
      // Integer, float and NULL are tested first; anything else is read as a string.
      if (column.isInteger())
        value = column.getInt64();
      else if (column.isFloat())
        value = column.getDouble();
      else if (column.isNull())
        value = std::monostate{};
      else
        value = column.getString();
    }
    // A false answer stops the walk, and the remaining rows are never stepped.
    if (!stream.row(row)) return;
  }
}

// Reads the whole result into memory by streaming it through CollectInto.
GridRows Grid(SQLite::Statement& query) {
  GridRows grid;
  ForEachGridRow(query, CollectInto(grid));
  return grid;
}

// Column names cannot be bound, so an edit names its column from this list,
// with the kind of value the column holds.
enum class Kind { Text, Number };
// Kind decides whether TypedEntryValue tries to parse typed text as a number. The name is the only
// way a column name reaches the UPDATE text in UpdateIometerEntry.
struct EditableColumn {
  std::string_view name;
  Kind kind;
};
// UID and FILE_DIGEST are absent, so they can never be edited in place.
constexpr std::array<EditableColumn, 43> kEditableEntryColumns = {{
    {"USERID", Kind::Text},        {"TS", Kind::Text},           {"FILENAME", Kind::Text},
    {"ACCESS_SPEC", Kind::Text},   {"RUNTIME_SEC", Kind::Number}, {"RAMPUP_SEC", Kind::Number},
    {"RAID", Kind::Text},          {"DRIVER_VERSION", Kind::Text}, {"STRIP_SIZE", Kind::Number},
    {"WB", Kind::Number},          {"WT", Kind::Number},         {"RAID_CARD", Kind::Text},
    {"RAID_ROC", Kind::Text},      {"CACHESIZE", Kind::Number},  {"READ_AHEAD", Kind::Number},
    {"FASTPATH", Kind::Number},    {"CACHECADE", Kind::Number},  {"CACHED_IO", Kind::Number},
    {"DIRECT_IO", Kind::Number},   {"DRIVE_SPEC", Kind::Text},   {"FW", Kind::Text},
    {"PCIE_HZ", Kind::Number},     {"NOOFDRIVES", Kind::Number}, {"FRESH", Kind::Number},
    {"STEADY_STATE", Kind::Number}, {"CPU", Kind::Number},       {"CPU_MODEL", Kind::Text},
    {"CPU_COUNT", Kind::Number},   {"CPU_CORES", Kind::Number},  {"MB", Kind::Number},
    {"MB_MODEL", Kind::Text},      {"CHIPSET", Kind::Text},      {"SBRIDGE", Kind::Text},
    {"OC_GHZ", Kind::Number},      {"MEMORY", Kind::Text},       {"MEMORY_RATE", Kind::Number},
    {"NOTES", Kind::Text},         {"VALID", Kind::Number},      {"REG_TS", Kind::Text},
    {"STORAGE_TYPE", Kind::Number}, {"INTERFACE", Kind::Number}, {"DRIVE_MAKE", Kind::Number},
    {"DATATYPE", Kind::Text},
}};

// Linear scan with an exact, case-sensitive name match; nullptr when the column is not listed.
const EditableColumn* FindEditable(std::string_view column) {
  for (const EditableColumn& editable : kEditableEntryColumns)
    if (editable.name == column) return &editable;
  return nullptr;
}

}  // namespace

// Holds the transaction and the four prepared statements for one file. Each statement is prepared
// once and re-run for every test or result row.
struct IometerFileWriter::Statements {
  explicit Statements(SQLite::Database& db)
      : transaction(db, SQLite::TransactionBehavior::IMMEDIATE),
        entry(db,
              "INSERT INTO IOMETER_ENTRY (USERID, FILENAME, ACCESS_SPEC, RAID, DRIVER_VERSION, STRIP_SIZE, WB, WT, "
              "RAID_CARD, RAID_ROC, CACHESIZE, READ_AHEAD, FASTPATH, CACHECADE, CACHED_IO, DIRECT_IO, DRIVE_SPEC, FW, "
              "PCIE_HZ, NOOFDRIVES, FRESH, STEADY_STATE, CPU, CPU_MODEL, CPU_COUNT, CPU_CORES, MB, MB_MODEL, CHIPSET, "
              "SBRIDGE, OC_GHZ, DATATYPE, DRIVE_MAKE, INTERFACE) VALUES (:USERID, :FILENAME, :ACCESS_SPEC, :RAID, "
              ":DRIVER_VERSION, :STRIP_SIZE, :WB, :WT, :RAID_CARD, :RAID_ROC, :CACHESIZE, :READ_AHEAD, :FASTPATH, "
              ":CACHECADE, :CACHED_IO, :DIRECT_IO, :DRIVE_SPEC, :FW, :PCIE_HZ, :NOOFDRIVES, :FRESH, :STEADY_STATE, "
              ":CPU, :CPU_MODEL, :CPU_COUNT, :CPU_CORES, :MB, :MB_MODEL, :CHIPSET, :SBRIDGE, :OC_GHZ, :DATATYPE, "
              ":DRIVE_MAKE, :INTERFACE)"),
        result(db,
               "INSERT INTO IOMETER_RESULTS (ENTRY_ID, BENCHMARK, MANAGERS, WORKERS, DISKS, IOPS, IOPS_READ, "
               "IOPS_WRITE, MBPS, MBPS_READ, MBPS_WRITE, AVG_RESPONSE_TIME, MAX_RESPONSE_TIME, BYTES_READ, "
               "BYTES_WRITTEN, READ_IOS, WRITE_IOS, TESTFILESIZE, QD, CPU_UTILIZATION) VALUES (:ENTRY_ID, :BENCHMARK, "
               ":MANAGERS, :WORKERS, :DISKS, :IOPS, :IOPS_READ, :IOPS_WRITE, :MBPS, :MBPS_READ, :MBPS_WRITE, "
               ":AVG_RESPONSE_TIME, :MAX_RESPONSE_TIME, :BYTES_READ, :BYTES_WRITTEN, :READ_IOS, :WRITE_IOS, "
               ":TESTFILESIZE, :QD, :CPU_UTILIZATION)"),
        stamp_entries(db, "UPDATE IOMETER_ENTRY SET TS = :TS WHERE UID >= :FIRST"),
        stamp_results(db, "UPDATE IOMETER_RESULTS SET TS = :TS WHERE UID >= :FIRST") {}

  // The transaction is declared first, so it begins before the statements are prepared and is
  // destroyed after them. Its destructor rolls back whenever Commit did not reach commit().
  SQLite::Transaction transaction;
  SQLite::Statement entry, result, stamp_entries, stamp_results;
};

// The description is bound once. The bindings survive each reset(), so AddTest only needs to
// rebind ACCESS_SPEC.
IometerFileWriter::IometerFileWriter(SQLite::Database& db, std::string file_name, const IometerSystem& system)
    : db_(db), file_name_(std::move(file_name)), statements_(std::make_unique<Statements>(db)) {
  BindSystem(statements_->entry, system);
  statements_->entry.bind(":FILENAME", file_name_);
}

IometerFileWriter::~IometerFileWriter() = default;

// Each call inserts one entry. last_entry_ becomes the parent for the following AddResult calls,
// so results must come after their test. The first UID of the file and the first unstamped UID are
// kept only once, while still 0.
void IometerFileWriter::AddTest(const std::string& access_spec) {
  SQLite::Statement& entry = statements_->entry;
  entry.bind(":ACCESS_SPEC", access_spec);
  entry.exec();
  entry.reset();
  last_entry_ = db_.getLastInsertRowid();
  if (first_entry_ == 0) first_entry_ = last_entry_;
  if (unstamped_entry_ == 0) unstamped_entry_ = last_entry_;
  ++outcome_.entries;
}

// Records the first unstamped result UID so StampUnstamped can cover this row and every later one.
void IometerFileWriter::AddResult(const IometerResultRow& row) {
  SQLite::Statement& result = statements_->result;
  BindResult(result, last_entry_, row);
  result.exec();
  result.reset();
  if (unstamped_result_ == 0) unstamped_result_ = db_.getLastInsertRowid();
  ++outcome_.results;
}

// Stamps by UID range and then clears the marker. For example, after entries 10 and 11 are added,
// the update touches UID >= 10; the next call touches only rows added after that.
void IometerFileWriter::StampUnstamped(const std::optional<std::string>& ts) {
  // Rows of this transaction have the highest UIDs: no other writer adds
  // rows while it holds the write lock.
  const auto stamp = [&ts](SQLite::Statement& update, int64_t& first) {
    // Nothing has been added since the last call. Running anyway would bind UID >= 0 and restamp
    // every row.
    if (first == 0) return;
    Bind(update, ":TS", ts);
    update.bind(":FIRST", first);
    update.exec();
    update.reset();
    first = 0;
  };
  stamp(statements_->stamp_entries, unstamped_entry_);
  stamp(statements_->stamp_results, unstamped_result_);
}

// Runs the duplicate check inside the same write transaction, so a concurrent importer of the same
// file has either committed before this one or waits behind it.
IometerStoreOutcome IometerFileWriter::Commit(const std::string& notes, const std::string& digest) {
  SQLite::Statement existing(db_,
                             "SELECT 1 FROM IOMETER_ENTRY WHERE FILENAME = :FILENAME AND UID < :FIRST AND "
                             "(FILE_DIGEST = :DIGEST OR FILE_DIGEST IS NULL) LIMIT 1");
  existing.bind(":FILENAME", file_name_);
  // UID < first skips this writer's own rows. With no tests added, the maximum is used instead, so
  // every stored entry with this file name counts.
  existing.bind(":FIRST", first_entry_ == 0 ? std::numeric_limits<int64_t>::max() : first_entry_);
  existing.bind(":DIGEST", digest);
  // Returns without committing; the transaction is rolled back when the writer is destroyed.
  if (existing.executeStep()) return {true, 0, 0};  // the transaction rolls back
  SQLite::Statement finish(db_, "UPDATE IOMETER_ENTRY SET NOTES = :NOTES, FILE_DIGEST = :DIGEST WHERE UID >= :FIRST");
  finish.bind(":NOTES", notes);
  finish.bind(":DIGEST", digest);
  finish.bind(":FIRST", first_entry_);
  // Skipped when no entry was added, because binding 0 would give every entry these notes and this
  // digest.
  if (first_entry_ != 0) finish.exec();
  statements_->transaction.commit();
  return outcome_;
}

// Takes the write lock before deleting. The entry goes first; if no row has that UID, the function
// returns before commit, and the uncommitted transaction rolls back.
std::optional<int64_t> DeleteIometerEntry(SQLite::Database& db, int64_t uid) {
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement entry(db, "DELETE FROM IOMETER_ENTRY WHERE UID = ?");
  entry.bind(1, uid);
  if (entry.exec() == 0) return std::nullopt;
  SQLite::Statement results(db, "DELETE FROM IOMETER_RESULTS WHERE ENTRY_ID = ?");
  results.bind(1, uid);
  // May be 0 for an entry that has no results.
  const int64_t deleted = results.exec();
  transaction.commit();
  return deleted;
}

// The grid is captured by reference and must outlive the stream.
GridStream CollectInto(GridRows& grid) {
  return {[&grid](const std::vector<std::string>& columns) { grid.columns = columns; },
          [&grid](std::vector<GridValue>& row) {
            // Copied, because ForEachGridRow reuses its row vector.
            grid.rows.push_back(row);
            // Always true, so every row is read.
            return true;
          }};
}

// Starts from the result rows and uses left joins, so a result whose entry or code is missing is
// still listed, with NULL in those columns. Ties in IOPS are ordered by result UID.
constexpr char kResultListQuery[] =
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
    "ORDER BY IR.IOPS DESC, IR.UID";
// SELECT *, so the grid columns follow the table's own column order.
constexpr char kEntriesQuery[] = "SELECT * FROM IOMETER_ENTRY ORDER BY UID";

// Builds the whole list in memory; ForEachIometerResult streams the same query row by row.
GridRows IometerResultList(SQLite::Database& db) {
  SQLite::Statement query(db, kResultListQuery);
  return Grid(query);
}

void ForEachIometerResult(SQLite::Database& db, const GridStream& stream) {
  SQLite::Statement query(db, kResultListQuery);
  ForEachGridRow(query, stream);
}

GridRows IometerEntries(SQLite::Database& db) {
  SQLite::Statement query(db, kEntriesQuery);
  return Grid(query);
}

void ForEachIometerEntry(SQLite::Database& db, const GridStream& stream) {
  SQLite::Statement query(db, kEntriesQuery);
  ForEachGridRow(query, stream);
}

GridRows IometerEntryResults(SQLite::Database& db, int64_t entry_uid) {
  SQLite::Statement query(db, "SELECT * FROM IOMETER_RESULTS WHERE ENTRY_ID = :UID ORDER BY UID");
  query.bind(":UID", entry_uid);
  return Grid(query);
}

// CODE is read as a 64-bit integer and DESCRIPTION as text.
std::vector<CodeRow> CodesOfCategory(SQLite::Database& db, int64_t cat) {
  SQLite::Statement query(db, "SELECT CODE, DESCRIPTION FROM CODES WHERE CAT = ? ORDER BY CODE");
  query.bind(1, cat);
  std::vector<CodeRow> codes;
  while (query.executeStep()) codes.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString()});
  return codes;
}

bool IsEditableEntryColumn(const std::string& column) { return FindEditable(column) != nullptr; }

// Example for a number column: " 42 " is trimmed and becomes 42, and "3.5" fails as an integer and
// becomes 3.5. "4x" fails both and is kept as typed, untrimmed. Only spaces are trimmed.
GridValue TypedEntryValue(const std::string& column, std::string_view text) {
  if (text.empty()) return {};
  const EditableColumn* editable = FindEditable(column);
  if (editable == nullptr || editable->kind == Kind::Text) return std::string(text);
  std::string_view number = text;
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  const char* const end = number.data() + number.size();
  int64_t whole = 0;
  // at == end requires the whole trimmed text to be consumed. An integer that overflows int64
  // fails here and falls through to the double parse.
  if (const auto [at, error] = std::from_chars(number.data(), end, whole); error == std::errc() && at == end)
    return whole;
  double real = 0;
  if (const auto [at, error] = std::from_chars(number.data(), end, real);
      error == std::errc() && at == end && !number.empty())
    return real;
  return std::string(text);
}

// The column name has to be spliced into the SQL because names cannot be bound, so only listed
// names get this far. Returns true whenever the column is allowed, even if no row has that UID.
bool UpdateIometerEntry(SQLite::Database& db, int64_t uid, const std::string& column, const GridValue& value) {
  if (!IsEditableEntryColumn(column)) return false;
  SQLite::Statement update(db, "UPDATE IOMETER_ENTRY SET \"" + column + "\" = :VALUE WHERE UID = :UID");
  // The value is bound with its variant type; monostate binds NULL.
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
