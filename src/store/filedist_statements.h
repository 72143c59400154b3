// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FILES table of the file distribution scan: emptied and refilled by one
// scan inside one transaction, so a scan that fails midway leaves the rows
// of the previous scan as they were.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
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

// Opens the scan's transaction. Append keeps the row; a thread of the
// writer's own empties FILES and stores the rows in batches while the scan
// goes on finding files, so the walk waits neither for the old rows nor the
// inserts. Commit stores the rest and makes them visible. Destroyed without
// Commit, everything is rolled back. Engine errors propagate to the caller of
// Append or Commit.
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
  // Batches in flight between the scan and the thread that stores them.
  static constexpr size_t kBatches = 16;
  static constexpr size_t kBatchesPerWake = kBatches / 2;
  // In `published_`: no batch will follow; in `stored_`: the store failed.
  static constexpr uint64_t kClosed = uint64_t{1} << 63;

  struct Batch {
    std::array<FilesRow, kBatchRows> rows;
    size_t count = 0;
  };

  sqlite3_stmt* Prepare(size_t rows);
  void Check(int result);
  void Publish();
  void Close();
  void StoreBatches();
  void Store(const Batch& batch);
  void RethrowStoreFailure();

  SQLite::Database& db_;
  std::unique_ptr<SQLite::Transaction> transaction_;
  sqlite3_stmt* insert_one_ = nullptr;
  sqlite3_stmt* insert_batch_ = nullptr;
  std::array<Batch, kBatches> batches_;
  uint64_t filled_ = 0;  // batches handed over, as the scan counts them
  std::atomic<uint64_t> published_{0};
  std::atomic<uint64_t> stored_{0};
  std::atomic<bool> abandoned_{false};
  std::exception_ptr store_failure_;
  std::thread storer_;
  int64_t synchronous_ = 2;
  int64_t cache_size_ = 0;
};

// Every FILES row in the order stored.
std::vector<FilesRow> ListFiles(SQLite::Database& db);

}  // namespace zv::store
