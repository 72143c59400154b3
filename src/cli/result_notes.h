// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plausibility notes of an action's results as the command line shows
// them: a numbered mark on each noted row of the page with the texts below
// it, and the "notes" key of --json.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_context.h"

namespace SQLite {
class Database;
}

namespace zv::cli {

// [{"id", "code", "test", "text"}] over every note of `results`, in their
// order; "id" is that of the note's result.
nlohmann::ordered_json NotesJson(const std::vector<bench::TestResult>& results);
// The same over the notes stored with the run `uid`.
nlohmann::ordered_json StoredNotesJson(SQLite::Database& db, int64_t uid);

// Numbers the texts as the rows shown use them, so every text printed has a
// mark that points to it: a result with no row of its own (the test file's
// creation before `test NAME`) adds none.
class NoteMarks {
 public:
  // "  [1,2]" after the row that shows `result` when it has notes; else ""
  // (also for null: a row with no figures).
  std::string Mark(const bench::TestResult* result);
  // "[1] text" a line, for every text a mark numbers; nothing without notes.
  void PrintTexts(std::ostream& out) const;

 private:
  std::vector<std::string> texts_;  // numbered from 1 in the order of first use
};

}  // namespace zv::cli
