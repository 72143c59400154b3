#pragma once
// The FILES table of the file distribution scan: emptied and refilled by one
// scan inside one transaction, so a scan that fails midway leaves the rows
// of the previous scan as they were.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Transaction;
}  // namespace SQLite

namespace zv::store {

// One FILES row. Texts are UTF-8; views only need to live for the Append.
struct FilesRowView {
  int64_t Size = 0;
  int64_t Attr = 0;
  std::string_view Name;
  int64_t ExcludeAttr = 0;
  std::string_view TimeStamp;
  std::string_view Path;
  std::string_view Drive;
  int64_t KB = 0;
  std::string_view Extension;
};

struct FilesRow {
  int64_t Size = 0;
  int64_t Attr = 0;
  std::string Name;
  int64_t ExcludeAttr = 0;
  std::string TimeStamp;
  std::string Path;
  std::string Drive;
  int64_t KB = 0;
  std::string Extension;
};

// Opens the scan's transaction and empties FILES in it. Append keeps the row
// and stores rows in batches; Commit stores the rest and makes them visible. Destroyed without
// Commit, everything is rolled back. Engine errors propagate.
class FilesWriter {
 public:
  explicit FilesWriter(SQLite::Database& db);
  ~FilesWriter();
  FilesWriter(const FilesWriter&) = delete;
  FilesWriter& operator=(const FilesWriter&) = delete;

  void Append(const FilesRowView& row);
  void Commit();

 private:
  static constexpr size_t kBatchRows = 64;

  sqlite3_stmt* Prepare(size_t rows);
  void Check(int result);
  void Flush();

  SQLite::Database& db_;
  std::unique_ptr<SQLite::Transaction> transaction_;
  sqlite3_stmt* insert_one_ = nullptr;
  sqlite3_stmt* insert_batch_ = nullptr;
  std::array<FilesRow, kBatchRows> pending_;
  size_t pending_count_ = 0;
  int64_t synchronous_ = 2;
  int64_t cache_size_ = 0;
};

// Every FILES row in the order stored.
std::vector<FilesRow> ListFiles(SQLite::Database& db);

}  // namespace zv::store
