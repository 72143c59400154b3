// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Endurance actions on a tmpfs the test mounts: a real database, the control
// values of the endurance pages with short pauses, and a host that records
// every call and can look at the endurance folder while an action runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "endurance/endurance_context.h"
#include "store/database.h"
#include "store/endurance_statements.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv::testing {

// A recording host that calls `on_pump` each time messages are processed.
class WatchingHost : public RecordingHost {
 public:
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (on_pump) on_pump();
  }
  std::function<void()> on_pump;
};

class EnduranceFixture : public ::testing::Test {
 protected:
  EnduranceFixture() {
    database = std::make_unique<store::Database>(db_dir.File("database.sqlite3"));
    EXPECT_TRUE(database->CreateDataFiles(host));
    settings.WriteTestFileStale = false;
    settings.endurance_pause_ms = 0;
    settings.endurance_delete_delay_ms = 0;
    settings.endurance_RW_duration_ms = 50;
    settings.EnterpriseRandomWriteMs = 300;
    values.Loops = 1;
    values.MaxFilesToCreate = 20;
    values.defMinGBFree = 0;  // the small drives of the tests stay above it
    UseDrive(db_dir.path());
  }

  // The drive under test: its TEST folder is the endurance folder, and its
  // benchmark folder holds a small write test file.
  void UseDrive(const std::string& root) {
    SetTestFolder(settings, root);
    folder = settings.TestRoot + "/TEST";
    EXPECT_TRUE(UseBenchFolder(settings)->ok());
    WriteFile(settings.WriteTestFileName, 1 << 20);
  }

  // Mounts a tmpfs of `bytes` as the drive under test (its write test file
  // takes 1 MiB of it).
  bool Mount(uint64_t bytes) {
    scratch.emplace(ScratchMount::Tmpfs(bytes));
    if (!scratch->ok()) return false;
    UseDrive(scratch->path());
    return true;
  }

  endurance::EnduranceContext Context() {
    return {settings, values, host, *database, totals, [this](const std::string& line) { error_lines.push_back(line); }};
  }

  static void WriteFile(const std::string& path, size_t bytes, char fill = 'x') {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk(std::min<size_t>(bytes, 1 << 20), fill);
    for (size_t done = 0; done < bytes; done += chunk.size()) out.write(chunk.data(), std::min(chunk.size(), bytes - done));
  }

  // name -> size of the regular files in the endurance folder.
  std::map<std::string, int64_t> FolderFiles() const {
    std::map<std::string, int64_t> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file() && entry.path().filename() != kFolderLockName)
        files[entry.path().filename().string()] = static_cast<int64_t>(entry.file_size());
    return files;
  }

  std::vector<store::LogRow> LogRows() {
    std::vector<store::LogRow> rows;
    store::ForEachLogRow(database->Sql(), {}, [&rows](const store::LogRow& row) {
      rows.push_back(row);
      return true;
    });
    return rows;
  }
  // A column of an Endurance_Log row by name.
  static const store::LogValue& Column(const store::LogRow& row, const std::string& name) {
    const auto& names = store::kEnduranceLogColumns;
    return row.at(static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin()));
  }
  int64_t CountRows(const std::string& table) {
    return database->Sql().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
  }

  TempDir db_dir{"zv-endurance"};
  std::unique_ptr<store::Database> database;
  std::optional<ScratchMount> scratch;
  std::string folder;
  RunSettings settings;
  store::SettingsValues values;
  WatchingHost host;
  endurance::EnduranceTotals totals;
  std::vector<std::string> error_lines;
};

#define ZV_MOUNT_OR_SKIP(bytes)                                  \
  do {                                                           \
    if (!Mount(bytes)) GTEST_SKIP() << scratch->skip_reason();   \
  } while (0)

}  // namespace zv::testing
