// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven from the keyboard alone, with real key events.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "shell/ui/qt_host.h"
#include "version.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

QChar Mnemonic(const QString& caption) {
  const qsizetype at = caption.indexOf('&');
  return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toLower() : QChar();
}

// The window shown, active and with the Benchmarks page current, so that
// its shortcuts answer as they do for a user.
bool ShowActive(ui::TMainForm& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// After a Ctrl shortcut that runs a whole action or closes its window inside
// the key press, Qt's modifier state still says Ctrl, and the next test's
// clicks would be Ctrl+clicks: a release on a window of its own ends it.
struct ReleasesModifiers {
  ~ReleasesModifiers() {
    QWidget probe;
    probe.show();
    QTest::keyRelease(&probe, Qt::Key_Control);
  }
};

QMenu* TopMenu(ui::TMainForm& window, const QString& title) {
  for (QAction* action : window.menuBar()->actions())
    if (ui::WithoutMnemonic(action->text()) == title) return action->menu();
  return nullptr;
}

// A letter that two controls share opens neither at once: each menu's
// items, the menu bar, and each page's buttons beside the menu bar have
// letters of their own, as far as their captions allow, and none is shared.
TEST(Keyboard, EveryMenuAndButtonHasALetterOfItsOwn) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QList<QList<QAction*>> menus{f.window->menuBar()->actions()};
  for (QMenu* menu : f.window->menuBar()->findChildren<QMenu*>()) menus.append(menu->actions());
  QSet<QChar> bar_letters;
  for (const QList<QAction*>& items : menus) {
    QSet<QChar> letters;
    for (QAction* item : items) {
      if (item->isSeparator() || item->text().isEmpty()) continue;
      const QChar letter = Mnemonic(item->text());
      EXPECT_FALSE(letter.isNull()) << item->text().toStdString();
      EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
      letters.insert(letter);
    }
    if (items == menus.first()) bar_letters = letters;
  }
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);  // builds the page
    QSet<QChar> letters = bar_letters;
    for (QAbstractButton* button : pages->widget(i)->findChildren<QAbstractButton*>()) {
      // Arrows ("<", ">|") have no letter to give.
      const QString caption = ui::WithoutMnemonic(button->text());
      if (std::none_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
      const QChar letter = Mnemonic(button->text());
      const std::string where = pages->widget(i)->objectName().toStdString() + ": " + button->text().toStdString();
      // A button goes without a letter only when its caption has none left.
      const bool all_taken = std::all_of(caption.begin(), caption.end(), [&](QChar c) {
        return !c.isLetterOrNumber() || letters.contains(c.toLower());
      });
      if (letter.isNull()) {
        EXPECT_TRUE(all_taken) << where;
        continue;
      }
      EXPECT_FALSE(letters.contains(letter)) << where << " shares its letter";
      letters.insert(letter);
    }
  }
}

// The notes are stored with the run: a menu key or Tab must not end up in them.
TEST(Keyboard, AltFOpensTheFileMenuAndTabLeavesTheNotes) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  ASSERT_TRUE(ShowActive(*f.window));
  QPlainTextEdit* notes = f.window->benchmarks()->notes;
  notes->setFocus();
  const QString before = notes->toPlainText();

  QTest::keyClick(notes, Qt::Key_F, Qt::AltModifier);
  QMenu* file = TopMenu(*f.window, "File");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return file->isVisible(); }, 5));
  file->close();
  EXPECT_EQ(notes->toPlainText(), before);

  notes->setFocus();
  QTest::keyClick(notes, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), notes);
  EXPECT_EQ(notes->toPlainText(), before);
}

