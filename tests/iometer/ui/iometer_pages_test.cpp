// SPDX-License-Identifier: GPL-3.0-or-later
// The IOmeter pages and the imported-results window on a real store.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>

#include "iometer/ui/iometer_grid.h"
#include "iometer/ui/iometer_pages.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "store/database.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

// Paths built from this are also what the import page keeps as the file name.
const QString kFixtures = QString(ZV_FIXTURES_DIR) + "/iometer/";

// Compares captions with the mnemonic marker removed; returns null when no top-level menu matches.
QAction* IometerMenu(ui::TMainForm& window) {
  for (QAction* menu : window.menuBar()->actions())
    if (ui::WithoutMnemonic(menu->text()) == "IOmeter") return menu;
  return nullptr;
}

// Counts rows straight in the store the window uses, without going through any grid.
int64_t Count(GuiFixture& f, const std::string& table) {
  return f.app.database()->Sql().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
}

// Column `caption` of the grid's visible row `row`, as shown.
QString Shown(ui::IometerGrid* grid, int row, const QString& caption) {
  // Looks the column up by header caption. A missing caption gives a marker text instead of
  // failing, so it shows in the failed expectation.
  QAbstractItemModel* model = grid->view()->model();
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString() == caption) return model->index(row, c).data().toString();
  return "no column " + caption;
}

struct IometerFixture {
  // Shows the window, then looks up both IOmeter pages by object name. A page that is missing or
  // of another type leaves its pointer null, which the first test checks.
  IometerFixture() {
    f.window->show();
    import_page = qobject_cast<ui::IometerImportPage*>(f.window->Page("cxTabSheet_IOmeter_Import"));
    results_page = qobject_cast<ui::IometerResultsPage*>(f.window->Page("cxTabSheet_IOmeterResults"));
  }
  void Import(const QString& path) {
    // Replaces the file dialog with a function that returns `path`, so a click needs no user. An
    // empty path acts as a cancelled dialog.
    import_page->choose_file = [path] { return path; };
    import_page->ImportButton->click();
  }
  // Two tests of a current build, then one of an older build.
  void ImportTwoBuilds() {
    Import(kFixtures + "iometer-1.1.0-59-fields.csv");
    Import(kFixtures + "iometer-2006.07.27-56-fields.csv");
  }
  // Declared before the page pointers, so the window exists when the constructor body looks the
  // pages up.
  GuiFixture f{{"A"}};
  ui::IometerImportPage* import_page = nullptr;
  ui::IometerResultsPage* results_page = nullptr;
};

TEST(IometerPages, TheIometerMenuComesBackAfterAnAction) {
  IometerFixture x;
  ASSERT_NE(x.import_page, nullptr);
  ASSERT_NE(x.results_page, nullptr);
  QAction* menu = IometerMenu(*x.f.window);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isEnabled());
  bool locked_during = false;
  // RunLocked disables the menu only while its function runs; afterwards the menu and every item
  // under it are enabled again.
  x.f.window->RunLocked([&] { locked_during = !menu->isEnabled(); });
  EXPECT_TRUE(locked_during);
  EXPECT_TRUE(menu->isEnabled());
  for (QAction* item : menu->menu()->actions()) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
  // The second item opens the results page, and the window's title label then reads "IOmeter
  // results".
  menu->menu()->actions().value(1)->trigger();  // "Browse results"
  EXPECT_EQ(x.f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "IOmeter results");
}

