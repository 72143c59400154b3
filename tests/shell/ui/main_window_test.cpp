// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/compression_levels.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "store/settings_table.h"
#include "sysinfo/drive_description.h"
#include "widgets/result_cell.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

// Returns the first action anywhere under the window whose text, with its mnemonic marker removed
// by ui::WithoutMnemonic, equals the given text, so callers can pass the plain menu wording; it
// returns nullptr when nothing matches.
QAction* MenuItem(QWidget* window, const QString& text) {
  for (QAction* action : window->findChildren<QAction*>())
    if (ui::WithoutMnemonic(action->text()) == text) return action;
  return nullptr;
}

// Counts only the tabs the bar shows; a page whose tab is hidden still counts in pages->count(),
// so a result of 0 means every page is reachable only through the menu.
int VisibleTabs(QTabWidget* pages) {
  int visible = 0;
  for (int i = 0; i < pages->count(); ++i) visible += pages->isTabVisible(i) ? 1 : 0;
  return visible;
}

TEST(MainWindow, WithoutArgumentsShowsOnlyTheBenchmarksPageAt580Pixels) {
  GuiFixture f;
  // Each test skips rather than fails when the fixture reports that it could not set up, and
  // skip_reason() gives the cause.
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(f.window->windowTitle(), "Vorsk's Devedod Idirudure 1.1.0 (2014-January-1)");
  // None of the tabs is visible, not even the current benchmarks page's own, so the tab bar shows
  // nothing at all.
  EXPECT_EQ(VisibleTabs(pages), 0);
  EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet_SSDBenchmark");
  // AdvSmoothLabel70 holds the title of the current page, and the Settings check below shows that
  // it follows a page switch.
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "SSD Benchmark");
  EXPECT_EQ(f.window->height(), 580);
  // These lines also need both items to exist, because MenuItem returns nullptr for an unknown
  // text.
  EXPECT_FALSE(MenuItem(f.window.get(), "Filesystem Info")->isVisible());
  EXPECT_FALSE(MenuItem(f.window.get(), "Create Testfile")->isVisible());

  // A page whose tab is hidden is still reached through the menu.
  MenuItem(f.window.get(), "Settings")->trigger();
  // Triggering the menu item switches to a page whose tab is hidden.
  EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet_Settings");
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Settings");
}

TEST(MainWindow, DeveloperModeShowsEveryTabInTabOrder) {
  // The fixture passes two start arguments; the MaxQD check below shows that the second one does
  // not set the queue depth.
  GuiFixture f({"A", "96"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  // In developer mode every page's tab is shown, so the visible count equals the page count.
  EXPECT_EQ(VisibleTabs(pages), pages->count());
  QStringList tabs;
  for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"File Distribution", "IOmeter import", "IOmeter results", "Benchmarks",
                               "Enterprise Benchmarks", "Filesystem", "WMI", "Endurance", "Settings",
                               "Enterprise Endurance"}));
  EXPECT_TRUE(MenuItem(f.window.get(), "Filesystem Info")->isEnabled());
  EXPECT_TRUE(MenuItem(f.window.get(), "File Distribution")->isEnabled());
  EXPECT_TRUE(MenuItem(f.window.get(), "Filesystem Info")->isVisible());
  EXPECT_TRUE(f.app.settings.DeveloperMode);
  EXPECT_EQ(f.app.settings.MaxQD, 64);  // only the first argument counts

  // indexOf returns a qsizetype, hence the cast. Choosing the page by index rather than through
  // the menu must still update the title label.
  pages->setCurrentIndex(int(tabs.indexOf("Filesystem")));
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel70")->text(), "Filesystem");
}

TEST(MainWindow, ChoosingATestSizeKeepsTheNamesAndMarksBothFilesStale) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  RunSettings& s = f.app.settings;
  const std::string read_name = s.ReadTestFileName;
  // Both flags are cleared first, so the true values expected after the size change can only come
  // from that change.
  s.ReadTestFileStale = s.WriteTestFileStale = false;
  // setCurrentText fires the combo box's change signal at once, so the settings are updated before
  // the next line without processing events.
  f.window->findChild<QComboBox*>("cxComboBox_TestSize")->setCurrentText("8GB");
  EXPECT_EQ(s.TestSizeGB, 8);
  // The file name stays the same: the new size only marks the existing files stale and never
  // renames them.
  EXPECT_EQ(s.ReadTestFileName, read_name);
  EXPECT_TRUE(s.ReadTestFileStale);
  EXPECT_TRUE(s.WriteTestFileStale);
  // AeroLabel3 combines the unchanged read file name with the newly chosen size.
  EXPECT_EQ(f.window->findChild<QLabel*>("AeroLabel3")->text(), QString::fromStdString("Testfilename " + read_name + " 8GB"));
}

