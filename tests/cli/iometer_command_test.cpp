// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::RunCli;
using CliRun = testing::CommandOutcome;

// Fixture CSV files come from the ZV_FIXTURES_DIR build definition; the trailing slash lets a file
// name be appended directly.
const std::string kFixtures = std::string(ZV_FIXTURES_DIR) + "/iometer/";
// First line of the hand-made CSV files below, leading apostrophe included; each such file puts it
// before a "0,t" line and then result rows.
const std::string kHeading = "'Test Type,Test Description";

TEST(IometerCommand, ImportsWithThePageOptionsAndListsBestFirst) {
  testing::TempDir data("zv-cli-iometer");
  const std::string data_dir = "--data-dir " + data.path();
  // Both fixture files go through one import command, and every page option is given once for the
  // whole command; --json makes the command print one object per file.
  const CliRun import = RunCli(data_dir + " iometer import " + kFixtures + "iometer-1.1.0-59-fields.csv " + kFixtures +
                               "iometer-1.1.0-80-fields.csv --userid raidtuner --raid 2R0 --strip-size 1M "
                               "--raid-card Areca --chipset X58 --drive-make 10 --interface 2 --wb --fresh --json");
  ASSERT_EQ(import.exit_code, 0) << import.output;
  const auto imported = nlohmann::json::parse(import.output);
  // One object per imported file, in argument order; the counts below add up to the three rows
  // that list and entries report later.
  ASSERT_EQ(imported.size(), 2u);
  EXPECT_EQ(imported[0]["FILENAME"], "iometer-1.1.0-59-fields.csv");
  EXPECT_EQ(imported[0]["Entries"], 2);
  EXPECT_EQ(imported[1]["Results"], 1);
  EXPECT_TRUE(imported[1]["Error"].is_null());

  const CliRun list = RunCli(data_dir + " iometer list --json");
  ASSERT_EQ(list.exit_code, 0) << list.output;
  // ordered_json keeps the keys in the order printed, so begin().key() can check that the first
  // column is USERID.
  const auto rows = nlohmann::ordered_json::parse(list.output);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].begin().key(), "USERID");  // keys in the statement's column order
  // Best first means highest IOPS first: 98765.4321 heads the list and 21845.120513 is the third
  // and last row.
  EXPECT_DOUBLE_EQ(rows[0]["IOPS"].get<double>(), 98765.4321);
  EXPECT_DOUBLE_EQ(rows[2]["IOPS"].get<double>(), 21845.120513);
  // The options come back as stored values: --raid-card Areca stays text, --drive-make 10 shows as
  // "Samsung", --interface 2 as "SATA 6Gb/s", --strip-size 1M as 1024, and --fresh as 1.
  EXPECT_EQ(rows[0]["DISK_CONTROLLER"], "Areca");
  EXPECT_EQ(rows[0]["DRIVEMAKE"], "Samsung");
  EXPECT_EQ(rows[0]["INTERFACE"], "SATA 6Gb/s");
  EXPECT_EQ(rows[0]["STRIP_SIZE"], 1024);
  EXPECT_EQ(rows[0]["FRESH"], 1);
  // No option set TESTFILESIZE, so it stays null rather than zero.
  EXPECT_TRUE(rows[0]["TESTFILESIZE"].is_null());

  // The text list: the page's captions and display formats, texts whole.
  const CliRun text = RunCli(data_dir + " iometer list");
  ASSERT_EQ(text.exit_code, 0);
  // rfind with position 0 only matches at the start, so this checks that the text output begins
  // with the caption.
  EXPECT_EQ(text.output.rfind("User ID", 0), 0u) << text.output;
  // 98765.4321 is shown with two decimals in the text list.
  EXPECT_NE(text.output.find("98765.43"), std::string::npos);
  EXPECT_NE(text.output.find("1.2958"), std::string::npos);
  // The long description must appear whole, not cut to a column width.
  EXPECT_NE(text.output.find("Random 4KiB 67% read 33% write, 100% random, aligned on 4096 B."), std::string::npos);

  const CliRun entries = RunCli(data_dir + " iometer entries --json");
  ASSERT_EQ(entries.exit_code, 0) << entries.output;
  const auto stored = nlohmann::json::parse(entries.output);
  ASSERT_EQ(stored.size(), 3u);
  // ACCESS_SPEC is stored at full length, 116 characters.
  EXPECT_EQ(stored[2]["ACCESS_SPEC"].get<std::string>().size(), 116u);
  // Entries use the stored column names (l_DMAKE, I_DRIVE_INTERFACE), not the list's names, yet
  // hold the same mapped texts.
  EXPECT_EQ(stored[2]["l_DMAKE"], "Samsung");
  EXPECT_EQ(stored[2]["I_DRIVE_INTERFACE"], "SATA 6Gb/s");
  EXPECT_EQ(stored[2]["l_CPU"], "INTEL");
  EXPECT_EQ(stored[2]["RAID"], "2R0");
}

