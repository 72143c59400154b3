#pragma once
// The benchmark history: one MyBenchmarks row per full run and one
// MyBenchmarksData row per test of it. Every value goes in as a bound
// parameter. Texts longer than their column's declared width are cut to it,
// so a long processor or drive name never fails the insert of a run.

#include <cstdint>
#include <optional>
#include <string>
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
  std::vector<BenchmarkDetailRow> details;  // in insertion order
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
// All stored runs, oldest first, each with its detail rows.
std::vector<StoredBenchmark> ListBenchmarks(SQLite::Database& db);

}  // namespace zv::store