// The contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) over their
// relative luminances, the lighter one on top.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel is linearised (divided by 12.92 up to 0.04045, otherwise raised to the power
  // 2.4), then weighted. White gives 1.0 and black gives 0.0.
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // max and min make the ratio independent of argument order. Black on white gives (1 + 0.05) / (0
  // + 0.05) = 21, and any colour against itself gives 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(MainWindow, EveryFixedTextColourReadsOnTheSystemPanel) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  QWidget* panel = f.window->benchmarks()->SystemPanel();
  // The panel must paint its own background; otherwise its Window palette colour would not be what
  // appears behind the labels, and the ratios measured against it would not hold.
  ASSERT_TRUE(panel->autoFillBackground());
  const QColor background = panel->palette().color(QPalette::Window);
  // Every label on the panel must reach a ratio of at least 3.0 against the panel's background
  // with its current text colour.
  for (const QLabel* label : panel->findChildren<QLabel*>())
    EXPECT_GE(Contrast(label->palette().color(QPalette::WindowText), background), 3.0)
        << label->objectName().toStdString();

  // The colours the drive description and the compression line are given.
  std::vector<std::pair<Cell, uint32_t>> fixed = {{Cell::Alignment, kColorSilver},
                                                  {Cell::Alignment, kColorOrange},
                                                  {Cell::Filesystem, kColorSilver},
                                                  {Cell::Filesystem, kColorOrange}};
  // One entry is added for each compression level, with the caption colour that
  // store::CompressionCaptionColor picks for it.
  for (int level = 0; level < kCompressionLevelCount; ++level)
    fixed.emplace_back(Cell::Compression, store::CompressionCaptionColor(level));
  // The colours are packed as BGR values. Each is set through the host, read back from the label's
  // palette, compared with its ui::FromBgr conversion, and checked for contrast.
  for (const auto& [cell, bgr] : fixed) {
    f.window->host().SetTextColor(cell, bgr);
    // ControlName maps the cell to the object name of the label that shows it on the panel.
    const std::string name(ControlName(cell));
    const QColor shown = panel->findChild<QLabel*>(QString::fromStdString(name))->palette().color(QPalette::WindowText);
    EXPECT_EQ(shown, ui::FromBgr(bgr));
    EXPECT_GE(Contrast(shown, background), 3.0) << name << " in " << shown.name().toStdString();
  }
}

TEST(MainWindow, ScreenshotIsPngDataWhateverTheExtension) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  // The .jpg extension is chosen on purpose; the check below requires PNG content anyway.
  const std::string path = f.data.File("shot.jpg");
  ASSERT_TRUE(f.window->SaveScreenShotTo(QString::fromStdString(path)));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The length is given explicitly so the literal is taken as exactly the eight bytes of the PNG
  // file signature.
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// The drive under test is the folder the window was started from: the
// selector, the space labels and the folders all name that drive, and nothing
// is written there before an action.
TEST(MainWindow, StartsOnTheDriveOfTheFolderItWasStartedFrom) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  const RunSettings& s = f.app.settings;
  // TestRoot is the scratch drive the fixture started the window from.
  EXPECT_EQ(s.TestRoot, f.drive.path());
  auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
  // The selector keeps the drive's path as item data, separate from the text it displays.
  EXPECT_EQ(drives->currentData().toString().toStdString(), f.drive.path());
  // Listed with its size and free space, as drives of one name tell apart so.
  EXPECT_EQ(drives->currentText().toStdString(), f.drive.path() + "  (3.0 GiB, 3.0 GiB free)");
  // The Endurance page is built on this first show, and its directory label names the TEST folder
  // on the drive.
  f.window->ShowPage("cxTabSheet_Endurance");
  EXPECT_EQ(f.window->findChild<QLabel*>("Label_TestDirectory")->text().toStdString(),
            "Test Directory " + f.drive.path() + "/TEST");
  // 3 GiB of tmpfs, not the root file system's space.
  EXPECT_EQ(f.window->findChild<ui::ResultCell*>("AdvSmoothLabel_Free")->caption(), "3.00");
  // Starting and building a page leave the drive with no file or folder on it.
  EXPECT_TRUE(fs::is_empty(f.drive.path()));
}

