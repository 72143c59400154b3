// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>

#include "core/action_guard.h"
#include "core/cells.h"
#include "core/text_format.h"
#include "endurance/enterprise_endurance.h"
#include "endurance/ui/endurance_page.h"
#include "endurance/ui/enterprise_endurance_page.h"
#include "endurance/ui/log_browser.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "store/database.h"
#include "store/endurance_statements.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/test_drive.h"
#include "widgets/result_cell.h"
#include "widgets/spin_field.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

// The main window with DATA, TEST and the drive under test on a tmpfs the
// test mounts, short endurance pauses and a small write test file.
class EndurancePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A size limit, not memory taken: room above the smallest Min GiB Free.
    scratch.emplace(ScratchMount::Tmpfs(1536ull << 20));
    if (!scratch->ok()) GTEST_SKIP() << scratch->skip_reason();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(scratch->path() + "/config"));
    StartupOptions options;
    options.data_dir = scratch->path();
    options.executable_path = scratch->path() + "/zavodaz";
    options.arguments = {"A"};
    window = testing::StartWindowIn(scratch->path(), app, options);
    window->show();
    RunSettings& s = app.settings;
    s.endurance_pause_ms = 0;
    s.endurance_delete_delay_ms = 0;
    s.endurance_RW_duration_ms = 50;
    s.WriteTestFileStale = false;
    testing::UseTestDrive(s, scratch->path());
    std::ofstream(s.WriteTestFileName) << std::string(1 << 20, 'w');
    // Built when first shown, as a user opens them.
    page = qobject_cast<ui::EndurancePage*>(window->Page("cxTabSheet_Endurance"));
    enterprise = qobject_cast<ui::EnterpriseEndurancePage*>(window->Page("cxTabSheet_Enterprise_Endurance"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(enterprise, nullptr);
  }
  void TearDown() override {
    if (window) window->close();
    window.reset();
  }
  void SetSpin(const char* name, int64_t value) { window->findChild<ui::SpinField*>(name)->setValue(value); }
  QString Caption(const char* name) {
    QWidget* widget = window->findChild<QWidget*>(name);
    if (auto* cell = qobject_cast<ui::ResultCell*>(widget)) return cell->caption();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    return "<no " + QString(name) + ">";
  }
  SQLite::Database& Sql() { return app.database()->Sql(); }

  std::optional<ScratchMount> scratch;
  MessageBoxAnswerer boxes;
  Application app;
  std::unique_ptr<ui::TMainForm> window;
  ui::EndurancePage* page = nullptr;
  ui::EnterpriseEndurancePage* enterprise = nullptr;
};

TEST_F(EndurancePagesTest, StartRunsALoopAndTheTotalsAccumulateOnDoubleClick) {
  // The label joins the data folder with the fixed "/TEST" subfolder, where the checks after the
  // run also look for leftover files.
  EXPECT_EQ(Caption("Label_TestDirectory"), QString::fromStdString("Test Directory " + scratch->path() + "/TEST"));
  EXPECT_EQ(Caption("AdvSmoothLabel_MD5runs"), "<na>/<na>");
  // The 20 and the 1 set here reappear below as the 20 files logged in Endurance_Log and as "Loop
  // 1 of 1".
  SetSpin("AdvSpinEdit7", 20);
  SetSpin("AdvSpinEdit8", 1);
  SetSpin("AdvSpinEdit6", 1);  // Min GiB Free, below what the drive has
  // The click returns only once the loop has ended, so the checks right after it can read the
  // store and the captions without waiting.
  page->cxButton_StartEndurance->click();

  EXPECT_EQ(Sql().execAndGet("SELECT NoOfFiles FROM Endurance_Log").getInt64(), 20);
  // Exactly one Endurance row with Reason 1 is written by this single loop.
  EXPECT_EQ(Sql().execAndGet("SELECT COUNT(*) FROM Endurance WHERE Reason = 1").getInt64(), 1);
  EXPECT_EQ(Caption("Label_EnduranceLoop"), "Loop 1 of 1");
  EXPECT_EQ(Caption("Label_EnduranceEnd"), "Test ended ");
  EXPECT_EQ(Caption("Edit_FilesActive"), "<#>");
  EXPECT_EQ(Caption("AdvSmoothLabel76"), "20");
  EXPECT_TRUE(page->cxButton_StartEndurance->isEnabled());
  EXPECT_TRUE(enterprise->cxButton_StartEndurance_Enterprise->isEnabled());
  // The SSD benchmark tab is looked up by object name rather than by index, so reordering the tabs
  // does not move the check.
  auto* pages = window->findChild<QTabWidget*>("cxPageControl1");
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == "cxTabSheet_SSDBenchmark") {
      EXPECT_FALSE(pages->isTabVisible(i));
    }
  // After the loop deletes its files, only the folder lock remains in TEST, and any other name
  // fails here.
  for (const auto& entry : fs::directory_iterator(scratch->path() + "/TEST"))
    EXPECT_EQ(entry.path().filename(), kFolderLockName) << "the loop's files are gone";

  // The double click is emitted as a signal instead of being simulated with the mouse; after a run
  // the totals table is not empty, so a message box appears instead of the entry field the next
  // test opens.
  emit window->findChild<ui::ResultCell*>("AdvSmoothLabel73")->doubleClicked();
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_EQ(boxes.texts.last(), "Restart the application in order to apply the new accumulated values!");
}

