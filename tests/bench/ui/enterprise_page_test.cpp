// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "bench/catalog.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/note_mark.h"
#include "widgets/result_cell.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

// Returns the first QAction among all of the window's children whose text matches once its
// mnemonic is stripped, or nullptr, so the tests can name menu items as they are shown.
QAction* MenuAction(QWidget* window, const QString& text) {
  for (QAction* action : window->findChildren<QAction*>())
    if (ui::WithoutMnemonic(action->text()) == text) return action;
  return nullptr;
}

TEST(EnterprisePage, DeveloperModeOffersThePageAndTheTrimFileItem) {
  const struct {
    std::vector<std::string> arguments;
    // Expected visibility of the developer-only items: true only for the case started with the one
    // argument "A".
    bool developer;
  } cases[] = {{{}, false}, {{"A"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.developer ? "developer mode" : "plain");
    GuiFixture f(c.arguments);
    f.window->show();
    QAction* page_item = MenuAction(f.window.get(), "SSD Enterprise Benchmark");
    QAction* files_item = MenuAction(f.window.get(), "Create \"TRIM\" file 32GB");
    QAction* trigger_item = MenuAction(f.window.get(), "Trigger \"TRIM\" (on free space)");
    // Asserted so that a missing item stops the case before it is dereferenced.
    ASSERT_TRUE(page_item && files_item && trigger_item);
    EXPECT_EQ(page_item->isVisible(), c.developer);
    EXPECT_EQ(files_item->isVisible(), c.developer);
    EXPECT_TRUE(trigger_item->isVisible());
    // Triggered in both cases, so the Enterprise tab is expected to open even when its menu item
    // is hidden.
    page_item->trigger();
    EXPECT_EQ(f.window->findChild<QTabWidget*>("cxPageControl1")->currentWidget()->objectName(), "cxTabSheet_Enterprise");
    EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Enterprise SSD Benchmark");
  }
}

// On a fresh drive the test makes the read test file it needs first, as
// the 32K test does, then measures.
TEST(EnterprisePage, StartEightKOnAFreshDriveMakesItsFileAndFillsTheRow) {
  GuiFixture f({"A"});
  // Skips rather than fails when the fixture could not be set up.
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Enterprise");
  // The test under way shows itself as on the Benchmarks page.
  QString progress_seen;
  QTimer probe;
  // A zero-interval timer fires on each pass of the event loop, so it samples the progress label
  // while the click's run processes events; `progress_seen` keeps the last text seen while the
  // label was visible.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (auto* text = f.window->findChild<QLabel*>("EnterpriseProgressText"); text && text->isVisible())
      progress_seen = text->text();
  });
  probe.start(0);
  f.window->findChild<QPushButton*>("cxButton_8K")->click();
  // An empty list means no message box came up during the run.
  EXPECT_TRUE(f.boxes.texts.isEmpty()) << f.boxes.texts.join(", ").toStdString();
  // The row must have replaced its placeholder captions, "--" and "-.-- ms", with measured
  // figures.
  EXPECT_NE(f.window->findChild<ui::ResultCell*>("AdvSmoothLabel28")->caption(), "--");
  EXPECT_NE(f.window->findChild<ui::ResultCell*>("AdvSmoothLabel7")->caption(), "-.-- ms");
  EXPECT_TRUE(progress_seen.startsWith("8K")) << progress_seen.toStdString();
  EXPECT_FALSE(f.window->findChild<QLabel*>("EnterpriseProgressText")->isVisible()) << "progress left after the run";
  // A tmpfs reads at memory speed: the row is marked with its notes.
  auto* mark = f.window->findChild<ui::NoteMark*>(ui::NoteMark::NameFor(bench::TestById("8k").cells.mbs));
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->toolTip().isEmpty());
}

TEST(EnterprisePage, The320TestButtonPressesTestSmart) {
  GuiFixture f({"A"});
  f.window->show();
  f.window->ShowPage("cxTabSheet_FileSystem");
  f.window->findChild<QPushButton*>("cxButton_TestSmart")->click();
  // Saved and then cleared, so the second click's boxes are compared alone against those of the
  // direct button.
  const QStringList direct = f.boxes.texts;
  ASSERT_FALSE(direct.isEmpty());
  f.boxes.texts.clear();
  f.window->ShowPage("cxTabSheet_WMI");
  f.window->findChild<QPushButton*>("WmiButton_320Test")->click();
  EXPECT_EQ(f.boxes.texts, direct);
}

}  // namespace
}  // namespace zv::testing
