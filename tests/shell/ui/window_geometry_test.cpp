// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window opens and how big: within the screen at any scale, and
// where the user left it the time before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"

namespace zv::testing {
namespace {

// True only when part of the widget is painted and its whole rectangle, in global coordinates,
// lies inside the given screen area.
bool OnScreen(const QWidget& widget, const QRect& screen) {
  return !widget.visibleRegion().isEmpty() && screen.contains(QRect(widget.mapToGlobal(QPoint()), widget.size()));
}

// Also run at scale factor 2 on a 1,600 px screen, by the test below.
TEST(WindowGeometry, OpensWithinTheScreenWithRunAndTheScoresInView) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QApplication::processEvents();
  // availableGeometry leaves out the space the desktop reserves, such as panels, so the window has
  // to fit in what remains.
  const QRect available = f.window->screen()->availableGeometry();
  // frameGeometry includes the window frame, so the frame must also fit on the screen.
  EXPECT_TRUE(available.contains(f.window->frameGeometry()))
      << "window " << f.window->width() << "x" << f.window->height() << " on " << available.width() << "x"
      << available.height();
  ui::BenchmarksPage* page = f.window->benchmarks();
  // Both pointers are cast to const QWidget*, so the braced list has a single element type.
  for (const QWidget* control : {static_cast<const QWidget*>(page->run_all), static_cast<const QWidget*>(page->total_score)})
    EXPECT_TRUE(OnScreen(*control, available)) << control->objectName().toStdString() << " at "
                                               << control->mapToGlobal(QPoint()).x() << "," << control->mapToGlobal(QPoint()).y();
}

TEST(WindowGeometry, OpensWithinAScreenAtScaleFactorTwo) {
  // The child process below sets QT_SCALE_FACTOR, so this check keeps the child from starting yet
  // another child.
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) GTEST_SKIP() << "this is the run at scale 2 itself";
  TempDir folder("zv-scale2");
  const QString screens = QString::fromStdString(folder.File("screens.json"));
  QFile file(screens);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The offscreen platform reads this layout: a single 1600 x 1200 screen at 96 dpi. At scale 2
  // this leaves 800 x 600 logical pixels.
  file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1200,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
  environment.insert("QT_SCALE_FACTOR", "2");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The same test binary runs again with only the two tests named in the filter, under the
  // environment prepared above.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=WindowGeometry.OpensWithinTheScreenWithRunAndTheScoresInView:SettingsPage.SavingScrollsIntoViewAndSaysSo"});
  // The child gets up to 120000 ms, two minutes, to finish.
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A skipped test still exits with 0, so the output must also show that neither test was skipped.
  EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
}

TEST(WindowGeometry, SizeAndPlaceComeBackAtTheNextStartWithinTheScreen) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  const QRect available = f.window->screen()->availableGeometry();
  // The window is placed 20 px right and 30 px down from the corner of the available area, at 640
  // x 420.
  const QRect left_at(available.topLeft() + QPoint(20, 30), QSize(640, 420));
  f.window->setGeometry(left_at);
  QApplication::processEvents();
  f.window->close();

  StartupOptions options;
  options.data_dir = f.data.path();
  options.executable_path = f.data.File("bin/zavodaz");
  // Each call starts a new Application and window with the same data folder and options, shows it,
  // and returns its frame and client geometry. Closing it stores the geometry for the next start.
  const auto start_again = [&] {
    auto app = std::make_unique<Application>();
    auto window = StartWindowIn(f.drive.path(), *app, options);
    window->show();
    QApplication::processEvents();
    const std::pair<QRect, QRect> geometry{window->frameGeometry(), window->geometry()};
    window->close();
    return geometry;
  };
  // The client geometry, without the frame, must come back exactly as it was left.
  EXPECT_EQ(start_again().second, left_at);

  // Left on a bigger screen, or past its edge: back within this one.
  QSettings saved(QString::fromStdString(f.app.DataFolder()) + "/window.ini", QSettings::IniFormat);
  // The stored rectangle starts 100 px left of the right edge and 50 px above the bottom, and it
  // is 4000 x 3000, both larger than the screen and past its edge.
  saved.setValue("MainWindow/geometry", QRect(available.right() - 100, available.bottom() - 50, 4000, 3000));
  saved.sync();
  // The frame geometry is checked here, so the decorations must also fit inside the available
  // area.
  const QRect restored = start_again().first;
  EXPECT_TRUE(available.contains(restored)) << restored.x() << "," << restored.y() << " " << restored.width() << "x"
                                             << restored.height();
}

TEST(SettingsPage, SavingScrollsIntoViewAndSaysSo) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->ShowPage("cxTabSheet_Settings");
  auto* sheet = f.window->findChild<QScrollArea*>("cxTabSheet_Settings");
  auto* save = f.window->findChild<QPushButton*>("cxButton14");
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(save, nullptr);
  // A page built at its first show is laid out by the events that follow.
  QApplication::processEvents();
  // The settings page is a scroll area, and the save button may lie below its visible part until
  // scrolled to.
  sheet->ensureWidgetVisible(save);
  QApplication::processEvents();
  EXPECT_FALSE(save->visibleRegion().isEmpty());
  // A screenshot is saved only when ZV_SCREENSHOT_DIR is set. Its name includes the scale factor,
  // which is empty when QT_SCALE_FACTOR is not set.
  if (const QByteArray folder = qgetenv("ZV_SCREENSHOT_DIR"); !folder.isEmpty())
    f.window->grab().save(QString::fromLocal8Bit(folder) + "/settings-scale" + qgetenv("QT_SCALE_FACTOR") + ".png");
  save->click();
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel78")->text(), "Settings saved");
}

}  // namespace
}  // namespace zv::testing