TEST(IometerPages, ImportStoresThePageDescriptionOnceAndRefusesTheSameName) {
  IometerFixture x;
  ui::IometerImportPage* page = x.import_page;
  page->findChild<QComboBox*>("UserID")->setEditText("raidtuner");
  page->findChild<QComboBox*>("StripSize")->setCurrentText("1M");
  page->findChild<QComboBox*>("Chipset")->setEditText("X58");
  page->findChild<QComboBox*>("DriveMake")->setCurrentIndex(10);
  page->findChild<QCheckBox*>("SteadyState")->setChecked(true);
  EXPECT_EQ(page->findChild<QComboBox*>("Interface")->currentText(), "SATA 3Gb/s");
  EXPECT_EQ(page->findChild<QComboBox*>("Datatype")->currentText(), "Repeating");
  EXPECT_EQ(page->FileLabel->text(), "...");

  // This fixture holds two tests, so one import adds two entries.
  x.Import(kFixtures + "iometer-1.1.0-59-fields.csv");
  EXPECT_TRUE(x.f.boxes.texts.isEmpty()) << "no message after a successful import";
  EXPECT_EQ(page->iometer_Filename(), kFixtures + "iometer-1.1.0-59-fields.csv");
  EXPECT_EQ(Count(x.f, "IOMETER_ENTRY"), 2);
  SQLite::Database& db = x.f.app.database()->Sql();
  // The stored choices are concatenated: "raidtuner" + "1024" (strip size "1M") + "X58" + "10"
  // (drive make index 10) + "1" (the default interface) + "1" (steady state checked).
  EXPECT_EQ(db.execAndGet("SELECT USERID || STRIP_SIZE || CHIPSET || DRIVE_MAKE || INTERFACE || STEADY_STATE "
                          "FROM IOMETER_ENTRY LIMIT 1")
                .getString(),
            "raidtuner1024X581011");

  // The same file name again is refused with a message and adds nothing.
  x.Import(kFixtures + "iometer-1.1.0-59-fields.csv");
  EXPECT_EQ(x.f.boxes.texts, QStringList{"File already imported?"});
  page->findChild<QComboBox*>("Cachesize")->setEditText("lots");
  // A Cachesize that can't be stored fails the import. The message quotes the field and value, and
  // no entry is added.
  x.Import(kFixtures + "iometer-1.1.0-80-fields.csv");
  ASSERT_EQ(x.f.boxes.texts.size(), 2);
  EXPECT_TRUE(x.f.boxes.texts[1].contains("\"Cachesize\": \"lots\"")) << x.f.boxes.texts[1].toStdString();
  EXPECT_EQ(Count(x.f, "IOMETER_ENTRY"), 2);

  // Cancelling the dialog does nothing; choosing only shows the file.
  x.Import("");
  page->choose_file = [] { return kFixtures + "iometer-1.1.0-80-fields.csv"; };
  page->SelectButton->click();
  EXPECT_EQ(page->FileLabel->text(), kFixtures + "iometer-1.1.0-80-fields.csv");
  EXPECT_EQ(x.f.boxes.texts.size(), 2);

  // While another action runs, the import can't be started.
  page->findChild<QComboBox*>("Cachesize")->setEditText("");
  // While locked the button is disabled, so the click neither shows a message nor adds entries.
  x.f.window->RunLocked([&] {
    EXPECT_FALSE(page->ImportButton->isEnabled());
    x.Import(kFixtures + "iometer-1.1.0-80-fields.csv");
  });
  EXPECT_TRUE(page->ImportButton->isEnabled());
  EXPECT_EQ(x.f.boxes.texts.size(), 2);
  EXPECT_EQ(Count(x.f, "IOMETER_ENTRY"), 2);
}

