// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/log_grid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "endurance_fixture.h"
#include "support/adverse.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace zv::endurance {
namespace {

using testing::EnduranceFixture;

class LogGridTest : public EnduranceFixture {
 protected:
  void AddLoop(int64_t loop, const char* op, int64_t files, double mb, double random_mb) {
    const int64_t uid = store::InsertEnduranceLog(database->Sql(), {loop, op, 5, 0});
    store::UpdateEnduranceLogFiles(database->Sql(), uid, files, mb, 1500, 1.5);
    store::UpdateEnduranceLogRandomWrite(database->Sql(), uid, random_mb, 5000);
  }
  // Column index of a heading in the grid's layout.
  static size_t ColumnOf(const LogGrid& grid, const std::string& heading) {
    const auto& columns = grid.layout().columns;
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].heading == heading) return i;
    ADD_FAILURE() << heading;
    return 0;
  }
  static int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  // Many loops in one transaction, with MB written 10, 20, 30, ...
  void AddLoops(int count) {
    SQLite::Transaction transaction(database->Sql());
    for (int i = 1; i <= count; ++i) AddLoop(i, "Start loop", 20, 10.0 * i, 1);
    transaction.commit();
  }
  // A sheet's rows as cells by column letter: numbers as written (<v>),
  // texts inline (<t>), which is how constant-memory sheets hold them; a
  // cell with a style and a number is marked "styled:".
  using SheetRow = std::map<std::string, std::string>;
  static std::vector<SheetRow> SheetRows(const std::string& xml) {
    std::vector<SheetRow> rows;
    static const std::regex row_pattern("<row [^>]*>(.*?)</row>");
    static const std::regex cell_pattern("<c r=\"([A-Z]+)[0-9]+\"([^>]*)>(?:<v>([^<]*)</v>|<is><t>([^<]*)</t></is>)</c>");
    for (auto row = std::sregex_iterator(xml.begin(), xml.end(), row_pattern); row != std::sregex_iterator(); ++row) {
      SheetRow& cells = rows.emplace_back();
      const std::string body = (*row)[1];
      for (auto cell = std::sregex_iterator(body.begin(), body.end(), cell_pattern); cell != std::sregex_iterator(); ++cell)
        cells[(*cell)[1]] = (*cell)[3].matched ? (std::string((*cell)[2]).find(" s=") != std::string::npos ? "styled:" : "") +
                                                     std::string((*cell)[3])
                                               : std::string((*cell)[4]);
    }
    return rows;
  }
  std::string Unzipped(const std::string& xlsx, const std::string& member) {
    const auto outcome = testing::RunCommand("unzip -p '" + xlsx + "' " + member);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    return outcome.output;
  }
};

TEST_F(LogGridTest, AnEmptyLogCountsNoRowsAndSumsNothing) {
  const LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  EXPECT_EQ(grid.RowCount(), 0u);
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "Loop#")), "0");
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "MB written")), "");
}

TEST_F(LogGridTest, TheFilterReducesRowsAndTotalsAndSortingOrdersThem) {
  AddLoop(1, "Start loop", 20, 1234.5, 100);
  AddLoop(2, "Start loop", 40, 10, 50);
  AddLoop(12, "Start loop", 60, 1, 25);
  AddLoop(1, "MD5-test", 1, 0.25, 0);
  LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  const size_t loop = ColumnOf(grid, "Loop#");
  const size_t mb = ColumnOf(grid, "MB written");
  const size_t files = ColumnOf(grid, "# files");
  EXPECT_EQ(grid.FooterText(loop), "4");
  EXPECT_EQ(grid.FooterText(mb), "1,245.750");
  EXPECT_EQ(grid.Text(0, mb), "1,234.500");
  EXPECT_EQ(grid.Text(0, ColumnOf(grid, "Runtime (Hours)")), "");

  grid.SetFilter(loop, "1");  // the number 1, not every loop with a 1 in it
  EXPECT_EQ(grid.RowCount(), 2u);
  EXPECT_EQ(grid.FooterText(loop), "2");
  EXPECT_EQ(grid.FooterText(mb), "1,234.750");
  EXPECT_EQ(grid.FooterText(files), "21");
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "RandomWrite_MB")), "100.00");

  grid.SetFilter(loop, "");
  grid.SetFilter(ColumnOf(grid, "Description"), "md5");  // case-insensitive
  ASSERT_EQ(grid.RowCount(), 1u);
  EXPECT_EQ(grid.Text(0, ColumnOf(grid, "Description")), "MD5-test");
  grid.SetFilter(ColumnOf(grid, "Timestamp"), "no such time");  // not filterable
  EXPECT_EQ(grid.RowCount(), 1u);

  grid.SetFilter(ColumnOf(grid, "Description"), "");
  grid.SortBy(mb, false);
  EXPECT_EQ(grid.Text(0, loop), "1");
  EXPECT_EQ(grid.Text(1, loop), "2");
  EXPECT_EQ(grid.Text(3, files), "1");
}

