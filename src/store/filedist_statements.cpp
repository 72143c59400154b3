// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filedist_statements.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace zv::store {
namespace {

constexpr char kInsertColumns[] =
    "INSERT INTO FILES (\"Size\", Attr, \"Name\", ExcludeAttr, \"TimeStamp\", Path, Drive, KB, Extension) VALUES ";
constexpr int kColumns = 9;

std::string InsertOfRows(size_t rows) {
  std::string sql = kInsertColumns;
  for (size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  return sql;
}

// The rows of the previous scan go with their table, made again at once as
// the store describes it (its columns, and any index or trigger a user's
// tool added), rather than deleted one by one.
void EmptyFilesTable(SQLite::Database& db) {
  std::vector<std::string> statements;
  SQLite::Statement schema(db,
                           "SELECT sql FROM sqlite_master WHERE tbl_name = 'FILES' AND sql IS NOT NULL "
                           "ORDER BY type <> 'table'");
  while (schema.executeStep()) statements.push_back(schema.getColumn(0).getString());
  schema.reset();
  db.exec("DROP TABLE FILES");
  for (const std::string& statement : statements) db.exec(statement);
}

// A big scan followed by small ones would leave the file as large as the big
// one: when most of it is free, it is rewritten without the free pages and
// the log folded in, so the file shrinks. Keeping the space is no failure
// (another reader may hold the log), so nothing here throws.
void GiveBackFreePages(SQLite::Database& db) {
  constexpr int64_t kWorthIt = 4096;  // pages, 16 MiB at the default size
  try {
    const int64_t free_pages = db.execAndGet("PRAGMA freelist_count").getInt64();
    const int64_t pages = db.execAndGet("PRAGMA page_count").getInt64();
    if (free_pages < kWorthIt || free_pages * 2 < pages) return;
    db.exec("VACUUM");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const SQLite::Exception&) {
  }
}

}  // namespace

FilesWriter::FilesWriter(SQLite::Database& db) : db_(db) {
  // FILES only holds the last scan, so its commit need not wait for the
  // disk: in WAL mode a crash can lose the scan, never corrupt the file.
  // A larger cache than the default spills the scan's pages less often;
  // 32 MiB keeps a scan of a million files, listed or not, under 64 MiB.
  synchronous_ = db.execAndGet("PRAGMA synchronous").getInt64();
  cache_size_ = db.execAndGet("PRAGMA cache_size").getInt64();
  db.exec("PRAGMA synchronous = NORMAL");
  db.exec("PRAGMA cache_size = -32768");
  transaction_ = std::make_unique<SQLite::Transaction>(db);
  insert_one_ = Prepare(1);
  insert_batch_ = Prepare(kBatchRows);
  storer_ = std::thread([this] { StoreBatches(); });
}

FilesWriter::~FilesWriter() {
  if (storer_.joinable()) {
    abandoned_.store(true, std::memory_order_relaxed);
    Close();
  }
  sqlite3_finalize(insert_one_);
  sqlite3_finalize(insert_batch_);
  transaction_.reset();  // rolls back when not committed
  try {
    db_.exec("PRAGMA synchronous = " + std::to_string(synchronous_));
    db_.exec("PRAGMA cache_size = " + std::to_string(cache_size_));
  } catch (const SQLite::Exception&) {
    // The defaults come back with the next connection.
  }
}

sqlite3_stmt* FilesWriter::Prepare(size_t rows) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(db_.getHandle(), InsertOfRows(rows).c_str(), -1, &statement, nullptr));
  return statement;
}

void FilesWriter::Check(int result) {
  if (result != SQLITE_OK && result != SQLITE_DONE) throw SQLite::Exception(db_.getHandle(), result);
}

