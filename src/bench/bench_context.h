// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmark's tests and run sequences work on: the run-time state,
// the front end, the score fields, the history and the two workbench windows
// that show the queue-depth tests' runs. Front ends build one from their Application
// for each action.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/catalog.h"
#include "bench/scores.h"
#include "core/host.h"
#include "core/run_settings.h"
#include "platform/drive_temperature.h"
#include "plausibility/rules.h"
#include "store/history_statements.h"
#include "store/run_identity_statements.h"
#include "testfiles/test_files.h"
#include "workbench/latency_histogram.h"

namespace SQLite {
class Database;
}

namespace zv::workbench {
class Workbench;
}

namespace zv::bench {

// Pauses that let a drive settle between tests, in ms.
struct SettlingPauses {
  int64_t after_fresh_read_file = 5000;
  int64_t between_read_tests = 2000;
  int64_t between_write_tests = 1000;
};

// One test's figures as its detail row holds them, whether or not a history
// row is open; the threaded tests add their latency percentiles.
// The id of the result that making the read test file leaves: a sequential
// write like "seq-write", of the other file.
inline constexpr std::string_view kReadFileResultId = "seq-write-read-file";

struct TestResult {
  store::BenchmarkDetailRow row;
  std::optional<workbench::LatencyPercentiles> latency;
  // Empty when the test measured what it defines; else why it did not (its
  // test-file step failed, it was stopped, fewer workers ran than its queue
  // depth, it measured fewer bytes than it defines, its requests failed).
  // Such a result holds no figures and is never stored.
  std::string failure{};
  // What the plausibility rules say of the figures, judged when recorded.
  std::vector<plausibility::Note> notes{};
  // The samples the test took along its run, for the rules that judge them.
  plausibility::RunCourse course{};
  // The catalog row it is a result of; null for a workbench run by hand.
  const BenchTest* test = nullptr;
  // What its cells are worded from.
  Measured measured{};
  // Its id in documents and the store: its row's ("4k-qd4"), unless the
  // result set one of its own (the read file's creation, a workbench run).
  std::string id{};
};

struct BenchContext {
  RunSettings& settings;
  Host& host;
  BenchScores& scores;
  // Null: nothing can be stored (a full run refuses to start).
  SQLite::Database* history_db;
  // -1 while no history row is open.
  int64_t& Current_Bench_UID;
  workbench::Workbench& read_workbench;
  workbench::Workbench& write_workbench;
  SettlingPauses pauses{};

  // Filled as the tests of this action finish, in order; a test that
  // measured nothing leaves a result with its failure.
  std::vector<TestResult> results{};
  // Tests that could not run or ended in an error (their message was shown).
  int failures = 0;
  // Of the drive holding the benchmark folder, read when the first result
  // is judged.
  std::optional<plausibility::DriveFacts> drive_facts{};
  // What the action measured and with what; a full run gathers and stores
  // it, other actions are handed it by their front end.
  std::optional<store::RunIdentityRow> identity{};
  // The MyBenchmarks UID of the run this action stored; -1 for none.
  int64_t stored_uid = -1;
  // The hottest reading of that drive's sensor since the test going began.
  std::optional<DriveTemperature> hottest{};

  store::HistoryRecorder History() const { return {history_db, Current_Bench_UID}; }
  // `result_id`: that of the results the file's creation leaves.
  TestFileContext TestFiles(std::string_view result_id = "seq-write") {
    return {settings, host, scores._Seq_Write_Points, scores._Seq_Write64KB_Points,
            [this, result_id](const store::BenchmarkDetailRow& row, const Measured& measured,
                              std::span<const double> step_mbs) {
              TestResult result;
              result.test = &TestFileCreation();
              result.id = result_id;
              result.row = row;
              result.measured = measured;
              result.course.write_mbs.assign(step_mbs.begin(), step_mbs.end());
              result.course.write_step_bytes = kSeqWriteRateStep;
              Record(result);
            }};
  }
  // Stores the row and its notes when a history row is open, and keeps the
  // result as Keep does.
  void Record(const TestResult& result);
  // Judges the result against its drive and keeps it, stored or not.
  const TestResult& Keep(TestResult result);
  // The facts of the drive holding the benchmark folder, read once.
  const plausibility::DriveFacts& Facts();
  // Reads the drive's temperature into `hottest`; a test's start begins anew.
  void ReadTemperature(bool test_starts);
  // A test that measured nothing: a result with its reason, never stored,
  // counted as a failure.
  void Fail(const BenchTest& test, std::string reason);
  // Runs `measure` as `test`, told to the host as it starts and ends; true
  // when it measured.
  template <typename Measure>
  bool Announced(const BenchTest& test, Measure&& measure) {
    ReadTemperature(true);
    host.TestStarted(test.id);
    bool measured = false;
    try {
      measured = measure();
    } catch (...) {
      host.TestFinished(test.id, false);
      throw;
    }
    host.TestFinished(test.id, measured);
    return measured;
  }
};

}  // namespace zv::bench