// A fresh store has no totals, so the double click opens the GiB entry field on the page.
TEST_F(EndurancePagesTest, AnEmptyTotalsTableAsksForTheGiBWritten) {
  emit window->findChild<ui::ResultCell*>("AdvSmoothLabel73")->doubleClicked();
  ASSERT_FALSE(page->enterGiBWritten->isHidden());
  // Typed as a user types it, into the field as it opens.
  QTest::keyClicks(page->enterGiBWritten, "1024");
  QTest::keyClick(page->enterGiBWritten, Qt::Key_Return);
  EXPECT_TRUE(page->enterGiBWritten->isHidden());
  // 1024 GiB typed in shows as "1,024.00", and divided by 1024 it shows as "1.0000" TiB on the
  // second cell.
  EXPECT_EQ(Caption("AdvSmoothLabel73"), "1,024.00");
  EXPECT_EQ(Caption("AdvSmoothLabel_TiB_Written"), "1.0000");
}

TEST_F(EndurancePagesTest, TheMd5TestWithoutASourceSaysSo) {
  page->cxButton30->click();
  // The cost part of the caption varies from run to run, so only its fixed start is compared.
  EXPECT_TRUE(Caption("AdvSmoothLabel78").startsWith("No file specified for testing , Cost = "))
      << Caption("AdvSmoothLabel78").toStdString();
  // After the refused run the counter reads "0 / 0", where a fresh page showed "<na>/<na>".
  EXPECT_EQ(Caption("AdvSmoothLabel_MD5runs"), "0 / 0");
}

TEST_F(EndurancePagesTest, AnActionRefusedWhileAnotherRunsSaysSoOnce) {
  // While this guard lives a test counts as running, so the click has to be turned away with
  // exactly one box.
  const ActionGuard other_run(app.settings);
  page->cxButton30->click();
  EXPECT_EQ(boxes.texts, QStringList{"A test is running"});
}

TEST_F(EndurancePagesTest, TheEnterprisePageHoldsItsButtonsAndReportsAMissingFile) {
  EXPECT_FALSE(window->findChild<QAction*>("dxBarButtonEnterpriseTesting")->isVisible());  // not started with /ENT
  // The button numbers and their object names come from the page's own table, and this check pins
  // that mapping.
  EXPECT_EQ(enterprise->physicalDriveTestButton(1)->objectName(), "cxButton42");
  EXPECT_EQ(ui::WithoutMnemonic(enterprise->physicalDriveTestButton(1)->text()), "4K QD1 PHY");
  EXPECT_EQ(enterprise->physicalDriveTestButton(4)->objectName(), "cxButton43");
  enterprise->Open();
  EXPECT_EQ(Caption("AdvSmoothLabel_Ent_FileSize"), "<n/a>");
  // With no file size known ("<n/a>" above), this button reports only "Error!".
  enterprise->cxButton39->click();
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_EQ(boxes.texts.last(), "Error!");
}