TEST(IometerPages, ResultsPageListsBestFirstAfterOpenWithFilterAndCount) {
  IometerFixture x;
  x.import_page->findChild<QComboBox*>("Chipset")->setEditText("X58");
  for (const char* file : {"iometer-1.1.0-59-fields.csv", "iometer-2006.07.27-56-fields.csv", "iometer-1.1.0-80-fields.csv"})
    x.Import(kFixtures + file);
  ui::IometerGrid* grid = x.results_page->grid();
  EXPECT_EQ(grid->view()->model()->rowCount(), 0) << "not opened before the first press";
  x.results_page->OpenButton->click();
  // Rows are sorted by IOPS, highest first. IOPS shows two decimals and the response time four,
  // and an empty TESTFILESIZE shows as an empty cell.
  ASSERT_EQ(grid->view()->model()->rowCount(), 4);
  EXPECT_EQ(Shown(grid, 0, "IOPS"), "98765.43");
  EXPECT_EQ(Shown(grid, 1, "IOPS"), "38112.51");
  EXPECT_EQ(Shown(grid, 3, "IOPS"), "21845.12");
  EXPECT_EQ(Shown(grid, 0, "Avg_resp_time"), "1.2958");
  EXPECT_EQ(Shown(grid, 0, "Controller"), "X58");
  EXPECT_EQ(Shown(grid, 0, "Drive Make"), "Intel");
  EXPECT_EQ(Shown(grid, 0, "BENCHMARK"), "Random 4KiB 67% read 33% write, 100% random, aligned on 4096 B.");
  EXPECT_EQ(Shown(grid, 0, "Test filesize"), "");
  // The footer shows the visible row count and follows the filter.
  EXPECT_EQ(grid->footer()->text(), "4");

  grid->FilterEdit("BENCHMARK")->setText("random write");
  EXPECT_EQ(grid->view()->model()->rowCount(), 2);
  EXPECT_EQ(grid->footer()->text(), "2");
  grid->FilterEdit("BENCHMARK")->clear();

  // An import made meanwhile shows after the next press.
  x.Import(kFixtures + "../iometer/iometer-1.1.0-80-fields.csv");  // same name: refused
  SQLite::Database& db = x.f.app.database()->Sql();
  // The grid keeps the old value until Open is pressed again. After that, the 80-field row, now at
  // IOPS 1, sorts last.
  db.exec("UPDATE IOMETER_RESULTS SET IOPS = 1 WHERE QD = 128");
  EXPECT_EQ(Shown(grid, 0, "IOPS"), "98765.43");
  x.results_page->OpenButton->click();
  EXPECT_EQ(Shown(grid, 3, "IOPS"), "1.00");
}

TEST(IometerPages, ImportedFormShowsTheChosenEntrysResultsAndStoresEdits) {
  IometerFixture x;
  x.ImportTwoBuilds();
  // The entries grid lists all three entries. The results grid shows only the current entry's rows
  // and follows the selection.
  x.import_page->ViewButton->click();
  ui::TImportedForm* form = x.import_page->importedForm();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Imported result");
  ui::IometerGrid* entries = form->entries();
  ui::IometerGrid* results = form->results();
  ASSERT_EQ(entries->view()->model()->rowCount(), 3);
  EXPECT_EQ(Shown(entries, 0, "l_CPU"), "INTEL");
  EXPECT_EQ(Shown(entries, 0, "I_DRIVE_INTERFACE"), "SATA 3Gb/s");
  EXPECT_EQ(results->view()->model()->rowCount(), 1);
  EXPECT_EQ(Shown(results, 0, "IOPS"), "21845.12");

  entries->view()->setCurrentIndex(entries->view()->model()->index(1, 1));
  ASSERT_EQ(results->view()->model()->rowCount(), 1);
  EXPECT_EQ(Shown(results, 0, "QD"), "64");
  EXPECT_EQ(Shown(results, 0, "MAX_RESP_TIME"), "61.5000");

  // Entries edit in place; the store keeps the edit; the key does not move.
  QAbstractItemModel* model = entries->view()->model();
  int raid_card = -1, uid = -1;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (model->headerData(c, Qt::Horizontal).toString() == "RAID_CARD") raid_card = c;
    if (model->headerData(c, Qt::Horizontal).toString() == "UID") uid = c;
  }
  // The edit to row 1 is written to the row with UID 2. The UID column can't be edited, and the
  // results grid is read-only.
  EXPECT_TRUE(model->setData(model->index(1, raid_card), "Areca"));
  EXPECT_FALSE(model->flags(model->index(1, uid)) & Qt::ItemIsEditable);
  EXPECT_EQ(x.f.app.database()->Sql().execAndGet("SELECT RAID_CARD FROM IOMETER_ENTRY WHERE UID = 2").getString(),
            "Areca");
  EXPECT_FALSE(results->view()->model()->flags(results->view()->model()->index(0, 0)) & Qt::ItemIsEditable);
}

