// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark history: one MyBenchmarks row per full run and one
// MyBenchmarksData row per test of it. Every value goes in as a bound
// parameter. Texts longer than their column's declared width are cut to it,
// so a long processor or drive name never fails the insert of a run.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::store {

// The columns of a history row known when the run starts.
struct BenchmarkRow {
  int64_t COMPRESSION = 0;
  int64_t TESTSIZE_GB = 0;
  std::string DRIVE;
  std::string FW;
  std::string MB;  // motherboard product
  std::string CPU;
  std::string BENCHTYPE = "NORMAL";
  double CAPACITY_GB = 0;  // MiB, as the drive-space query reports it
  double GB_FREE_GB = 0;   // MiB
  std::string DRIVER;
  // The mount point of the drive under test: the only name a drive without
  // a model (tmpfs) has in its history.
  std::string VOLUME;
  std::string NOTES;
};

// One test's result in a stored run.
struct BenchmarkDetailRow {
  std::string Description;
  std::string Seq_Random;
  std::string ReadWriteMix;
  int64_t BlockSize = 0;
  int64_t QD = 1;
  double RespTime = 0;
  double MB_read = 0;
  double IOPS = 0;
  double MBs = 0;
  std::optional<double> RespTime_Min_ms;
  std::optional<double> RespTime_Max_ms;
};

// The latency percentile columns of MyBenchmarksDataExtra, p50 to p99.99.
inline constexpr std::array<const char*, 5> kPercentileColumns = {
    "RespTime_p50_ms", "RespTime_p90_ms", "RespTime_p99_ms", "RespTime_p99_9_ms", "RespTime_p99_99_ms"};

// A stored result with what its run kept beside it: the catalog id and the
// percentiles of a threaded test. Results stored before them have neither.
struct StoredBenchmarkDetail : BenchmarkDetailRow {
  int64_t UID = 0;
  std::string TEST_ID;
  std::array<std::optional<double>, kPercentileColumns.size()> percentiles_ms;
};

// A value as stored: NULL, an integer, a real or a text.
using StoredValue = std::variant<std::monostate, int64_t, double, std::string>;

// The columns of a run's RunIdentity row after its key, in stored order.
const std::vector<std::string>& RunIdentityColumns();

struct StoredBenchmark {
  int64_t UID = 0;
  std::string TS;
  BenchmarkRow row;
  std::optional<double> READ_PTS;
  std::optional<double> WRITE_PTS;
  std::optional<double> TOTAL_PTS;
  // The run finished with every test measured. A run that was stopped,
  // failed a test, or never closed (its process was killed) is not.
  bool Completed = false;
  // In RunIdentityColumns() order; empty for a run stored before runs kept
  // their identity.
  std::vector<StoredValue> identity;
  std::vector<StoredBenchmarkDetail> details;  // in insertion order

  // The identity value of `column` (one of RunIdentityColumns()), NULL when
  // the run has none.
  const StoredValue& Identity(const std::string& column) const;
  // The identity's DRIVE_NAME, else the model, else the mount point: the
  // name that tells a drive without a model apart.
  std::string DriveName() const;
};

// Which runs a listing shows. Every field is bound as a parameter.
struct HistoryFilter {
  // Runs whose drive has this model, name, mount point or block device
  // ("/mnt/a", "/dev/loop0"); empty: every run.
  std::string drive;
  // "YYYY-MM-DD": runs stored on that day or later (local time, as TS).
  std::string since;
  // Only the newest `limit` runs of those selected; 0: all of them.
  int64_t limit = 0;
};

// Where a test stores its detail row while a full run keeps a history row
// open (Current_Bench_UID >= 0). Default-constructed it records nothing.
class HistoryRecorder {
 public:
  HistoryRecorder() = default;
  HistoryRecorder(SQLite::Database* db, const int64_t& current_bench_uid) : db_(db), uid_(&current_bench_uid) {}
  bool Recording() const { return db_ != nullptr && uid_ != nullptr && *uid_ >= 0; }
  // The UID of the stored row; -1 when nothing is recording.
  int64_t Append(const BenchmarkDetailRow& row) const;

 private:
  SQLite::Database* db_ = nullptr;
  const int64_t* uid_ = nullptr;
};

// Appends the history row of a starting run, marked incomplete until it is
// closed as complete; returns its UID.
int64_t InsertBenchmark(SQLite::Database& db, const BenchmarkRow& row);
// Returns the UID of the new row.
int64_t InsertBenchmarkDetail(SQLite::Database& db, int64_t fk_uid, const BenchmarkDetailRow& detail);
// Writes the three scores and the completeness mark into the row opened by
// InsertBenchmark. An unset score (one whose tests did not all run) is NULL.
void CloseBenchmark(SQLite::Database& db, int64_t uid, std::optional<double> read_pts,
                    std::optional<double> write_pts, std::optional<double> total_pts, bool completed);
// Hands each run `filter` selects, oldest first, to `each` as soon as its
// rows are read, in one pass over runs and results (memory does not grow
// with the store); stops early when `each` returns false. The run handed
// over is reused for the next one.
void ForEachBenchmark(SQLite::Database& db, const HistoryFilter& filter,
                      const std::function<bool(const StoredBenchmark&)>& each);
// All stored runs, oldest first, each with its detail rows.
std::vector<StoredBenchmark> ListBenchmarks(SQLite::Database& db);

}  // namespace zv::store
