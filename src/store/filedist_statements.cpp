#include "store/filedist_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace zv::store {
FilesWriter::FilesWriter(SQLite::Database& db)
    : db_(db), transaction_(std::make_unique<SQLite::Transaction>(db)) {
  db.exec("DELETE FROM FILES");
  static constexpr char kInsert[] =
      "INSERT INTO FILES (\"Size\", Attr, \"Name\", ExcludeAttr, \"TimeStamp\", Path, Drive, KB, Extension) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  Check(sqlite3_prepare_v2(db.getHandle(), kInsert, -1, &insert_, nullptr));
}

FilesWriter::~FilesWriter() { sqlite3_finalize(insert_); }

void FilesWriter::Check(int result) {
  if (result != SQLITE_OK && result != SQLITE_DONE) throw SQLite::Exception(db_.getHandle(), result);
}

void FilesWriter::Append(const FilesRowView& row) {
  const auto text = [this](int index, std::string_view value) {
    Check(sqlite3_bind_text(insert_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
  };
  Check(sqlite3_bind_int64(insert_, 1, row.Size));
  Check(sqlite3_bind_int64(insert_, 2, row.Attr));
  text(3, row.Name);
  Check(sqlite3_bind_int64(insert_, 4, row.ExcludeAttr));
  text(5, row.TimeStamp);
  text(6, row.Path);
  text(7, row.Drive);
  Check(sqlite3_bind_int64(insert_, 8, row.KB));
  text(9, row.Extension);
  const int step = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  Check(step);
}

void FilesWriter::Commit() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  transaction_->commit();
}

std::vector<FilesRow> ListFiles(SQLite::Database& db) {
  std::vector<FilesRow> rows;
  SQLite::Statement select(db,
                           "SELECT \"Size\", Attr, \"Name\", ExcludeAttr, \"TimeStamp\", Path, Drive, KB, Extension "
                           "FROM FILES ORDER BY rowid");
  while (select.executeStep()) {
    FilesRow row;
    row.Size = select.getColumn(0).getInt64();
    row.Attr = select.getColumn(1).getInt64();
    row.Name = select.getColumn(2).getString();
    row.ExcludeAttr = select.getColumn(3).getInt64();
    row.TimeStamp = select.getColumn(4).getString();
    row.Path = select.getColumn(5).getString();
    row.Drive = select.getColumn(6).getString();
    row.KB = select.getColumn(7).getInt64();
    row.Extension = select.getColumn(8).getString();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zv::store