TEST_F(LogGridTest, TheExportHoldsTheVisibleHeadingsAndTheFilteredRowsInGridOrder) {
  AddLoop(1, "Start loop", 20, 100, 1);
  AddLoop(2, "Start loop", 30, 200, 2);
  AddLoop(3, "Start loop", 40, 300, 3);
  LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  grid.SetFilter(ColumnOf(grid, "# files"), "30");
  const std::string path = db_dir.File("Endurance.xlsx");
  const ExportOutcome outcome = grid.ExportToXlsx(path);
  ASSERT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.rows, 1u);
  EXPECT_EQ(outcome.sheets, 1u);

  const std::string sheet = Unzipped(path, "xl/worksheets/sheet1.xml");
  for (const char* heading : {"UID", "Loop#", "Timestamp", "# files", "MB written", "RandomWrite_Ticks (ms)"})
    EXPECT_NE(sheet.find(std::string(">") + heading + "<"), std::string::npos) << heading;
  EXPECT_EQ(sheet.find(">Description<"), std::string::npos);  // hidden
  EXPECT_EQ(CountOf(sheet, "<row r=\""), 3);  // the heading, the row, the totals
  EXPECT_NE(sheet.find("<v>200</v>"), std::string::npos);
  EXPECT_EQ(sheet.find("<v>300</v>"), std::string::npos);

  EXPECT_NE(grid.ExportToXlsx(db_dir.File("no-such-folder/x.xlsx")).problem, "");
}

// A log longer than a sheet goes on on the next sheet under the same heading,
// every row once and in order, the totals row after the last; times are
// Excel dates, not texts.
TEST_F(LogGridTest, TheExportGoesOnOnANextSheetAndEndsWithTheTotals) {
  AddLoops(7);
  const LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  const std::string path = db_dir.File("Endurance.xlsx");
  const ExportOutcome outcome = grid.ExportToXlsx(path, 4);
  ASSERT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.rows, 7u);
  EXPECT_EQ(outcome.sheets, 2u);
  EXPECT_NE(SheetsNote(outcome).find("2 sheets"), std::string::npos);

  // Columns: A UID, B Loop#, C Timestamp, D # files, E ElapsedTimeInSeconds, F MB written.
  std::vector<SheetRow> rows;
  for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    const std::vector<SheetRow> on_sheet = SheetRows(Unzipped(path, sheet));
    ASSERT_EQ(on_sheet.size(), 5u) << sheet;  // the heading and four rows
    EXPECT_EQ(on_sheet[0].at("B"), "Loop#") << sheet;
    EXPECT_EQ(on_sheet[0].at("F"), "MB written") << sheet;
    rows.insert(rows.end(), on_sheet.begin() + 1, on_sheet.end());
  }
  ASSERT_EQ(rows.size(), 8u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rows[i].at("B"), std::to_string(i + 1));
    const std::string stamp = rows[i].at("C");
    ASSERT_EQ(stamp.rfind("styled:", 0), 0u) << stamp;
    EXPECT_GT(std::stod(stamp.substr(7)), 45000.0) << stamp;  // days since 1900: a date of this century
  }
  const SheetRow& totals = rows[7];
  EXPECT_EQ(totals.at("B"), "styled:7");
  EXPECT_EQ(totals.at("D"), "styled:140");
  EXPECT_EQ(totals.at("F"), "styled:280");
  EXPECT_EQ(totals.count("A"), 0u);
  EXPECT_EQ(totals.count("C"), 0u);
}

