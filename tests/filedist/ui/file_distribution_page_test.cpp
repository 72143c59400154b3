// SPDX-License-Identifier: GPL-3.0-or-later
// The File Distribution page in the main window, offscreen, on a small tree.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "filedist/ui/file_distribution_page.h"
#include "filedist/ui/file_list_model.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "store/database.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

// Writes `bytes` copies of 'x' and replaces any existing file, so the size on disk is exact.
void WriteFile(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

// Matches menu and item by their text with the mnemonic marker removed; returns nullptr when
// either is missing.
QAction* MenuItem(ui::TMainForm& window, const QString& menu_title, const QString& item) {
  for (QAction* menu : window.menuBar()->actions())
    if (menu->menu() && ui::WithoutMnemonic(menu->text()) == menu_title)
      for (QAction* action : menu->menu()->actions())
        if (ui::WithoutMnemonic(action->text()) == item) return action;
  return nullptr;
}

// Closes the next modal dialog once it shows, keeping its label texts.
struct DialogProbe {
  // A modal dialog runs its own event loop, so this 10 ms timer still fires while the code under
  // test is blocked in it; it records the title and the listed labels, then closes the dialog so
  // the call returns. If no dialog appears, title stays empty.
  DialogProbe() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        title = dialog->windowTitle();
        for (const char* name : {"lblFile", "lblName", "lblSize", "lblModified", "lblShortName"})
          if (auto* label = dialog->findChild<QLabel*>(name)) labels[name] = label->text();
        dialog->close();
      }
    });
    timer.start(10);
  }
  QTimer timer;
  QString title;
  std::map<std::string, QString> labels;
};

TEST(FileDistributionPage, ScanFromThePageFillsTheLabelMemoAndList) {
  GuiFixture f({"A"});
  f.window->show();
  f.window->ShowPage("cxTabSheet_FileDistribution");
  auto* page = f.window->findChild<ui::FileDistributionPage*>();
  ASSERT_NE(page, nullptr);
  QAction* item = MenuItem(*f.window, "System Info", "File Distribution");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  // The drive under test's folder, not the whole system.
  EXPECT_EQ(page->Edit1->text(), QString::fromStdString(f.app.settings.TestRoot));
  EXPECT_NE(page->Edit1->text(), "/");
  EXPECT_FALSE(page->stop->isEnabled());
  EXPECT_EQ(page->Edit2->text(), "*.*");
  EXPECT_EQ(page->lblNumberFound->text(), "Files found...");
  EXPECT_TRUE(page->ListBox1->uniformItemSizes());

  // Sizes sit at class edges: 0 bytes goes in 512B, 4096 bytes is the top of 4096B, and 4097
  // bytes, in a subfolder, is 5 KiB in the 8KB class.
  TempDir tree("zv-gui-filedist");
  WriteFile(tree.File("empty"), 0);
  WriteFile(tree.File("page.4096"), 4096);
  std::filesystem::create_directory(tree.File("sub"));
  WriteFile(tree.File("sub/more.bin"), 4097);
  page->Edit1->setText(QString::fromStdString(tree.path()));
  page->CheckBox_AddListBox->setChecked(true);
  page->cxCheckBox1->setChecked(true);
  // The scan runs to its end inside click(), so the label, memo and list can be checked right
  // after.
  page->scan->click();

  EXPECT_TRUE(page->lblNumberFound->text().startsWith("3 files found. [")) << page->lblNumberFound->text().toStdString();
  const QStringList memo = page->Memo1->toPlainText().split('\n');
  // memo[4] is the 4096-byte file as 4 KiB; memo[9] is the 8KB row with the 4097-byte file as 5
  // KiB.
  ASSERT_EQ(memo.size(), 15);
  EXPECT_EQ(memo[1], "512B\t1\t1");
  EXPECT_EQ(memo[4], "4096B\t1\t4");
  EXPECT_EQ(memo[9], "8KB\t1\t5\t33.3333333333333");
  EXPECT_EQ(page->files->rowCount(), 3);
  EXPECT_TRUE(page->scan->isEnabled());  // released after the scan

  // With both boxes cleared the scan finds one file fewer, the one in sub, and the list stays
  // empty.
  page->cxCheckBox1->setChecked(false);
  page->CheckBox_AddListBox->setChecked(false);
  page->scan->click();
  EXPECT_TRUE(page->lblNumberFound->text().startsWith("2 files found. ["));
  EXPECT_EQ(page->files->rowCount(), 0);
}