// The fill's figures land on the Enterprise Endurance page; the Enterprise
// Benchmarks page's Seq 64K row, whose names those cells once shared, keeps
// what it showed.
TEST_F(EndurancePagesTest, FillDriveShowsItsFiguresOnItsOwnPageOnly) {
  QWidget* benchmarks = window->Page("cxTabSheet_Enterprise");
  ASSERT_NE(benchmarks, nullptr);
  // ControlName's result is copied through data and size, so no terminating zero is needed.
  const auto cell_of = [](QWidget* page, Cell cell) {
    return page->findChild<ui::ResultCell*>(QString::fromUtf8(ControlName(cell).data(), ControlName(cell).size()));
  };
  // These are marker captions set before the fill; if the fill wrote to these cells by name, they
  // would change.
  const std::pair<Cell, QString> seq64k[] = {{Cell::Seq64KResponse, "1.2345ms"},
                                             {Cell::Seq64KMB, "1,024.0"},
                                             {Cell::Seq64KIOPS, "3,210.00"},
                                             {Cell::Seq64KMBs, "802.50"}};
  for (const auto& [cell, caption] : seq64k) {
    ASSERT_NE(cell_of(benchmarks, cell), nullptr) << ControlName(cell);
    cell_of(benchmarks, cell)->setCaption(caption);
  }

  enterprise->cxButton37->click();

  // The fill writes its big file into TEST; if the file is missing, the failure prints every box
  // text shown so far.
  const fs::path big_file = fs::path(scratch->path()) / "TEST" / std::string(endurance::kBigFileName);
  ASSERT_TRUE(fs::exists(big_file)) << ::testing::PrintToString(boxes.texts.join("|").toStdString());
  const auto shown = [&](Cell cell) {
    ui::ResultCell* result = cell_of(enterprise, cell);
    return result ? result->caption() : QString("<no cell>");
  };
  // One GiB is 1 << 30 = 1,073,741,824 bytes, held as long double for the divisions below.
  constexpr long double kGiB = 1 << 30;
  EXPECT_EQ(shown(Cell::EnterpriseFileSize).toStdString(), FormatFixed(fs::file_size(big_file) / kGiB, 2));
  const fs::space_info space = fs::space(scratch->path());
  EXPECT_NEAR(QString(shown(Cell::EnterpriseGiBFree)).remove(',').toDouble(), space.available / kGiB, 0.01);
  // The newest EENDURANCE row by UID holds the closing speed that the cell should show, within 2%.
  const double closing_mbs = Sql().execAndGet("SELECT MBS FROM EENDURANCE ORDER BY UID DESC LIMIT 1").getDouble();
  EXPECT_NEAR(QString(shown(Cell::EnterpriseMiBsSeq)).remove(',').toDouble(), closing_mbs, closing_mbs * 0.02);
  for (const auto& [cell, caption] : seq64k) EXPECT_EQ(cell_of(benchmarks, cell)->caption(), caption) << ControlName(cell);
  // A screenshot is saved only when ZV_SCREENSHOT names a file.
  if (const QByteArray path = qgetenv("ZV_SCREENSHOT"); !path.isEmpty()) enterprise->grab().save(QString(path));
}