TEST(MainWindow, ChangingTheDriveDeletesTheOldTestFilesAndMarksThemStale) {
  // 16 << 20 is 16 MiB, the size of the second tmpfs mount that the selector must list.
  const ScratchMount other_volume = ScratchMount::Tmpfs(16 << 20);
  if (!other_volume.ok()) GTEST_SKIP() << other_volume.skip_reason();
  {
    GuiFixture f;
    if (!f.ok()) GTEST_SKIP() << f.skip_reason();
    f.window->show();
    RunSettings& s = f.app.settings;
    auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
    // findData returns -1 when the second mount is not in the list, and the next line then stops
    // the test.
    const int other = drives->findData(QString::fromStdString(other_volume.path()));
    ASSERT_GE(other, 0);

    // Both files as a run of this window leaves them.
    ASSERT_TRUE(UseBenchFolder(s)->ok());
    // CreateAlways creates both files on the current drive, the way a run leaves them, so the
    // drive change has something to delete.
    for (const std::string& path : {s.ReadTestFileName, s.WriteTestFileName})
      ASSERT_TRUE(OpenBenchFile(s, path, {Access::Write, Share::None, Disposition::CreateAlways, kAttributeNormal}).IsOpen());
    const std::string old_read = s.ReadTestFileName, old_write = s.WriteTestFileName;
    // The flags are cleared, so the stale marks checked below must come from the drive change.
    s.ReadTestFileStale = s.WriteTestFileStale = false;

    drives->setCurrentIndex(other);
    // setCurrentIndex alone does not emit activated, which QComboBox emits only for a user's
    // choice, so the signal is emitted by hand to reach the window's handler.
    emit drives->activated(other);

    EXPECT_FALSE(fs::exists(old_read));
    EXPECT_FALSE(fs::exists(old_write));
    // The benchmark folder that held both files is removed as well, not only the files.
    EXPECT_FALSE(fs::exists(fs::path(old_read).parent_path()));
    EXPECT_EQ(s.TestDrive, other_volume.path());
    // The new file names point into _KVT_BENCH on the new volume; the files themselves are not yet
    // created.
    EXPECT_EQ(fs::path(s.ReadTestFileName).parent_path(), fs::path(other_volume.path()) / "_KVT_BENCH");
    EXPECT_TRUE(s.ReadTestFileStale);
    EXPECT_TRUE(s.WriteTestFileStale);
    EXPECT_TRUE(f.window->findChild<QLabel*>("AeroLabel5")->text().startsWith(
        QString::fromStdString("Drive " + other_volume.path() + " ")));
  }
}

TEST(MainWindow, ARefusedDriveChangePutsTheSelectorBackOnTheDriveUnderTest) {
  const ScratchMount other_volume = ScratchMount::Tmpfs(16 << 20);
  if (!other_volume.ok()) GTEST_SKIP() << other_volume.skip_reason();
  {
    GuiFixture f;
    if (!f.ok()) GTEST_SKIP() << f.skip_reason();
    f.window->show();
    RunSettings& s = f.app.settings;
    auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
    const int before = drives->currentIndex();
    const int other = drives->findData(QString::fromStdString(other_volume.path()));
    ASSERT_GE(other, 0);
    // A file of the user's in the benchmark folder keeps the folder from being removed.
    ASSERT_TRUE(UseBenchFolder(s)->ok());
    // keep.me sits beside the read file inside the benchmark folder. It is a file the window did
    // not create, so the folder cannot be removed.
    const fs::path keep = fs::path(s.ReadTestFileName).parent_path() / "keep.me";
    fs::create_directories(keep.parent_path());
    // The temporary ofstream is destroyed at the end of this statement, so the file is written and
    // closed before the change is tried.
    std::ofstream(keep) << "mine";
    const std::string old_drive = s.TestDrive;

    drives->setCurrentIndex(other);
    emit drives->activated(other);

    // A refused change leaves TestDrive as it was and moves the selector back to its earlier
    // entry, instead of showing the drive the user picked.
    EXPECT_EQ(s.TestDrive, old_drive);
    EXPECT_EQ(drives->currentIndex(), before);
    EXPECT_TRUE(fs::exists(keep));
    // The folder is removed by hand so that nothing of the test stays on the fixture's drive.
    fs::remove_all(keep.parent_path());
  }
}

}  // namespace
}  // namespace zv::testing
