#pragma once
// The endurance logs: one Endurance_Log row per loop, fill or copy (opened
// with its first values and completed by later edits), the Endurance rows
// that carry the running totals across runs and restarts, and the EENDURANCE
// rate log read back by the browsers. Every value is a bound parameter.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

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
// Endurance_Log by UID; EENDURANCE in its natural (insertion) order. Values
// in the order of the column lists above.
std::vector<LogRow> ListEnduranceLog(SQLite::Database& db);
std::vector<LogRow> ListEEndurance(SQLite::Database& db);

}  // namespace zv::store