TEST_F(EndurancePagesTest, TheBrowserFiltersTotalsAndExportsWhatItShows) {
  // Three rows are written with loops 1, 2 and 1, and MB written of 100, 200 and 100.
  for (int loop : {1, 2, 1}) {
    const int64_t uid = store::InsertEnduranceLog(Sql(), {loop, "Start loop", 5, 0});
    store::UpdateEnduranceLogFiles(Sql(), uid, 20, 100.0 * loop, 1000, 1.0);
  }
  ui::LogBrowser browser(endurance::LogGrid::EnduranceLog(Sql()), window.get());
  browser.show();
  EXPECT_EQ(browser.windowTitle(), "Endurance results browser");
  // No heading is cut.
  QHeaderView* header = browser.findChild<QTableView*>("cxGrid1")->horizontalHeader();
  // Every column must be at least as wide as its heading text in the header's own font.
  for (int c = 0; c < browser.model()->columnCount(); ++c) {
    const QString heading = browser.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(heading)) << heading.toStdString();
  }
  EXPECT_EQ(browser.model()->rowCount(), 3);
  EXPECT_EQ(browser.footerLabel(1)->text(), "3");  // Loop#
  // Filtering Loop# on "2" leaves one row, and the footers sum only that row: 200 MB gives
  // "200.000".
  browser.filterEdit(1)->setText("2");
  EXPECT_EQ(browser.model()->rowCount(), 1);
  EXPECT_EQ(browser.footerLabel(1)->text(), "1");
  EXPECT_EQ(browser.footerLabel(5)->text(), "200.000");  // MB written
  EXPECT_FALSE(browser.filterEdit(2)->isEnabled());     // Timestamp

  // An empty file name stands for a cancelled dialog, and the export writes nothing.
  EXPECT_FALSE(browser.ExportTo(""));  // a cancelled dialog
  const std::string path = scratch->path() + "/Endurance.xlsx";
  // Replacing the dialog with this callback lets the export button run without a user.
  browser.ask_file_name = [&] { return QString::fromStdString(path); };
  browser.cxButton1->click();
  ASSERT_TRUE(fs::exists(path));
  // The sheet XML is read straight out of the xlsx archive; the filtered row's 200 is present and
  // the hidden rows' 100 is absent, so only what is shown gets exported.
  const auto sheet = RunCommand("unzip -p " + path + " xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.output.find("<v>200</v>"), std::string::npos);
  EXPECT_EQ(sheet.output.find("<v>100</v>"), std::string::npos);
  browser.cxButton2->click();
  EXPECT_FALSE(browser.isVisible());
}

// A long log opens with only the rows on screen read; a click on a heading
// sorts in the store, so rows far down the sorted order are the right ones
// too, and the footer sums every row, not the ones read.
TEST_F(EndurancePagesTest, ABrowserOverALongLogReadsOnlyTheRowsItShowsAndSortsInTheStore) {
  constexpr int kRows = 6000;
  {
    // One transaction keeps the 6,000 inserts from committing one by one.
    SQLite::Transaction transaction(Sql());
    for (int i = 0; i < kRows; ++i) {
      const int64_t uid = store::InsertEnduranceLog(Sql(), {i, "Start loop", 5, 0});
      // MB written falls and rises again: neither the stored order nor its reverse.
      store::UpdateEnduranceLogFiles(Sql(), uid, 1, double((i * 7919) % kRows), 1000, 1.0);
    }
    transaction.commit();
  }
  ui::LogBrowser browser(endurance::LogGrid::EnduranceLog(Sql()), window.get());
  browser.show();
  QApplication::processEvents();
  ui::LogGridModel* model = browser.model();
  ASSERT_EQ(model->rowCount(), kRows);
  // Fewer than half the rows have been read into the grid after the first paint.
  EXPECT_LT(model->grid().RowsHeld(), size_t(kRows) / 2);
  // The footer sums 0..5999: 5999 × 6000 / 2 = 17,997,000, shown with three decimals, though most
  // rows were never read.
  EXPECT_EQ(browser.footerLabel(5)->text().toStdString(), FormatFixed((long double)(kRows - 1) * kRows / 2, 3));

  browser.view()->sortByColumn(5, Qt::DescendingOrder);  // MB written
  QApplication::processEvents();
  // (i * 7919) % 6000 takes every value 0..5999 once: row r holds 5999 - r.
  for (int row : {0, 1, 255, 256, 3000, kRows - 1})
    EXPECT_EQ(model->index(row, 5).data().toString().toStdString(), FormatFixed(kRows - 1 - row, 3)) << row;
  // Scrolling to the end still reads only the rows near the bottom, so the held count stays under
  // half.
  browser.view()->scrollToBottom();
  QApplication::processEvents();
  EXPECT_LT(model->grid().RowsHeld(), size_t(kRows) / 2);
  if (const QByteArray path = qgetenv("ZV_SCREENSHOT"); !path.isEmpty()) browser.grab().save(QString(path));
}

}  // namespace
}  // namespace zv::testing
