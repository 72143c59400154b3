// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/user_store.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

// Sends a synthetic FocusOut straight to the named widget, which triggers its on-leave handling
// (such as clamping into range) without moving real focus or needing an active window.
void Leave(QWidget* window, const char* name) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(window->findChild<QWidget*>(name), &out);
}

TEST(SettingsPage, FreshDatabaseShowsTheColumnDefaults) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Settings");
  QWidget* w = f.window.get();
  // The text and the placeholder differ: the field starts with the column default as real text,
  // without brackets.
  EXPECT_EQ(EditOf(w, "Edit_User")->text(), "enter nickname");
  EXPECT_EQ(EditOf(w, "Edit_User")->placeholderText(), "<enter nickname>");
  EXPECT_EQ(EditOf(w, "AdvSpinEdit_Write_ms")->text(), "10000");
  // The field's default is also what the settings hold, not only what the page shows.
  EXPECT_EQ(f.app.settings.def_bench_RW_ms, 10000);
  EXPECT_EQ(EditOf(w, "AdvSpinEdit11")->text(), "10000");
  EXPECT_EQ(EditOf(w, "AdvSpinEdit_MD5_Loop")->text(), "5");
  auto* compression = w->findChild<QGroupBox*>("RadioGroup_Compression");
  const auto items = compression->findChildren<QRadioButton*>();
  // There are six compression choices, and the last one is checked on a fresh database.
  ASSERT_EQ(items.size(), 6);
  EXPECT_TRUE(items[5]->isChecked());
  EXPECT_EQ(ui::WithoutMnemonic(items[5]->text()), "100% (Incompressible)");
  EXPECT_TRUE(w->findChild<QCheckBox*>("cxCB_recreate_files_each_benchmark")->isChecked());
  EXPECT_TRUE(w->findChild<QCheckBox*>("cxCheckBox3")->isChecked());
  EXPECT_FALSE(w->findChild<QCheckBox*>("cxEnableWTCB")->isChecked());
  // The database folder field starts disabled.
  EXPECT_FALSE(EditOf(w, "DirectoryEdit_Database")->isEnabled());
}

TEST(SettingsPage, SpinTextsApplyAtOnceAndComeIntoRangeOnLeaving) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Settings");
  QWidget* w = f.window.get();
  EditOf(w, "AdvSpinEdit11")->setText("700000");
  // Text is applied as typed, even out of range: 700000 reaches the settings before any clamping.
  EXPECT_EQ(f.app.settings.endurance_pause_ms, 700000);
  Leave(w, "AdvSpinEdit11");
  // Leaving the field clamps the value to 300000, and the settings follow the clamped value.
  EXPECT_EQ(EditOf(w, "AdvSpinEdit11")->text(), "300000");
  EXPECT_EQ(f.app.settings.endurance_pause_ms, 300000);

  EditOf(w, "AdvSpinEdit9")->clear();
  // An emptied field reads as 0 until it is left; leaving it then raises the value to its lower
  // bound of 500.
  EXPECT_EQ(f.app.settings.endurance_RW_duration_ms, 0);
  Leave(w, "AdvSpinEdit9");
  EXPECT_EQ(EditOf(w, "AdvSpinEdit9")->text(), "500");
  EXPECT_EQ(f.app.settings.endurance_RW_duration_ms, 500);

  // "Every n loops" may stay empty.
  EditOf(w, "AdvSpinEdit_MD5_Loop")->clear();
  Leave(w, "AdvSpinEdit_MD5_Loop");
  // Unlike the other spin fields, this one is left empty on leaving rather than being filled with
  // a bound.
  EXPECT_EQ(EditOf(w, "AdvSpinEdit_MD5_Loop")->text(), "");
}

TEST(SettingsPage, ChoicesTakeEffectWithoutSaving) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Settings");
  QWidget* w = f.window.get();
  // Both flags are cleared so that the stale marks seen after the click come from the compression
  // choice.
  f.app.settings.ReadTestFileStale = f.app.settings.WriteTestFileStale = false;
  // Index 2 is the third radio button; the label check below shows that it stands for 25%.
  w->findChild<QGroupBox*>("RadioGroup_Compression")->findChildren<QRadioButton*>()[2]->click();
  EXPECT_EQ(f.app.settings.CompressionLevel, 2);
  EXPECT_TRUE(f.app.settings.ReadTestFileStale);
  EXPECT_TRUE(f.app.settings.WriteTestFileStale);
  EXPECT_EQ(w->findChild<QLabel*>("AeroLabel4")->text(), "Compression 25%");

  w->findChild<QCheckBox*>("cxEnableWTCB")->click();
  // Checking the box alone changes the random IO flag word to the exact value expected, without
  // saving.
  EXPECT_EQ(f.app.settings.RandomIOFlags, 0xB0000080u);
}

TEST(SettingsPage, NicknameIsKeptInThePerUserStoreAtExit) {
  std::string store_path;
  {
    GuiFixture f;
    if (!f.ok()) GTEST_SKIP() << f.skip_reason();
    f.window->show();
    f.window->ShowPage("cxTabSheet_Settings");
    // The field takes no more than the 30 characters the column stores.
    const std::string nickname = "gui" + std::string(27, 'x');
    EditOf(f.window.get(), "Edit_User")->setText(QString::fromStdString(nickname + "cut"));
    // The path is taken while the fixture still runs, and then reopened after the window is gone.
    store_path = UserStore::DefaultPath();
    f.window->close();
    // The nickname is written to the store at exit, so the store is read only after the window has
    // been closed and destroyed.
    f.window.reset();
    // value_or("") turns a missing entry into an empty string, so the comparison fails instead of
    // throwing.
    EXPECT_EQ(UserStore(store_path).Read("Nickname", "Edit_User").value_or(""), nickname);
  }
}

// Tab goes down the left column, then down the right one, as the page reads.
TEST(SettingsPage, TabGoesDownOneColumnThenTheOther) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->activateWindow();
  // Key clicks move focus only in an active window, so the test waits for activation before
  // starting.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  f.window->ShowPage("cxTabSheet_Settings");
  auto* first = f.window->findChild<QWidget*>("Edit_User");
  ASSERT_NE(first, nullptr);
  first->setFocus(Qt::TabFocusReason);
  // Which column each stop lies in, by its place on the page.
  const int middle = first->window()->findChild<QWidget*>("cxButton14")->parentWidget()->width() / 2;
  QList<bool> right_side;
  // The cap of 80 stops the loop even if Tab never reaches the save button, where the walk ends.
  for (int i = 0; i < 80; ++i) {
    QWidget* now = QApplication::focusWidget();
    if (!now || now->objectName() == "cxButton14") break;
    // The stop's top-left corner is mapped into window coordinates so that it can be compared with
    // the midpoint.
    right_side << (now->mapTo(now->window(), QPoint(0, 0)).x() >= middle);
    QTest::keyClick(now, Qt::Key_Tab);
  }
  // More than four stops are required, so a walk that stops early cannot pass the column checks.
  ASSERT_GT(right_side.size(), 4);
  // One change of column, from left to right.
  int changes = 0;
  // Each switch between neighbours counts once: [left, left, right, right] gives 1, and [left,
  // right, left, right] gives 3.
  for (int i = 1; i < right_side.size(); ++i) changes += right_side[i] != right_side[i - 1];
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(right_side.first());
  EXPECT_TRUE(right_side.last());
}

}  // namespace
}  // namespace zv::testing