// Tab goes round the whole window and comes back to the selectors, with
// no stop that shows nothing (a tab bar whose tabs are hidden).
TEST(Keyboard, TabGoesRoundTheWindowBackToTheSelectors) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  ASSERT_TRUE(ShowActive(*f.window));
  auto* size = f.window->findChild<QWidget*>("cxComboBox_TestSize");
  auto* drive = f.window->findChild<QWidget*>("DriveComboBox1");
  ASSERT_TRUE(size && drive);
  size->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), size);
  QStringList visited;
  bool back = false;
  for (int i = 0; i < 200 && !back; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString() << " is an invisible stop";
    EXPECT_EQ(qobject_cast<QTabBar*>(now), nullptr) << "the tab bar of hidden tabs took the focus";
    visited << now->objectName();
    back = now == size;
  }
  EXPECT_TRUE(back) << "Tab never came back; it went through " << visited.join(", ").toStdString();
  EXPECT_EQ(visited.value(0), "DriveComboBox1");
}

// Ctrl+R runs the benchmark, Esc stops it as closing the window would, and
// the window stays.
TEST(Keyboard, CtrlRRunsAndEscStops) {
  const ReleasesModifiers release;
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  ASSERT_TRUE(ShowActive(*f.window));
  f.app.settings.def_bench_RR_ms = 500;
  f.app.settings.def_bench_RW_ms = 500;
  f.app.settings.RandomReadRunMs = 500;
  ui::BenchmarksPage* page = f.window->benchmarks();
  int runs = 0;
  QObject::connect(f.window.get(), &ui::TMainForm::busyChanged, [&](bool busy) { runs += busy; });
  // Esc once the first row has its figures: the run is under way then.
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (page->read_rows.first().mbs->caption() == "--") return;
    escape.stop();
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
  });
  escape.start(10);

  QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(f.window->Busy());
  EXPECT_NE(page->read_rows.first().mbs->caption(), "--");
  EXPECT_EQ(page->write_rows.last().mbs->caption(), "--") << "the run went on after Esc";
  EXPECT_TRUE(f.window->isVisible());
}

TEST(Keyboard, F1ShowsTheAboutBoxAndCtrlQQuits) {
  const ReleasesModifiers release;
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  ASSERT_TRUE(ShowActive(*f.window));
  QTest::keyClick(f.window.get(), Qt::Key_F1);
  ASSERT_EQ(f.boxes.texts.size(), 1);
  for (const char* part : {kProgramVersion, qVersion(), kBuildDate})
    EXPECT_TRUE(f.boxes.texts[0].contains(part)) << f.boxes.texts[0].toStdString() << " lacks " << part;

  // Offscreen, nothing gives the activation back when the box goes.
  ASSERT_TRUE(ShowActive(*f.window));
  QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(f.window->isVisible());
}

// What a box looks like and what Enter answers, seen as it opens.
struct BoxSeen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton enter = QMessageBox::NoButton;
};

BoxSeen OpenAndLook(const std::function<void()>& open) {
  BoxSeen seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.icon = box->icon();
    if (QPushButton* button = box->defaultButton()) seen.enter = box->standardButton(button);
    box->reject();
  });
  look.start(10);
  open();
  return seen;
}

// A box's icon says what went wrong, and a question before something
// destructive or long answers No to a hasty Enter.
TEST(Keyboard, ErrorsWarnAndQuestionsDefaultToNo) {
  QWidget window;
  window.show();
  ui::QtHost host(&window);
  const struct {
    const char* what;
    std::function<void()> open;
    QMessageBox::Icon icon;
  } cases[] = {
      {"error", [&] { host.ShowError("The database is not usable"); }, QMessageBox::Critical},
      {"failure message", [&] { host.ShowMessage("Error!"); }, QMessageBox::Warning},
      {"plain message", [&] { host.ShowMessage("Testfile created"); }, QMessageBox::Information},
      {"question", [&] { host.AskYesNo("Confirm", "Do you want to trigger TRIM on drive /?"); }, QMessageBox::Question},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenAndLook(c.open).icon, c.icon) << c.what;
  bool answer = true;
  EXPECT_EQ(OpenAndLook([&] { answer = host.AskYesNo("Confirm", "Trigger TRIM?"); }).enter, QMessageBox::No);
  EXPECT_FALSE(answer);
}

}  // namespace
}  // namespace zv::testing
