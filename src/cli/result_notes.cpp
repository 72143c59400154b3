#include "cli/result_notes.h"

#include <algorithm>
#include <cstdint>

#include "store/note_statements.h"

namespace zv::cli {
namespace {

// What a page row shows, by the block size and queue depth of its result
// row; the section tells reads from writes.
struct RowShape {
  std::string_view row;
  int64_t block;
  int64_t qd;
};
constexpr RowShape kRowShapes[] = {
    {"Seq 4MB", 4 * 1024 * 1024, 1}, {"4K", 4096, 1},       {"4K QD4", 4096, 4}, {"4K QD16", 4096, 16},
    {"32K", 32 * 1024, 1},           {"128K", 128 * 1024, 1}, {"8K", 8192, 1},     {"Seq 64K", 64 * 1024, 1},
};

// "" for a section of reads and writes both (the enterprise page).
std::string_view MixOfSection(std::string_view section) {
  if (section == "Read" || section == "PHY") return "Read";
  if (section == "Write") return "Write";
  return "";
}

nlohmann::ordered_json NoteJson(const std::string& code, const std::string& test, const std::string& text) {
  return {{"code", code}, {"test", test}, {"text", text}};
}

}  // namespace

nlohmann::ordered_json NotesJson(const std::vector<bench::TestResult>& results) {
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  for (const bench::TestResult& result : results)
    for (const plausibility::Note& note : result.notes) notes.push_back(NoteJson(note.code, note.test, note.text));
  return notes;
}

nlohmann::ordered_json StoredNotesJson(SQLite::Database& db, int64_t uid) {
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  for (const store::BenchmarkNoteRow& note : store::ListBenchmarkNotes(db, uid))
    notes.push_back(NoteJson(note.code, note.test, note.text));
  return notes;
}

NoteMarks::NoteMarks(const std::vector<bench::TestResult>& results) : results_(results) {
  for (const bench::TestResult& result : results)
    for (const plausibility::Note& note : result.notes)
      if (std::find(texts_.begin(), texts_.end(), note.text) == texts_.end()) texts_.push_back(note.text);
}

std::string NoteMarks::Mark(std::string_view section, std::string_view row) const {
  const auto shape = std::find_if(std::begin(kRowShapes), std::end(kRowShapes),
                                  [row](const RowShape& s) { return s.row == row; });
  if (shape == std::end(kRowShapes)) return {};
  const std::string_view mix = MixOfSection(section);
  // The row shows the last result of its shape, as its cells do.
  const auto result = std::find_if(results_.rbegin(), results_.rend(), [&](const bench::TestResult& r) {
    return r.failure.empty() && r.row.BlockSize == shape->block && r.row.QD == shape->qd &&
           (mix.empty() || r.row.ReadWriteMix == mix);
  });
  if (result == results_.rend() || result->notes.empty()) return {};
  std::string mark;
  for (const plausibility::Note& note : result->notes) {
    const auto number = std::find(texts_.begin(), texts_.end(), note.text) - texts_.begin() + 1;
    mark += (mark.empty() ? "  [" : ",") + std::to_string(number);
  }
  return mark + "]";
}

void NoteMarks::PrintTexts(std::ostream& out) const {
  for (size_t i = 0; i < texts_.size(); ++i) out << "[" << i + 1 << "] " << texts_[i] << '\n';
}

}  // namespace zv::cli
