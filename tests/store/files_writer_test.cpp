// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filedist_statements.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

#include "store/database.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

class FilesWriterTest : public ::testing::Test {
 protected:
  FilesWriterTest() {
    database = Database::Open(host, dir.path());
    if (!database || !database->CreateDataFiles(host) || !database->ProvisionInstallerTables(host))
      throw std::runtime_error("no database");
  }

  // Rows named "0", "1", ...; the one at `poisoned` is named "poison".
  void Write(FilesWriter& writer, int rows, int poisoned = -1) {
    for (int i = 0; i < rows; ++i) {
      const std::string name = i == poisoned ? "poison" : std::to_string(i);
      writer.Append({i, 32, name, 0, "2026-12-16 12:00:00.000", "/tree/", "/", i / 1024, ""});
    }
  }

  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const FilesRow& row : ListFiles(database->Sql())) names.push_back(row.Name);
    return names;
  }

  testing::TempDir dir{"zv-files-writer"};
  testing::RecordingHost host;
  std::unique_ptr<Database> database;
};

TEST_F(FilesWriterTest, StoresEveryRowInOrderWhateverTheBatchEdges) {
  // Below one batch, exactly one, and many batches more than are in flight
  // at once with a partial one last.
  for (const int rows : {0, 5, 64, 1024, 5000 + 7}) {
    SCOPED_TRACE(rows);
    {
      FilesWriter writer(database->Sql());
      Write(writer, rows);
      writer.Commit();
    }
    const std::vector<std::string> names = StoredNames();
    ASSERT_EQ(names.size(), static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) ASSERT_EQ(names[static_cast<size_t>(i)], std::to_string(i));
  }
}

// A big scan followed by a small one: the small one's rows replace the big
// one's, the file shrinks back near its size before the big scan, and what a
// user's tool added to FILES (an index) is still there.
TEST_F(FilesWriterTest, ASmallScanAfterABigOneGivesTheSpaceBack) {
  database->Sql().exec("CREATE INDEX FILES_by_name ON FILES(\"Name\")");
  const auto file_bytes = [&] {
    return database->Sql().execAndGet("PRAGMA page_count").getInt64() *
           database->Sql().execAndGet("PRAGMA page_size").getInt64();
  };
  const int64_t empty = file_bytes();
  {
    FilesWriter writer(database->Sql());
    for (int i = 0; i < 200000; ++i)
      writer.Append({i, 32, "a-name-as-long-as-many-are-" + std::to_string(i), 0, "2026-12-16 12:00:00.000",
                     "/a/folder/as/deep/as/many/are/", "/", i / 1024, ""});
    writer.Commit();
  }
  const int64_t big = file_bytes();
  ASSERT_GT(big, empty + (16 << 20));
  {
    FilesWriter writer(database->Sql());
    Write(writer, 10);
    writer.Commit();
  }
  EXPECT_EQ(StoredNames().size(), 10u);
  EXPECT_LT(file_bytes(), empty + (1 << 20));
  EXPECT_EQ(database->Sql().execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'FILES_by_name'").getInt(), 1);
}

TEST_F(FilesWriterTest, AFailedInsertReachesTheScanAndKeepsThePreviousRows) {
  {
    FilesWriter writer(database->Sql());
    Write(writer, 3);
    writer.Commit();
  }
  database->Sql().exec(
      "CREATE TRIGGER refuse_poison BEFORE INSERT ON FILES WHEN NEW.\"Name\" = 'poison' "
      "BEGIN SELECT RAISE(ABORT, 'poisoned row'); END");
  // Early, with the scan then filling every batch and waiting for room;
  // and in the last, partial batch, seen only by Commit.
  for (const auto& [rows, poisoned] : {std::pair{20000, 70}, std::pair{200, 195}}) {
    SCOPED_TRACE(poisoned);
    std::string error;
    try {
      FilesWriter writer(database->Sql());
      Write(writer, rows, poisoned);
      writer.Commit();
    } catch (const SQLite::Exception& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("poisoned row"), std::string::npos) << error;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"0", "1", "2"}));
  }
}

TEST_F(FilesWriterTest, LeftWithoutCommitItStoresNothing) {
  {
    FilesWriter writer(database->Sql());
    Write(writer, 3);
    writer.Commit();
  }
  {
    FilesWriter writer(database->Sql());
    Write(writer, 3000);
  }
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"0", "1", "2"}));
}

}  // namespace
}  // namespace zv::store
