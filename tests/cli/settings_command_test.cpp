// SPDX-License-Identifier: GPL-3.0-or-later
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::RunCli;
using CliRun = testing::CommandOutcome;

// Opens the store the tool writes under DATA and returns one column of Settings. execAndGet reads
// the first row, which these tests take to be the only settings row. The column name is pasted
// into the SQL, so pass only literal column names.
int64_t StoredNumber(const testing::TempDir& data, const std::string& column) {
  SQLite::Database db(data.File("DATA/database.sqlite3"));
  return db.execAndGet("SELECT " + column + " FROM Settings").getInt64();
}

// One fresh folder is shown twice, once as text and once as JSON, and the same defaults must
// appear under the stored key names both times.
TEST(SettingsCommand, FreshDataFolderShowsTheDefaultsAndTheSummary) {
  testing::TempDir data("zv-cli-settings");
  const CliRun text = RunCli("--data-dir " + data.path() + " settings show");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  // Each text line has the form "Label (Key): value". For DefCompression the number 5 is followed
  // by its description in parentheses.
  EXPECT_NE(text.output.find("Nickname (Nickname): enter nickname\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Min GiB Free (defMinGBFree): 12\n"), std::string::npos);
  // Only the key and value are matched here; the label in front of the key is left unchecked.
  EXPECT_NE(text.output.find("(def_bench_RW_ms): 10000\n"), std::string::npos);
  EXPECT_NE(text.output.find("Compression (DefCompression): 5 (100% (Incompressible))\n"), std::string::npos);
  EXPECT_NE(text.output.find("Summary: Compression: [100% (Incompressible)] | Allow deduplication of random data\n"),
            std::string::npos);

  // The JSON uses the stored key names as its keys and also carries the Summary line.
  const CliRun json = RunCli("--data-dir " + data.path() + " settings show --json");
  ASSERT_EQ(json.exit_code, 0) << json.output;
  const auto out = nlohmann::json::parse(json.output);
  EXPECT_EQ(out["Nickname"], "enter nickname");
  EXPECT_EQ(out["def_bench_RW_ms"], 10000);
  EXPECT_EQ(out["DefCompression"], 5);
  EXPECT_EQ(out["defMinGBFree"], 12);
  EXPECT_EQ(out["recreate_files_each_benchmark"], true);
  EXPECT_EQ(out["Summary"], "Compression: [100% (Incompressible)] | Allow deduplication of random data");
}

TEST(SettingsCommand, SetStoresClampedValuesAndPrintsWhatWasStored) {
  testing::TempDir data("zv-cli-settings");
  // This one run mixes several cases. --compression is a common option placed before the command.
  // 700000 is past the limit of endurance_pause_ms. The nickname has an apostrophe, so it is
  // quoted for the shell. def_bench_rw_ms is written in other letter case.
  const CliRun run = RunCli("--data-dir " + data.path() +
                            " --compression 1 settings set --json endurance_pause_ms=700000 \"Nickname=O'Neil\" "
                            "Enable_Write_Through=true def_bench_rw_ms=4500");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto out = nlohmann::json::parse(run.output);
  // 700000 comes back as 300000: the value is clamped, not refused. Contrast the overflowing value
  // that the bad-input test below expects to be refused.
  EXPECT_EQ(out["endurance_pause_ms"], 300000);
  EXPECT_EQ(out["Nickname"], "O'Neil");
  EXPECT_EQ(out["Enable_Write_Through"], true);
  // The key was given as def_bench_rw_ms, but it is reported under its stored spelling.
  EXPECT_EQ(out["def_bench_RW_ms"], 4500);

  // The checks read the database itself, so a value that was printed but never stored would fail
  // here. The boolean "true" is stored as 1.
  EXPECT_EQ(StoredNumber(data, "endurance_pause_ms"), 300000);
  EXPECT_EQ(StoredNumber(data, "Enable_Write_Through"), 1);
  // --compression holds for one invocation; it is never saved.
  EXPECT_EQ(StoredNumber(data, "DefCompression"), 5);
  // A new process shows the nickname, so the apostrophe went through storage and came back
  // unchanged.
  const CliRun shown = RunCli("--data-dir " + data.path() + " settings show --json");
  EXPECT_EQ(nlohmann::json::parse(shown.output)["Nickname"], "O'Neil");

  // "Every n loops" left empty is still empty ("never") in the next process,
  // not every loop.
  ASSERT_EQ(RunCli("--data-dir " + data.path() + " settings set MD5_every_n_loop=").exit_code, 0);
  const CliRun restarted = RunCli("--data-dir " + data.path() + " settings show");
  // The value after the colon and space stays blank; it does not become a number.
  EXPECT_NE(restarted.output.find("Every n loops (MD5_every_n_loop): \n"), std::string::npos) << restarted.output;
}

TEST(SettingsCommand, BadInputIsAUsageErrorAndWritesNothing) {
  testing::TempDir data("zv-cli-settings");
  // 20000 is the baseline. Each case below that can carry a valid endurance_pause_ms=30000 beside
  // its bad pair does so. Finding 20000 afterwards proves that a refused command writes none of
  // its pairs.
  ASSERT_EQ(RunCli("--data-dir " + data.path() + " settings set endurance_pause_ms=20000").exit_code, 0);
  std::ofstream(data.File("plain-file")) << "x";
  struct Case {
    const char* name;
    std::string arguments;
    const char* message;
  };
  const Case cases[] = {
      {"unknown key", "settings set endurance_pause_ms=30000 Nickame=x", "unknown setting \"Nickame\""},
      {"not a number", "settings set endurance_pause_ms=30000 defMinGBFree=12GB", "\"12GB\" is not a number"},
      {"beyond any range", "settings set endurance_pause_ms=30000 def_bench_RR_ms=99999999999999999999",
       "\"99999999999999999999\" is out of range (1000..60000)"},
      {"not a check state", "settings set Enable_Write_Through=maybe", "is not 0, 1, true or false"},
      {"no equals sign", "settings set endurance_pause_ms", "expected KEY=VALUE"},
      {"path wider than its column", "settings set endurance_pause_ms=30000 MD5_file_source=/" + std::string(100, 'p'),
       "MD5 source file: the path has 101 characters, more than the 100 that can be stored"},
      {"checksum that is none", "settings set endurance_pause_ms=30000 MD5_file_CheckSum=zz",
       "MD5 checksum on original file: \"zz\" is not 32 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = RunCli("--data-dir " + data.path() + " " + c.arguments);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // This check runs after every case, including the ones without the valid pair, so no case may
    // change the stored row.
    EXPECT_EQ(StoredNumber(data, "endurance_pause_ms"), 20000);
  }

  // A data folder below a regular file cannot be created. Even a command that stores something
  // must refuse it with exit code 2 and create nothing.
  const CliRun uncreatable = RunCli("--data-dir " + data.File("plain-file/sub") + " settings set defMinGBFree=3");
  EXPECT_EQ(uncreatable.exit_code, 2) << uncreatable.output;
  EXPECT_FALSE(std::filesystem::exists(data.File("plain-file/sub")));
}

}  // namespace
}  // namespace zv