// Where the column captioned `caption` is in the grid's model; -1 when absent.
int ColumnOf(QAbstractItemModel* model, const QString& caption) {
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString() == caption) return c;
  return -1;
}

TEST(IometerPages, TypedTextsInTheEntriesGridAreStoredAsTyped) {
  IometerFixture x;
  x.Import(kFixtures + "iometer-2006.07.27-56-fields.csv");
  x.import_page->ViewButton->click();
  ui::IometerGrid* entries = x.import_page->importedForm()->entries();
  QAbstractItemModel* model = entries->view()->model();
  ASSERT_EQ(model->rowCount(), 1);
  // Typed through the grid's own editor, as a user does.
  const auto type = [&](const QString& caption, const QString& text) {
    const QModelIndex cell = model->index(0, ColumnOf(model, caption));
    entries->view()->setCurrentIndex(cell);
    entries->view()->edit(cell);
    QLineEdit* open = nullptr;
    for (QLineEdit* edit : entries->view()->viewport()->findChildren<QLineEdit*>())
      if (edit->isVisible()) open = edit;
    if (open == nullptr) return false;
    open->setText(text);
    QTest::keyClick(open, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on a queued call
    return true;
  };
  struct Case {
    const char* column;
    const char* typed;
    const char* stored;
  };
  // FW and ACCESS_SPEC keep leading zeros as text, while CACHESIZE is stored as the integer 512.
  // The grid shows the part after the colon.
  const std::vector<Case> cases = {
      {"FW", "0309", "text:0309"},
      {"FW", "1.10", "text:1.10"},
      {"ACCESS_SPEC", "007", "text:007"},
      {"CACHESIZE", "0512", "integer:512"},
  };
  SQLite::Database& db = x.f.app.database()->Sql();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed);
    ASSERT_TRUE(type(c.column, c.typed));
    EXPECT_EQ(db.execAndGet(std::string("SELECT typeof(") + c.column + ") || ':' || " + c.column +
                            " FROM IOMETER_ENTRY").getString(),
              c.stored);
    EXPECT_EQ(Shown(entries, 0, c.column), QString(c.stored).section(':', 1));
  }
  // Saves a picture of the form only when ZV_SCREENSHOT names a path.
  if (const char* path = std::getenv("ZV_SCREENSHOT")) x.import_page->importedForm()->grab().save(path);
}

TEST(IometerPages, TheResultsPageDeletesTheChosenRowsEntryWithAllItsResults) {
  IometerFixture x;
  x.ImportTwoBuilds();
  // Two builds give three result rows. Deleting by row removes its whole entry, so entries and
  // results each drop from 3 to 2.
  x.results_page->OpenButton->click();
  ui::IometerGrid* grid = x.results_page->grid();
  ASSERT_EQ(grid->view()->model()->rowCount(), 3);
  QAction* remove = x.results_page->DeleteEntryAction;
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(grid->view()->actions().contains(remove));
  EXPECT_EQ(grid->view()->contextMenuPolicy(), Qt::ActionsContextMenu);

  // The best row is the older build's only result (entry 3).
  grid->view()->setCurrentIndex(grid->view()->model()->index(0, 0));
  const QString entry = Shown(grid, 0, "Entry_ID");
  remove->trigger();
  // The fixture records the question's text in boxes.texts; the counts below show the delete then
  // goes ahead.
  EXPECT_EQ(x.f.boxes.texts.back(), "Delete imported entry " + entry + " with all its results?");
  EXPECT_EQ(Count(x.f, "IOMETER_ENTRY"), 2);
  EXPECT_EQ(Count(x.f, "IOMETER_RESULTS"), 2);
  ASSERT_EQ(grid->view()->model()->rowCount(), 2);
  for (int r = 0; r < 2; ++r) EXPECT_NE(Shown(grid, r, "Entry_ID"), entry);
  // Without a current row there is nothing to delete.
  grid->view()->setCurrentIndex({});
  // With no current row, triggering the action deletes nothing.
  remove->trigger();
  EXPECT_EQ(Count(x.f, "IOMETER_ENTRY"), 2);
}

}  // namespace
}  // namespace zv::testing
