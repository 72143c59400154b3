#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

QAction* MenuItem(QWidget* window, const QString& text) {
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == text) return action;
  return nullptr;
}

int VisibleTabs(QTabWidget* pages) {
  int visible = 0;
  for (int i = 0; i < pages->count(); ++i) visible += pages->isTabVisible(i) ? 1 : 0;
  return visible;
}

// Detaches a mount made by a test however the test ends, so a failed
// assertion leaves no volume behind for the next drive list.
struct DetachOnExit {
  std::string mount_point;
  ~DetachOnExit() { umount2(mount_point.c_str(), MNT_DETACH); }
};

TEST(MainWindow, WithoutArgumentsShowsOnlyTheBenchmarksPageAt580Pixels) {
  GuiFixture f;
  f.window->show();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(f.window->windowTitle(), "Vorsk's Devedod Idirudure 1.1.0 (2014-January-1)");
  EXPECT_EQ(VisibleTabs(pages), 0);
  EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet_SSDBenchmark");
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "SSD Benchmark");
  EXPECT_EQ(f.window->height(), 580);
  EXPECT_FALSE(MenuItem(f.window.get(), "Filesystem Info")->isVisible());
  EXPECT_FALSE(MenuItem(f.window.get(), "Create Testfile")->isVisible());

  // A page whose tab is hidden is still reached through the menu.
  MenuItem(f.window.get(), "Settings")->trigger();
  EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet_Settings");
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Settings");
}

TEST(MainWindow, DeveloperModeShowsEveryTabInTabOrder) {
  GuiFixture f({"A", "96"});
  f.window->show();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  EXPECT_EQ(VisibleTabs(pages), pages->count());
  QStringList tabs;
  for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Benchmarks", "Enterprise Benchmarks", "Filesystem", "WMI", "Settings"}));
  EXPECT_TRUE(MenuItem(f.window.get(), "Filesystem Info")->isEnabled());
  EXPECT_TRUE(MenuItem(f.window.get(), "Filesystem Info")->isVisible());
  EXPECT_TRUE(f.app.settings.DeveloperMode);
  EXPECT_EQ(f.app.settings.MaxQD, 64);  // only the first argument counts

  pages->setCurrentIndex(2);
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Filesystem");
}

TEST(MainWindow, ChoosingATestSizeKeepsTheNamesAndMarksBothFilesStale) {
  GuiFixture f;
  f.window->show();
  RunSettings& s = f.app.settings;
  const std::string read_name = s.ReadTestFileName;
  s.ReadTestFileStale = s.WriteTestFileStale = false;
  f.window->findChild<QComboBox*>("cxComboBox_TestSize")->setCurrentText("8GB");
  EXPECT_EQ(s.TestSizeGB, 8);
  EXPECT_EQ(s.ReadTestFileName, read_name);
  EXPECT_TRUE(s.ReadTestFileStale);
  EXPECT_TRUE(s.WriteTestFileStale);
  EXPECT_EQ(f.window->findChild<QLabel*>("AeroLabel3")->text(), QString::fromStdString("Testfilename " + read_name + " 8GB"));
}

TEST(MainWindow, ScreenshotIsPngDataWhateverTheExtension) {
  GuiFixture f;
  f.window->show();
  const std::string path = f.data.File("shot.jpg");
  ASSERT_TRUE(f.window->SaveScreenShotTo(QString::fromStdString(path)));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

TEST(MainWindow, ChangingTheDriveDeletesTheOldTestFilesAndMarksThemStale) {
  TempDir other_volume("zv-gui-volume");
  if (mount("tmpfs", other_volume.path().c_str(), "tmpfs", 0, "size=16m") != 0)
    GTEST_SKIP() << "needs a tmpfs mount (root): " << std::strerror(errno);
  const DetachOnExit unmount{other_volume.path()};
  {
    GuiFixture f;
    f.window->show();
    RunSettings& s = f.app.settings;
    auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
    const int other = drives->findData(QString::fromStdString(other_volume.path()));
    ASSERT_GE(other, 0);

    fs::create_directories(fs::path(s.ReadTestFileName).parent_path());
    std::ofstream(s.ReadTestFileName) << "old";
    std::ofstream(s.WriteTestFileName) << "old";
    const std::string old_read = s.ReadTestFileName, old_write = s.WriteTestFileName;
    s.ReadTestFileStale = s.WriteTestFileStale = false;

    drives->setCurrentIndex(other);
    emit drives->activated(other);

    EXPECT_FALSE(fs::exists(old_read));
    EXPECT_FALSE(fs::exists(old_write));
    EXPECT_FALSE(fs::exists(fs::path(old_read).parent_path()));
    EXPECT_EQ(s.TestDrive, other_volume.path());
    EXPECT_EQ(fs::path(s.ReadTestFileName).parent_path(), fs::path(other_volume.path()) / "_KVT_BENCH");
    EXPECT_TRUE(s.ReadTestFileStale);
    EXPECT_TRUE(s.WriteTestFileStale);
    EXPECT_TRUE(f.window->findChild<QLabel*>("AeroLabel5")->text().startsWith(
        QString::fromStdString("Drive " + other_volume.path() + " ")));
  }
}

TEST(MainWindow, ARefusedDriveChangePutsTheSelectorBackOnTheDriveUnderTest) {
  TempDir other_volume("zv-gui-volume");
  if (mount("tmpfs", other_volume.path().c_str(), "tmpfs", 0, "size=16m") != 0)
    GTEST_SKIP() << "needs a tmpfs mount (root): " << std::strerror(errno);
  const DetachOnExit unmount{other_volume.path()};
  {
    GuiFixture f;
    f.window->show();
    RunSettings& s = f.app.settings;
    auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
    const int before = drives->currentIndex();
    const int other = drives->findData(QString::fromStdString(other_volume.path()));
    ASSERT_GE(other, 0);
    // A file of the user's in the benchmark folder keeps the folder from being removed.
    const fs::path keep = fs::path(s.ReadTestFileName).parent_path() / "keep.me";
    fs::create_directories(keep.parent_path());
    std::ofstream(keep) << "mine";
    const std::string old_drive = s.TestDrive;

    drives->setCurrentIndex(other);
    emit drives->activated(other);

    EXPECT_EQ(s.TestDrive, old_drive);
    EXPECT_EQ(drives->currentIndex(), before);
    EXPECT_TRUE(fs::exists(keep));
    fs::remove_all(keep.parent_path());
  }
}

}  // namespace
}  // namespace zv::testing
