// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/note_statements.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <vector>

#include "store/database.h"
#include "store/history_statements.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

// Opens the store in `folder` and creates its data files. A failure is only recorded as a
// non-fatal expectation, with the number of errors the host collected, and the database is
// returned even if null, so each caller must ASSERT on it before use.
std::unique_ptr<Database> Start(testing::RecordingHost& host, const std::string& folder) {
  std::unique_ptr<Database> database = Database::Open(host, folder);
  EXPECT_TRUE(database && database->CreateDataFiles(host)) << host.Errors().size();
  return database;
}

TEST(BenchmarkNotes, ADatabaseFromBeforeTheNotesKeepsItsRunsAndGainsTheTable) {
  testing::TempDir dir{"zv-notes"};
  testing::RecordingHost host;
  int64_t old_run = 0;
  {
    std::unique_ptr<Database> database = Start(host, dir.path());
    old_run = InsertBenchmark(database->Sql(), BenchmarkRow{});
    // As a database made before the notes were stored.
    database->Sql().exec("DROP TABLE MyBenchmarksNotes");
  }
  std::unique_ptr<Database> database = Start(host, dir.path());
  ASSERT_TRUE(database);
  SQLite::Database& db = database->Sql();
  ASSERT_EQ(ListBenchmarks(db).size(), 1u);
  EXPECT_TRUE(ListBenchmarkNotes(db, old_run).empty());

  const int64_t run = InsertBenchmark(db, BenchmarkRow{});
  const std::vector<BenchmarkNoteRow> notes = {
      {"Full, 4MB Seq read", "ram-backed", "figures are memory speed, not a drive's"},
      {"Full, 4MB Seq read", "above-link", "faster than the drive's link: cached or compressed"},
      {"Full, 4KB random QD4", "ram-backed", "figures are memory speed, not a drive's"},
  };
  for (const BenchmarkNoteRow& note : notes) InsertBenchmarkNote(db, run, note);
  // This description holds a quote and a statement separator. Reading it back unchanged, with the
  // other run's notes still listed, shows that values are bound as parameters and not spliced into
  // SQL.
  InsertBenchmarkNote(db, old_run, {"x'); DROP TABLE MyBenchmarksNotes; --", "ram-backed", "it's bound"});

  // Notes come back in insertion order and only for the run asked for, so the old run's note never
  // appears in this list.
  EXPECT_EQ(ListBenchmarkNotes(db, run), notes);
  EXPECT_EQ(ListBenchmarkNotes(db, old_run),
            (std::vector<BenchmarkNoteRow>{{"x'); DROP TABLE MyBenchmarksNotes; --", "ram-backed", "it's bound"}}));
}

}  // namespace
}  // namespace zv::store
