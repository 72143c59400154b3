// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/note_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace zv::store {

// Binds the run UID and the three note fields in column order; "text" is quoted in the SQL.
void InsertBenchmarkNote(SQLite::Database& db, int64_t fk_uid, const BenchmarkNoteRow& note) {
  SQLite::Statement insert(db, "INSERT INTO MyBenchmarksNotes (FK_UID, test, code, \"text\") VALUES (?, ?, ?, ?)");
  insert.bind(1, fk_uid);
  insert.bind(2, note.test);
  insert.bind(3, note.code);
  insert.bind(4, note.text);
  insert.exec();
}

// Returns only this run's notes; ordering by UID gives the order in which they were inserted.
std::vector<BenchmarkNoteRow> ListBenchmarkNotes(SQLite::Database& db, int64_t fk_uid) {
  SQLite::Statement query(db, "SELECT test, code, \"text\" FROM MyBenchmarksNotes WHERE FK_UID = ? ORDER BY UID");
  query.bind(1, fk_uid);
  std::vector<BenchmarkNoteRow> notes;
  while (query.executeStep())
    notes.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getString()});
  return notes;
}

}  // namespace zv::store