void FilesWriter::Append(const FilesRowView& row) {
  Batch& batch = batches_[filled_ % kBatches];
  FilesRow& kept = batch.rows[batch.count++];
  kept.Size = row.Size;
  kept.Attr = row.Attr;
  kept.Name.assign(row.Name);
  kept.ExcludeAttr = row.ExcludeAttr;
  kept.TimeStamp.assign(row.TimeStamp);
  kept.Path.assign(row.Path);
  kept.Drive.assign(row.Drive);
  kept.KB = row.KB;
  kept.Extension.assign(row.Extension);
  if (batch.count == kBatchRows) Publish();
}

// Hands the batch being filled to the storing thread, and waits for a free
// one only when every batch is still waiting to be stored.
void FilesWriter::Publish() {
  ++filled_;
  published_.store(filled_, std::memory_order_release);
  // Waking the storing thread for every batch would cost more than storing
  // it; the ring holds twice this many, so the scan never waits for a wake.
  if (filled_ % kBatchesPerWake == 0) published_.notify_one();
  for (uint64_t stored = stored_.load(std::memory_order_acquire); filled_ - (stored & ~kClosed) >= kBatches;
       stored = stored_.load(std::memory_order_acquire)) {
    if (stored & kClosed) RethrowStoreFailure();
    stored_.wait(stored, std::memory_order_acquire);
  }
  if (stored_.load(std::memory_order_acquire) & kClosed) RethrowStoreFailure();
  batches_[filled_ % kBatches].count = 0;
}

void FilesWriter::Close() {
  published_.store(filled_ | kClosed, std::memory_order_release);
  published_.notify_one();
  storer_.join();
}

void FilesWriter::StoreBatches() {
  try {
    EmptyFilesTable(db_);
    for (uint64_t next = 0;;) {
      const uint64_t published = published_.load(std::memory_order_acquire);
      if (abandoned_.load(std::memory_order_relaxed)) return;
      if (next < (published & ~kClosed)) {
        Store(batches_[next % kBatches]);
        stored_.store(++next, std::memory_order_release);
        stored_.notify_one();
      } else if (published & kClosed) {
        return;
      } else {
        published_.wait(published, std::memory_order_acquire);
      }
    }
  } catch (...) {
    store_failure_ = std::current_exception();
    stored_.store(stored_.load(std::memory_order_relaxed) | kClosed, std::memory_order_release);
    stored_.notify_one();
  }
}

// Many rows per statement: a scan of a million files spends its time here,
// and most of a one-row insert is the statement's own overhead.
void FilesWriter::Store(const Batch& batch) {
  sqlite3_stmt* insert = batch.count == kBatchRows ? insert_batch_ : insert_one_;
  const size_t rows_per_step = batch.count == kBatchRows ? kBatchRows : 1;
  for (size_t first = 0; first < batch.count; first += rows_per_step) {
    for (size_t r = 0; r < rows_per_step; ++r) {
      const FilesRow& row = batch.rows[first + r];
      const int base = static_cast<int>(r) * kColumns;
      const auto text = [&](int column, const std::string& value) {
        Check(sqlite3_bind_text(insert, base + column, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
      };
      Check(sqlite3_bind_int64(insert, base + 1, row.Size));
      Check(sqlite3_bind_int64(insert, base + 2, row.Attr));
      text(3, row.Name);
      Check(sqlite3_bind_int64(insert, base + 4, row.ExcludeAttr));
      text(5, row.TimeStamp);
      text(6, row.Path);
      text(7, row.Drive);
      Check(sqlite3_bind_int64(insert, base + 8, row.KB));
      text(9, row.Extension);
    }
    const int step = sqlite3_step(insert);
    sqlite3_reset(insert);
    Check(step);
  }
}

void FilesWriter::RethrowStoreFailure() {
  storer_.join();
  std::rethrow_exception(store_failure_);
}

void FilesWriter::Commit() {
  if (batches_[filled_ % kBatches].count > 0) Publish();
  Close();
  if (store_failure_) std::rethrow_exception(store_failure_);
  transaction_->commit();
  GiveBackFreePages(db_);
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
