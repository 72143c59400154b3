// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes a stored run's tests received (MyBenchmarksNotes): one row per
// note, keyed by the run's MyBenchmarks UID and the test's Description.
// Every value goes in as a bound parameter.

#include <cstdint>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::store {

struct BenchmarkNoteRow {
  std::string test;  // the Description of the test's MyBenchmarksData row
  std::string code;
  std::string text;
  bool operator==(const BenchmarkNoteRow&) const = default;
};

void InsertBenchmarkNote(SQLite::Database& db, int64_t fk_uid, const BenchmarkNoteRow& note);
// The notes of one run, in the order they were stored.
std::vector<BenchmarkNoteRow> ListBenchmarkNotes(SQLite::Database& db, int64_t fk_uid);

}  // namespace zv::store