TEST(FileDistributionPage, StopEndsTheScanAndStoresNothing) {
  GuiFixture f({"A"});
  f.window->show();
  f.window->ShowPage("cxTabSheet_FileDistribution");
  auto* page = f.window->findChild<ui::FileDistributionPage*>();
  ASSERT_NE(page, nullptr);
  // A first, finished scan gives a report that the stopped scan must leave in place.
  TempDir before("zv-gui-filedist-before");
  WriteFile(before.File("one.txt"), 1);
  page->Edit1->setText(QString::fromStdString(before.path()));
  page->scan->click();
  const QString memo = page->Memo1->toPlainText();
  ASSERT_FALSE(memo.isEmpty());

  TempDir many("zv-gui-filedist-many");
  // 3000 files keep the scan busy long enough for the queued stop click to arrive while it runs.
  for (int i = 0; i < 3000; ++i) WriteFile(many.File(std::to_string(i)), 0);
  page->Edit1->setText(QString::fromStdString(many.path()));
  page->CheckBox_AddListBox->setChecked(true);
  bool stop_was_enabled = false, scan_was_enabled = true;
  // Pressed the first time the scan lets the window handle its messages.
  QTimer::singleShot(0, page, [&] {
    // Kept to be checked after click() returns: while scanning, stop must be enabled and scan
    // disabled.
    stop_was_enabled = page->stop->isEnabled();
    scan_was_enabled = page->scan->isEnabled();
    page->stop->click();
  });
  page->scan->click();

  EXPECT_TRUE(stop_was_enabled);
  EXPECT_FALSE(scan_was_enabled);
  EXPECT_EQ(page->lblNumberFound->text(), "Scan stopped: nothing stored.");
  EXPECT_EQ(page->Memo1->toPlainText(), memo);
  EXPECT_EQ(page->files->rowCount(), 0);
  EXPECT_FALSE(page->stop->isEnabled());
  EXPECT_TRUE(page->scan->isEnabled());
  // None of the 3000 files reach FILES, which keeps its single row.
  EXPECT_EQ(f.app.database()->Sql().execAndGet("SELECT COUNT(*) FROM FILES").getInt64(), 1);

  // Set ZV_SCREENSHOT to a path to save an image of the window in this state.
  if (const QByteArray path = qgetenv("ZV_SCREENSHOT"); !path.isEmpty()) {
    EXPECT_TRUE(f.window->SaveScreenShotTo(QString::fromLocal8Bit(path)));
  }
}

TEST(FileDistributionPage, DoubleClickShowsTheFileUnlessItIsGone) {
  GuiFixture f({"A"});
  f.window->ShowPage("cxTabSheet_FileDistribution");
  auto* page = f.window->findChild<ui::FileDistributionPage*>();
  ASSERT_NE(page, nullptr);
  TempDir tree("zv-gui-fileinfo");
  WriteFile(tree.File("notes.txt"), 1234);
  WriteFile(tree.File("gone.txt"), 1);
  page->Edit1->setText(QString::fromStdString(tree.path()));
  page->CheckBox_AddListBox->setChecked(true);
  page->scan->click();
  ASSERT_EQ(page->files->rowCount(), 2);
  // Scan order is not fixed, so the row of notes.txt is found by its path.
  const int notes = page->files->PathAt(0).ends_with("notes.txt") ? 0 : 1;

  {
    DialogProbe probe;
    page->ShowFileInfo(notes);
    EXPECT_EQ(probe.title, "frFileInfo");
    EXPECT_EQ(probe.labels["lblName"], "notes.txt");
    EXPECT_EQ(probe.labels["lblSize"], "1234 bytes");
    // Only the length of the modified time is checked, as its value depends on when the file was
    // written.
    EXPECT_EQ(probe.labels["lblModified"].size(), 8);
    EXPECT_EQ(probe.labels["lblShortName"], "");
    EXPECT_TRUE(probe.labels["lblFile"].endsWith("notes.txt"));
  }
  // Removing the file after the scan leaves its row in the list.
  std::filesystem::remove(tree.File("gone.txt"));
  DialogProbe probe;
  page->ShowFileInfo(1 - notes);
  // Gives the probe's timer a chance to run, so a dialog shown without blocking would also be
  // seen; the empty title shows none appeared.
  QCoreApplication::processEvents();
  EXPECT_EQ(probe.title, "");
}

TEST(FileDistributionPage, MenuItemIsHiddenOutsideDeveloperMode) {
  // The default fixture, without the {"A"} argument of the other tests, keeps the item in the menu
  // but hidden.
  GuiFixture f;
  f.window->show();
  QAction* item = MenuItem(*f.window, "System Info", "File Distribution");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible());
}

}  // namespace
}  // namespace zv::testing
