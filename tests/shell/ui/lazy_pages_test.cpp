// SPDX-License-Identifier: GPL-3.0-or-later
// The window builds the page it opens on; every other page comes when its
// tab is first chosen, and nothing of it is lost by waiting: what the core
// wrote there before, the news it missed, the locks of an action under way,
// and the settings it shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "platform/user_store.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/result_cell.h"

namespace zv::testing {
namespace {

// A page and one control that comes with it.
const struct {
  const char* page;
  const char* control;
} kLaterPages[] = {
    {"cxTabSheet_FileDistribution", "lblNumberFound"},
    {"cxTabSheet_IOmeter_Import", "ImportButton"},
    {"cxTabSheet_IOmeterResults", "OpenButton"},
    {"cxTabSheet_Enterprise", "cxButton_8K"},
    {"cxTabSheet_FileSystem", "cxButton9"},
    {"cxTabSheet_WMI", "StringGrid1"},
    {"cxTabSheet_Endurance", "cxButton_StartEndurance"},
    {"cxTabSheet_Settings", "cxButton14"},
    {"cxTabSheet_Enterprise_Endurance", "cxButton37"},
};

int TabOf(QTabWidget* pages, const QString& page) {
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == page) return i;
  return -1;
}

TEST(LazyPages, OnlyTheFirstPageIsBuiltAtStartAndEachOtherWhenItsTabIsChosen) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QApplication::processEvents();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet_SSDBenchmark");
  EXPECT_NE(f.window->findChild<QWidget*>("cxButton_RunAll"), nullptr);
  for (const auto& later : kLaterPages) {
    EXPECT_EQ(f.window->findChild<QWidget*>(QString(later.page) + "_Content"), nullptr) << later.page;
    EXPECT_EQ(f.window->findChild<QWidget*>(later.control), nullptr) << later.control;
  }
  // No chart either: they come with the charts window.
  for (QWidget* widget : QApplication::allWidgets()) EXPECT_FALSE(widget->inherits("QChartView"));

  // Written before the page was ever shown, and shown with it.
  f.window->host().SetCaption(Cell::EnterpriseMiBRead, "12.34");
  const int enterprise_tab = TabOf(pages, "cxTabSheet_Enterprise_Endurance");
  pages->tabBar()->setCurrentIndex(enterprise_tab);
  QApplication::processEvents();
  auto* mib_read = f.window->findChild<ui::ResultCell*>("AdvSmoothLabel85");
  ASSERT_NE(mib_read, nullptr);
  EXPECT_TRUE(mib_read->isVisible());
  EXPECT_EQ(mib_read->caption(), "12.34");
  // The drive was described at the first show, before the page was built.
  EXPECT_EQ(f.window->findChild<QLabel*>("Label_TestDirectory_Enterprise")->text().toStdString(),
            "Test Directory " + f.drive.path() + "/TEST");
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Enterprise Endurance test");

  for (const auto& later : kLaterPages) {
    pages->tabBar()->setCurrentIndex(TabOf(pages, later.page));
    QWidget* control = f.window->findChild<QWidget*>(later.control);
    ASSERT_NE(control, nullptr) << later.control;
    EXPECT_TRUE(control->isVisible()) << later.control;
  }
  EXPECT_EQ(f.window->findChild<QLabel*>("Label_TestDirectory")->text().toStdString(),
            "Test Directory " + f.drive.path() + "/TEST");
}

// A developer tab chosen while a run goes on: its buttons are as locked as
// those of the pages built before, and come back after.
TEST(LazyPages, APageFirstShownDuringAnActionIsLockedUntilItEnds) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QPushButton* timer_check = nullptr;
  bool locked = false;
  ASSERT_TRUE(f.window->RunLocked([&] {
    f.window->ShowPage("cxTabSheet_FileSystem");
    timer_check = f.window->findChild<QPushButton*>("cxButton9");
    locked = timer_check && !timer_check->isEnabled();
  }));
  ASSERT_NE(timer_check, nullptr);
  EXPECT_TRUE(locked);
  EXPECT_TRUE(timer_check->isEnabled());
}

// Saved on the Settings and Endurance pages, then a start that never opens
// them and closes, then a start that does: nothing has changed.
TEST(LazyPages, SettingsOfPagesNeverOpenedSurviveARestartUnchanged) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Endurance");
  EditOf(f.window.get(), "AdvSpinEdit6")->setText("33");  // Min GiB Free
  f.window->ShowPage("cxTabSheet_Settings");
  EditOf(f.window.get(), "Edit_User")->setText("lazy");
  EditOf(f.window.get(), "AdvSpinEdit11")->setText("12250");  // pause between loops
  f.window->findChild<QGroupBox*>("RadioGroup_Compression")->findChildren<QRadioButton*>()[2]->click();
  f.window->findChild<QPushButton*>("cxButton14")->click();
  ASSERT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel78")->text(), "Settings saved");
  f.window->close();
  f.window.reset();
  // A folder kept only in the per-user store, which the page shows.
  const std::string store_path = UserStore::DefaultPath();
  ASSERT_TRUE(UserStore(store_path).Write("Database", "DirectoryEdit_Database", "/srv/zv-db"));

  StartupOptions options;
  options.data_dir = f.data.path();
  options.executable_path = f.data.File("bin/zavodaz");
  {
    Application app;
    auto window = StartWindowIn(f.drive.path(), app, options);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<QWidget*>("cxTabSheet_Settings_Content"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("cxTabSheet_Endurance_Content"), nullptr);
    // In effect without the page.
    EXPECT_EQ(app.settings.endurance_pause_ms, 12250);
    EXPECT_EQ(app.settings.CompressionLevel, 2);
    EXPECT_EQ(window->findChild<QLabel*>("AeroLabel4")->text(), "Compression 25%");
    window->close();
  }
  EXPECT_EQ(UserStore(store_path).Read("Database", "DirectoryEdit_Database").value_or(""), "/srv/zv-db");

  Application app;
  auto window = StartWindowIn(f.drive.path(), app, options);
  window->show();
  window->ShowPage("cxTabSheet_Settings");
  EXPECT_EQ(EditOf(window.get(), "Edit_User")->text(), "lazy");
  EXPECT_EQ(EditOf(window.get(), "AdvSpinEdit11")->text(), "12250");
  EXPECT_EQ(EditOf(window.get(), "DirectoryEdit_Database")->text(), "/srv/zv-db");
  EXPECT_TRUE(window->findChild<QGroupBox*>("RadioGroup_Compression")->findChildren<QRadioButton*>()[2]->isChecked());
  window->ShowPage("cxTabSheet_Endurance");
  EXPECT_EQ(EditOf(window.get(), "AdvSpinEdit6")->text(), "33");
  window->close();
}

}  // namespace
}  // namespace zv::testing