// A workbook that cannot be written whole, where the library writes its
// rows (a full temporary folder) or where it is put (a full target folder),
// is reported and leaves nothing at the target; a workbook already there
// stays as it was.
TEST_F(LogGridTest, AnExportThatCannotWriteEveryRowLeavesNoWorkbook) {
  AddLoops(20000);
  const LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  struct Case {
    const char* name;
    bool temporary_folder_full;
  };
  for (const Case& c : {Case{"full temporary folder", true}, Case{"full target folder", false}}) {
    SCOPED_TRACE(c.name);
    testing::ScratchMount small = testing::ScratchMount::Tmpfs(128 << 10);
    if (!small.ok()) GTEST_SKIP() << small.skip_reason();
    testing::TempDir roomy;
    const std::string target = (c.temporary_folder_full ? roomy.path() : small.path()) + "/Endurance.xlsx";
    const std::string temporary = c.temporary_folder_full ? small.path() : roomy.File("tmp");
    std::filesystem::create_directories(temporary);
    if (!c.temporary_folder_full) { std::ofstream(target) << "last week's workbook"; }
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string saved = tmpdir != nullptr ? tmpdir : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    const ExportOutcome outcome = grid.ExportToXlsx(target);
    if (tmpdir != nullptr) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");

    EXPECT_NE(outcome.problem, "");
    EXPECT_NE(outcome.problem.find(target), std::string::npos) << outcome.problem;
    if (c.temporary_folder_full) {
      EXPECT_FALSE(std::filesystem::exists(target));
      EXPECT_EQ(testing::FolderListing(small.path()), "");
    } else {
      EXPECT_EQ(testing::StateOf(target).bytes, "last week's workbook");
      EXPECT_EQ(testing::FolderListing(small.path()), "Endurance.xlsx\n");
      EXPECT_EQ(testing::FolderListing(temporary), "");
    }
  }
}

TEST_F(LogGridTest, TheEnterpriseLogCountsUnderUidAndSumsMiBWritten) {
  database->LoggMBS("SEQ 4MB Write", 1, 10, 123.46, 40);
  database->LoggMBS("4K RW", 2, 500, 12.3, 2.5);
  LogGrid grid = LogGrid::EEndurance(database->Sql());
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "UID")), "2");
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "MB_Written")), "42.5");
  EXPECT_EQ(grid.Text(0, ColumnOf(grid, "MBS")), "123.5");
  grid.SetFilter(ColumnOf(grid, "DESCR"), "4k");
  EXPECT_EQ(grid.FooterText(ColumnOf(grid, "MB_Written")), "2.5");
}

// The workbook library writes by path: a link planted at the export's
// target is replaced by the export, and the file it pointed to keeps its
// bytes. Nothing is left in the temporary folder.
TEST_F(LogGridTest, TheExportReplacesALinkAtItsTargetAndLeavesWhatItNamedAlone) {
  AddLoop(1, "Start loop", 20, 100, 1);
  const LogGrid grid = LogGrid::EnduranceLog(database->Sql());
  testing::TempDir dir;
  const std::string victim = dir.File("victim");
  { std::ofstream(victim) << "someone's own bytes"; }
  chmod(victim.c_str(), 0640);
  const std::string target = dir.File("Endurance.xlsx");
  std::filesystem::create_symlink(victim, target);
  const testing::FileState before = testing::StateOf(victim);
  const std::string temp = dir.File("tmp");
  std::filesystem::create_directory(temp);
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir != nullptr ? tmpdir : "";
  setenv("TMPDIR", temp.c_str(), 1);

  const ExportOutcome result = grid.ExportToXlsx(target);
  if (tmpdir != nullptr) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_EQ(result.problem, "");
  EXPECT_EQ(testing::StateOf(victim), before);
  struct stat info {};
  ASSERT_EQ(lstat(target.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(testing::StateOf(target).bytes.substr(0, 2), "PK");
  EXPECT_NE(Unzipped(target, "xl/worksheets/sheet1.xml").find("<v>100</v>"), std::string::npos);
  EXPECT_EQ(testing::FolderListing(temp), "");
  EXPECT_EQ(testing::FolderListing(dir.path()), "Endurance.xlsx\ntmp\nvictim\n");
}

}  // namespace
}  // namespace zv::endurance
