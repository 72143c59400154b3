#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::RunCli;

void WriteFile(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

TEST(ScanCommand, PrintsTheTablesAndStoresOneRowPerFile) {
  testing::TempDir data("zv-cli-scan-data");
  testing::TempDir tree("zv-cli-scan-tree");
  WriteFile(tree.File("a.txt"), 100);
  std::filesystem::create_directory(tree.File("sub"));
  WriteFile(tree.File("sub/b.bin"), 5000);
  WriteFile(tree.File("sub/bad\xff\nname"), 1);

  const auto text = RunCli("--data-dir " + data.path() + " scan " + tree.path(), testing::Stderr::Discarded);
  ASSERT_EQ(text.exit_code, 0) << text.output;
  EXPECT_NE(text.output.find("1 files found. ["), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("512B\t1\t1\n"), std::string::npos);
  EXPECT_NE(text.output.find("4KB\t1\t1\t100\n"), std::string::npos);

  const auto json = RunCli("--data-dir " + data.path() + " scan " + tree.path() + " --recursive --list --json",
                           testing::Stderr::Discarded);
  ASSERT_EQ(json.exit_code, 0) << json.output;
  const auto out = nlohmann::json::parse(json.output);
  EXPECT_EQ(out["cnt"], 3);
  EXPECT_EQ(out["classes"][1]["Block"], "8KB");
  EXPECT_EQ(out["classes"][1]["Count"], 1);
  EXPECT_EQ(out["classes"][1]["Size"], 5);
  EXPECT_EQ(out["files"].size(), 3u);
  EXPECT_EQ(out["small"][0]["Count"], 2);

  SQLite::Database db(data.File("DATA/database.sqlite3"));
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM FILES").getInt64(), 3);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM FILES WHERE \"Name\" = 'bad' || char(65533) || char(10) || 'name'")
                .getInt64(),
            1);
}

TEST(ScanCommand, RefusesWhatIsNotAFolder) {
  testing::TempDir data("zv-cli-scan-data");
  WriteFile(data.File("plain"), 1);
  for (const std::string& folder : {data.File("missing"), data.File("plain")}) {
    SCOPED_TRACE(folder);
    const auto outcome = RunCli("--data-dir " + data.path() + " scan " + folder);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.output.find("error: "), std::string::npos) << outcome.output;
  }
}

TEST(HistoryCommand, DriveOptionListsOneDrivesRuns) {
  testing::TempDir data("zv-cli-history");
  ASSERT_EQ(RunCli("--data-dir " + data.path() + " history").exit_code, 0);
  {
    SQLite::Database db(data.File("DATA/database.sqlite3"), SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO MyBenchmarks (DRIVE, FW) VALUES ('Drive A', '1'), ('Drive B', '2'), ('Drive A', '3')");
  }
  const auto all = RunCli("--data-dir " + data.path() + " history --json", testing::Stderr::Discarded);
  ASSERT_EQ(all.exit_code, 0) << all.output;
  EXPECT_EQ(nlohmann::json::parse(all.output).size(), 3u);
  const auto one = RunCli("--data-dir " + data.path() + " history --drive 'Drive A' --json", testing::Stderr::Discarded);
  ASSERT_EQ(one.exit_code, 0) << one.output;
  const auto runs = nlohmann::json::parse(one.output);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["FW"], "1");
  EXPECT_EQ(runs[1]["FW"], "3");
}

}  // namespace
}  // namespace zv
