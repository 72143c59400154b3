// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/result_notes.h"

#include <algorithm>
#include <cstdint>

#include "store/note_statements.h"

namespace zv::cli {
namespace {

nlohmann::ordered_json NoteJson(const std::string& code, const std::string& test, const std::string& text) {
  return {{"code", code}, {"test", test}, {"text", text}};
}

// The result's id first: a note points to its result by it.
nlohmann::ordered_json ResultNoteJson(const std::string& id, const plausibility::Note& note) {
  nlohmann::ordered_json out{{"id", id}};
  // update appends code, test and text after "id", and ordered_json keeps insertion order.
  out.update(NoteJson(note.code, note.test, note.text));
  return out;
}

}  // namespace

nlohmann::ordered_json NotesJson(const std::vector<bench::TestResult>& results) {
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  for (const bench::TestResult& result : results)
    for (const plausibility::Note& note : result.notes) notes.push_back(ResultNoteJson(result.id, note));
  return notes;
}

nlohmann::ordered_json StoredNotesJson(SQLite::Database& db, int64_t uid) {
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  // Stored notes carry no "id": all of them belong to the run uid.
  for (const store::BenchmarkNoteRow& note : store::ListBenchmarkNotes(db, uid))
    notes.push_back(NoteJson(note.code, note.test, note.text));
  return notes;
}

std::string NoteMarks::Mark(const bench::TestResult* result) {
  if (result == nullptr || result->notes.empty()) return {};
  std::string mark;
  for (const plausibility::Note& note : result->notes) {
    // A linear search: a text already used by an earlier row keeps its number, and a new text is
    // appended. Its number is its index plus 1. For example, notes A,B give "  [1,2]", then B,C
    // give "  [2,3]".
    auto it = std::find(texts_.begin(), texts_.end(), note.text);
    if (it == texts_.end()) it = texts_.insert(texts_.end(), note.text);
    mark += (mark.empty() ? "  [" : ",") + std::to_string(it - texts_.begin() + 1);
  }
  return mark + "]";
}

void NoteMarks::PrintTexts(std::ostream& out) const {
  // Numbers count from 1 in texts_ order, matching the marks Mark handed out.
  for (size_t i = 0; i < texts_.size(); ++i) out << "[" << i + 1 << "] " << texts_[i] << '\n';
}

}  // namespace zv::cli
