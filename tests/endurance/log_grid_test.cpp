#include "endurance/log_grid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "endurance_fixture.h"
#include "support/adverse.h"
#include "support/command_runner.h"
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
  ASSERT_EQ(grid.ExportToXlsx(path), "");

  const std::string strings = Unzipped(path, "xl/sharedStrings.xml");
  for (const char* heading : {"UID", "Loop#", "Timestamp", "# files", "MB written", "RandomWrite_Ticks (ms)"})
    EXPECT_NE(strings.find(std::string(">") + heading + "<"), std::string::npos) << heading;
  EXPECT_EQ(strings.find(">Description<"), std::string::npos);  // hidden
  const std::string sheet = Unzipped(path, "xl/worksheets/sheet1.xml");
  int rows = 0;
  for (size_t at = sheet.find("<row r=\""); at != std::string::npos; at = sheet.find("<row r=\"", at + 1)) ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_NE(sheet.find("<v>200</v>"), std::string::npos);
  EXPECT_EQ(sheet.find("<v>300</v>"), std::string::npos);

  EXPECT_NE(grid.ExportToXlsx(db_dir.File("no-such-folder/x.xlsx")), "");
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

  const std::string result = grid.ExportToXlsx(target);
  if (tmpdir != nullptr) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_EQ(result, "");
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
