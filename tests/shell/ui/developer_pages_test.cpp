// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

// Compares captions with the mnemonic marker taken out, so a button captioned "&OS" is found by
// "OS"; returns the first match among all descendant buttons, or null when none matches.
QPushButton* ButtonNamed(QWidget* window, const QString& caption) {
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (ui::WithoutMnemonic(button->text()) == caption) return button;
  return nullptr;
}

// The answer lies transposed: column 0 holds row numbers, row 0 holds the "Instance" header and
// the instance numbers, and each later row names one property in column 1.
TEST(DeveloperPages, WmiAnswerIsLaidIntoTheGridOnItsSide) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_WMI");
  ButtonNamed(f.window.get(), "OS")->click();
  auto* grid = f.window->findChild<QTableWidget*>("StringGrid1");
  ASSERT_GE(grid->columnCount(), 3);  // row numbers, header, one instance
  ASSERT_GE(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "0");
  EXPECT_EQ(grid->item(1, 0)->text(), "1");
  EXPECT_EQ(grid->item(0, 1)->text(), "Instance");
  EXPECT_EQ(grid->item(0, 2)->text(), "1");
  QStringList properties;
  // Row 0 is the header row, so property names are gathered from row 1 down.
  for (int row = 1; row < grid->rowCount(); ++row) properties << grid->item(row, 1)->text();
  EXPECT_TRUE(properties.contains("Caption"));
  // Any message box would have been recorded by the fixture's answerer, so an empty list means the
  // query raised no error.
  EXPECT_TRUE(f.boxes.texts.isEmpty()) << f.boxes.texts.join("; ").toStdString();
}

TEST(DeveloperPages, TimerCheckAndSystemInfoReport) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_FileSystem");
  // The timer check reports through three message boxes in turn; the answerer closes each and
  // keeps its text in order.
  f.window->findChild<QPushButton*>("cxButton9")->click();
  ASSERT_EQ(f.boxes.texts.size(), 3);
  EXPECT_TRUE(f.boxes.texts[0].startsWith("stop - current 0.")) << f.boxes.texts[0].toStdString();
  EXPECT_TRUE(f.boxes.texts[1].startsWith("TickCount "));
  EXPECT_EQ(f.boxes.texts[2], "PerfCountsPerSec 1000000000");

  // System Info fills Memo3 with the report and Label10 with the memory figure.
  ButtonNamed(f.window.get(), "System Info")->click();
  EXPECT_TRUE(f.window->findChild<QPlainTextEdit*>("Memo3")->toPlainText().startsWith("OS type:"));
  EXPECT_TRUE(f.window->findChild<QLabel*>("Label10")->text().endsWith(" KB RAM"));
}

}  // namespace
}  // namespace zv::testing
