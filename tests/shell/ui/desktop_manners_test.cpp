// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects of the windows beyond their own controls: the
// wheel scrolls a page past its settings without changing them, Esc closes
// a secondary window, Ctrl+Q leaves the program also during a run and with
// other windows open, and a second start brings the first window forward.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "shell/ui/single_window.h"
#include "support/temp_dir.h"

namespace zv::testing {
namespace {

void TurnWheelOver(QWidget* control, int notches) {
  const QPointF at = QPointF(control->rect().center());
  QWheelEvent turn(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(control, &turn);
}

QScrollArea* PageScroller(QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return nullptr;
}

TEST(DesktopManners, TheWheelScrollsPastASettingAndChangesOnlyTheChosenOne) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  // Small enough that the Settings page scrolls.
  f.window->resize(700, 400);
  f.window->show();
  f.window->ShowPage("cxTabSheet_Settings");
  auto* mixed = f.window->findChild<QAbstractSpinBox*>("AdvSpinEdit_MixedIO_runtime_ms");
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->focusPolicy(), Qt::StrongFocus);
  const QString before = mixed->text();
  const int64_t stored = f.app.settings.def_bench_MixedIO_ms;
  QScrollArea* page = PageScroller(mixed);
  ASSERT_NE(page, nullptr);
  const int scrolled_from = page->verticalScrollBar()->value();

  TurnWheelOver(mixed, -3);
  EXPECT_EQ(mixed->text(), before);
  EXPECT_EQ(f.app.settings.def_bench_MixedIO_ms, stored);
  EXPECT_FALSE(mixed->hasFocus()) << "a wheel turn gave the field the focus";
  if (page->verticalScrollBar()->maximum() > 0) {
    EXPECT_GT(page->verticalScrollBar()->value(), scrolled_from);
  }

  // Chosen by the user, the field takes the wheel as a spin field does.
  f.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  mixed->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(mixed->hasFocus());
  TurnWheelOver(mixed, 1);
  EXPECT_NE(mixed->text(), before);
}

TEST(DesktopManners, EscClosesASecondaryWindowAndLeavesTheMainWindowOpen) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QWidget secondary(f.window.get(), Qt::Window);
  secondary.setWindowTitle("Imported result");
  secondary.show();
  secondary.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&secondary));
  QTest::keyClick(&secondary, Qt::Key_Escape);
  EXPECT_FALSE(secondary.isVisible());
  EXPECT_TRUE(f.window->isVisible());
}

// A window sized for a bigger screen (the Imported result window at scale
// 2) opens within this one's free area.
TEST(DesktopManners, AWindowBiggerThanTheScreenOpensWithinIt) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QWidget big(f.window.get(), Qt::Window);
  big.resize(4000, 3000);
  big.move(-500, -200);
  big.show();
  QTest::qWait(300);
  const QRect available = big.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(big.frameGeometry()))
      << big.frameGeometry().width() << "x" << big.frameGeometry().height() << " at " << big.frameGeometry().x() << ","
      << big.frameGeometry().y() << " on " << available.width() << "x" << available.height();
}

TEST(DesktopManners, QuittingTheMainWindowClosesTheOthers) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QWidget secondary(nullptr, Qt::Window);
  secondary.show();
  f.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(f.window->isVisible());
  EXPECT_FALSE(secondary.isVisible()) << "a window left open keeps the program running";
  QTest::keyRelease(&secondary, Qt::Key_Control);
}

// During a run the menus are locked; Ctrl+Q still stops the run, cleans up
// and closes the window, as closing it does.
TEST(DesktopManners, CtrlQDuringARunStopsItAndQuits) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  f.app.settings.def_bench_RR_ms = 500;
  f.app.settings.def_bench_RW_ms = 500;
  f.app.settings.RandomReadRunMs = 500;
  ui::BenchmarksPage* page = f.window->benchmarks();
  QTimer quit;
  QObject::connect(&quit, &QTimer::timeout, [&] {
    if (page->read_rows.first().mbs->caption() == "--") return;
    quit.stop();
    QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
  });
  quit.start(10);
  page->run_all->click();
  QTest::qWait(50);
  EXPECT_FALSE(f.window->Busy());
  EXPECT_EQ(page->write_rows.last().mbs->caption(), "--") << "the run went on after Ctrl+Q";
  EXPECT_FALSE(f.window->isVisible());
  QWidget probe;
  probe.show();
  QTest::keyRelease(&probe, Qt::Key_Control);
}

TEST(SingleWindow, ALaterStartBringsTheFirstWindowForward) {
  TempDir data;
  QWidget first;
  const QString socket = ui::WindowSocketPath(data.path());
  ASSERT_FALSE(socket.isEmpty());
  EXPECT_FALSE(ui::BringRunningWindowForward(socket)) << "nothing listens yet";
  auto* single = new ui::SingleWindow(first, socket);
  ASSERT_TRUE(single->listening());
  int brought = 0;
  QObject::connect(single, &ui::SingleWindow::broughtForward, [&] { ++brought; });
  EXPECT_TRUE(ui::BringRunningWindowForward(socket));
  QTRY_COMPARE(brought, 1);
  EXPECT_TRUE(first.isVisible());
}

TEST(SingleWindow, ASocketLeftByAWindowThatDiedIsTakenOver) {
  TempDir data;
  const QString socket = ui::WindowSocketPath(data.path());
  {
    // A socket bound and left, as by a window that was killed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  ASSERT_TRUE(QFileInfo::exists(socket));
  EXPECT_FALSE(ui::BringRunningWindowForward(socket));
  QWidget window;
  ui::SingleWindow single(window, socket);
  EXPECT_TRUE(single.listening());
}

TEST(SingleWindow, AVeryLongDataFolderRunsWithoutTheRule) {
  EXPECT_TRUE(ui::WindowSocketPath("/" + std::string(200, 'x')).isEmpty());
  EXPECT_FALSE(ui::BringRunningWindowForward(QString()));
}

// The program itself, started twice on one data home: the second start
// hands over and ends at once.
TEST(SingleWindow, TheSecondProgramStartEndsAndTheFirstRunsOn) {
  TempDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZAVODAZ_HOME", QString::fromStdString(home.path()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(ZV_GUI_PATH, {});
  ASSERT_TRUE(first.waitForStarted());
  const QString socket = ui::WindowSocketPath(home.path() + "/DATA");
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(ZV_GUI_PATH, {});
  ASSERT_TRUE(second.waitForFinished(20000)) << "the second start ran a window of its own";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  if (!first.waitForFinished(10000)) first.kill();
}

}  // namespace
}  // namespace zv::testing