TEST(IometerCommand, RefusedAndFailedImportsExitOneWithTheMessage) {
  testing::TempDir data("zv-cli-iometer");
  const std::string data_dir = "--data-dir " + data.path();
  const std::string file = kFixtures + "iometer-2006.07.27-56-fields.csv";
  // This first import must succeed so that the first case below is a repeat import of the same
  // file.
  ASSERT_EQ(RunCli(data_dir + " iometer import " + file).exit_code, 0);

  const std::string broken = data.File("broken.csv");
  std::ofstream(broken) << kHeading << "\n0,t\nALL,All,s,one" << std::string(55, ',') << "\n";
  const std::string empty = data.File("empty.csv");
  // The temporary ofstream creates the file and closes it at the end of the statement, leaving it
  // zero bytes long.
  std::ofstream{empty};
  struct Case {
    std::string arguments;
    int exit_code;
    std::string message;
  };
  // Exit code 1 is for files the import refuses or fails on, and for --cachesize, whose message
  // quotes the field; exit 2 is for option values the command line rejects, with a message naming
  // the option.
  const std::vector<Case> cases = {
      {file, 1, "File already imported?"},
      {broken, 1, "broken.csv: Line 3, field 4: \"one\" is not a whole number"},
      {data.File("missing.csv"), 1, "No such file or directory"},
      {empty, 1, "empty.csv is not an IOmeter result file"},
      {ZV_CLI_PATH, 1, "zavodaz-cli is not an IOmeter result file"},  // an ELF binary
      {broken + " --cachesize 1k", 1, "\"Cachesize\": \"1k\" is not a whole number"},
      {broken + " --pcie-frequency fast", 2, "--pcie-frequency"},
      {broken + " --interface 5", 2, "--interface"},
      {broken + " --strip-size 2M", 2, "--strip-size"},
  };
  // Every case uses the same data directory, and the expected message may appear anywhere in the
  // output.
  for (const Case& c : cases) {
    const CliRun run = RunCli(data_dir + " iometer import " + c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // Stderr is discarded so that only the JSON is parsed; one row and one entry mean no refused or
  // failed import left anything stored.
  const auto list = nlohmann::json::parse(RunCli(data_dir + " iometer list --json", testing::Stderr::Discarded).output);
  EXPECT_EQ(list.size(), 1u);
  const auto entries = nlohmann::json::parse(RunCli(data_dir + " iometer entries --json").output);
  EXPECT_EQ(entries.size(), 1u);
}

TEST(IometerCommand, DeleteTakesAnEntryWithItsResults) {
  testing::TempDir data("zv-cli-iometer");
  const std::string data_dir = "--data-dir " + data.path();
  ASSERT_EQ(RunCli(data_dir + " iometer import " + kFixtures + "iometer-1.1.0-59-fields.csv " + kFixtures +
                   "iometer-2006.07.27-56-fields.csv")
                .exit_code,
            0);
  // The two imported files give three rows before this delete and two after it.
  const CliRun removed = RunCli(data_dir + " iometer delete 2");
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  // The output is exact, with "result" in the singular for a count of 1.
  EXPECT_EQ(removed.output, "Deleted entry 2 with 1 result\n");
  const auto list = nlohmann::json::parse(RunCli(data_dir + " iometer list --json").output);
  ASSERT_EQ(list.size(), 2u);
  for (const auto& row : list) EXPECT_NE(row["ENTRY_ID"], 2);

  struct Case {
    std::string arguments;
    int exit_code;
    std::string message;
  };
  // An entry already deleted or never made exits 1; text that is not a whole number, or an empty
  // argument, is refused as a UID with exit 2.
  const std::vector<Case> cases = {
      {"2", 1, "No imported entry has UID 2"},
      {"99", 1, "No imported entry has UID 99"},
      {"'1 OR 1=1'", 2, "UID"},
      {"", 2, "UID"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(data_dir + " iometer delete " + c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // Still two rows, so none of the failed deletes removed anything.
  EXPECT_EQ(nlohmann::json::parse(RunCli(data_dir + " iometer list --json").output).size(), 2u);
}

TEST(IometerCommand, ListWritesControlCharactersOfTheFileOutAndJsonKeepsThem) {
  testing::TempDir data("zv-cli-iometer");
  const std::string data_dir = "--data-dir " + data.path();
  const std::string file = data.File("escapes.csv");
  // The benchmark name carries ESC sequences, a BEL byte and a tab.
  const std::string benchmark = "4K\x1b]0;owned\x07\tread\x1b[2J";
  // The row has six fields here, and the loop adds 53 zeros, giving 59 fields in all.
  std::string row = "ALL,All," + benchmark + ",1,1,1";
  for (int f = 6; f < 59; ++f) row += ",0";
  std::ofstream(file) << kHeading << "\n0,t\n" << row << "\n";
  ASSERT_EQ(RunCli(data_dir + " iometer import " + file).exit_code, 0);

  const CliRun text = RunCli(data_dir + " iometer list");
  ASSERT_EQ(text.exit_code, 0);
  // The text list writes no raw ESC byte; each control character appears as a \x.. or \t escape
  // instead.
  EXPECT_EQ(text.output.find('\x1b'), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("4K\\x1b]0;owned\\x07\\tread\\x1b[2J"), std::string::npos) << text.output;
  const auto rows = nlohmann::json::parse(RunCli(data_dir + " iometer list --json").output);
  ASSERT_EQ(rows.size(), 1u);
  // JSON keeps the name byte for byte, with its control characters escaped only by JSON's own
  // rules.
  EXPECT_EQ(rows[0]["BENCHMARK"], benchmark);
}

}  // namespace
}  // namespace zv
