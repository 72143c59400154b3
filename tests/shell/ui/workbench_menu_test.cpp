// SPDX-License-Identifier: GPL-3.0-or-later
// The workbench windows as the main window opens and drives them, on test
// files in scratch tmpfs mounts.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "workbench/ui/workbench_window.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;
using ui::WorkbenchWindow;

// Triggers the first action whose text, without its mnemonic, matches the given text. If none
// does, it records a failure and lets the test go on.
void Trigger(ui::TMainForm& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>())
    if (ui::WithoutMnemonic(action->text()) == text) return action->trigger();
  ADD_FAILURE() << "no menu item " << text.toStdString();
}

// Cuts the read, write and mixed durations to 400 ms, so the runs in these tests end quickly.
void ShortenRuns(RunSettings& s) {
  s.def_bench_RR_ms = 400;
  s.def_bench_RW_ms = 400;
  s.def_bench_MixedIO_ms = 400;
}

TEST(WorkbenchMenu, AHandStartedRunHoldsTheSlotAndLocksTheMainWindowUntilItEnds) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  Trigger(*f.window, "Threaded IO / read");
  WorkbenchWindow* read = f.window->readWorkbench();
  ASSERT_TRUE(read->isVisible());
  auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
  auto* sizes = f.window->findChild<QComboBox*>("cxComboBox_TestSize");
  auto* run_all = f.window->findChild<QPushButton*>("cxButton_RunAll");
  // The write workbench window's Start button is one of the controls expected to be locked while
  // the read run holds the window.
  auto* other_start = f.window->writeWorkbench()->findChild<QPushButton*>("cxButton_Start");

  // The click starts a run at once, and the main window reports itself busy.
  read->findChild<QPushButton*>("cxButton_Start")->click();
  EXPECT_TRUE(f.window->Busy());
  for (QWidget* locked : {static_cast<QWidget*>(drives), static_cast<QWidget*>(sizes),
                          static_cast<QWidget*>(run_all), static_cast<QWidget*>(other_start)})
    EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
  // With the workbench window closed, the status line still says what holds the window.
  read->hide();
  EXPECT_TRUE(f.window->findChild<QLabel*>("AdvSmoothLabel78")->text().contains(read->windowTitle()))
      << f.window->findChild<QLabel*>("AdvSmoothLabel78")->text().toStdString();
  // Reached from code all the same, a second action is refused and says why.
  EXPECT_FALSE(f.window->RunLocked([] {}));
  // The refusal is shown as a message box, and its text is recorded in f.boxes.
  EXPECT_TRUE(f.boxes.texts.contains("A test is running"));

  // This waits until the read run has stopped; only then must every locked control come back.
  ASSERT_TRUE(WaitUntil([&] { return !read->bench().Running(); }, 60));
  EXPECT_FALSE(f.window->Busy());
  for (QWidget* released : {static_cast<QWidget*>(drives), static_cast<QWidget*>(sizes),
                            static_cast<QWidget*>(run_all), static_cast<QWidget*>(other_start)})
    EXPECT_TRUE(released->isEnabled()) << released->objectName().toStdString();
  // A byte total above zero shows that the run actually read.
  EXPECT_GT(read->bench().Totals().t_Bytes, 0);
  read->hide();
}

TEST(WorkbenchMenu, ClosingDuringAHandStartedRunStopsItAndClosesWhenItEnds) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.app.settings.def_bench_RR_ms = 3'600'000;  // without the stop the test would wait an hour
  Trigger(*f.window, "Threaded IO / read");
  // The file name is saved before closing, because the window and its settings go away afterwards.
  const std::string read_file = f.app.settings.ReadTestFileName;
  WorkbenchWindow* read = f.window->readWorkbench();
  read->findChild<QPushButton*>("cxButton_Start")->click();
  ASSERT_TRUE(read->bench().Running());

  f.window->close();
  // Closing asks the workers to stop; the window stays open until they have ended.
  EXPECT_TRUE(f.window->isVisible()) << "the window waits for the workers it stopped";
  ASSERT_TRUE(WaitUntil([&] { return !f.window->isVisible(); }, 60));
  EXPECT_FALSE(read->bench().Running());
  // Once the run has been stopped, its read test file has been deleted as well.
  EXPECT_FALSE(fs::exists(read_file));
}

TEST(WorkbenchMenu, DrivenRunsLeaveEveryWorkbenchWindowAsTheUserLeftIt) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  Trigger(*f.window, "Threaded IO / write");
  WorkbenchWindow* write = f.window->writeWorkbench();
  WorkbenchWindow* read = f.window->readWorkbench();
  // The window is moved by (-40, 25) so that its position is one the user chose, and the driven
  // runs must keep it.
  write->move(write->pos() + QPoint(-40, 25));
  // The move is processed before the position is recorded.
  QCoreApplication::processEvents();
  const QPoint position = write->pos();
  // The counters record show, hide and move events from here on, so any such event during the
  // driven runs is caught.
  WindowEvents write_events(*write), read_events(*read);
  // While a driven run goes, nobody can switch the drive or the size under it.
  int unlocked_selectors = 0;
  QTimer probe;
  // A 0 ms timer fires on each pass of the event loop. While either bench is running, it counts
  // every selector it finds enabled.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (write->bench().Running() || read->bench().Running())
      for (const char* name : {"DriveComboBox1", "cxComboBox_TestSize"})
        unlocked_selectors += f.window->findChild<QComboBox*>(name)->isEnabled();
  });
  probe.start(0);

  // No wait follows these clicks, so the byte totals checked below must already be filled when the
  // clicks return.
  f.window->findChild<QPushButton*>("cxButton12")->click();          // write 4K QD4
  f.window->findChild<QPushButton*>("cxButton_4KQD4Read")->click();  // read 4K QD4

  EXPECT_TRUE(write->isVisible());
  EXPECT_EQ(write->pos(), position);
  // The driven write run used the visible window without showing, hiding or moving it.
  EXPECT_EQ(write_events.shows + write_events.hides + write_events.moves, 0);
  EXPECT_FALSE(read->isVisible());
  // The read window stays hidden, and nothing shows it even for a moment.
  EXPECT_EQ(read_events.shows, 0);
  EXPECT_EQ(unlocked_selectors, 0);
  EXPECT_GT(write->bench().Totals().t_Bytes, 0);
  EXPECT_GT(read->bench().Totals().t_Bytes, 0);
  // No message box appeared during either run.
  EXPECT_TRUE(f.boxes.texts.isEmpty()) << f.boxes.texts.join("; ").toStdString();
  write->hide();
}

// Opening a window writes nothing: its test file is made when Start is
// pressed, on the drive chosen by then.
TEST(WorkbenchMenu, OpeningWritesNothingAndStartMakesTheFileOnTheDriveChosenSince) {
  // The second mount is the same size as the fixture's drive.
  const ScratchMount other_volume = ScratchMount::Tmpfs(GuiFixture::kDriveBytes);
  if (!other_volume.ok()) GTEST_SKIP() << other_volume.skip_reason();
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  Trigger(*f.window, "Threaded IO / read");
  WorkbenchWindow* read = f.window->readWorkbench();
  ASSERT_TRUE(read->isVisible());
  // Opening the window leaves the read file uncreated.
  EXPECT_FALSE(fs::exists(f.app.settings.ReadTestFileName)) << "opening the window wrote its test file";
  auto* drives = f.window->findChild<QComboBox*>("DriveComboBox1");
  const int other = drives->findData(QString::fromStdString(other_volume.path()));
  ASSERT_GE(other, 0);

  drives->setCurrentIndex(other);
  emit drives->activated(other);

  const RunSettings& s = f.app.settings;
  EXPECT_EQ(s.TestDrive, other_volume.path());
  EXPECT_EQ(fs::path(s.ReadTestFileName).parent_path(), fs::path(other_volume.path()) / "_KVT_BENCH");
  // Switching drives with the window open does not create the file on the new drive either.
  EXPECT_FALSE(fs::exists(s.ReadTestFileName));
  const QString drive_label = f.window->findChild<QLabel*>("AeroLabel5")->text();
  EXPECT_TRUE(drive_label.startsWith(QString::fromStdString("Drive " + other_volume.path() + " ")));
  // The open workbench window's drive label shows the same text as the main window's.
  EXPECT_EQ(read->findChild<QLabel*>("AeroLabel5")->text(), drive_label);

  read->findChild<QPushButton*>("cxButton_Start")->click();
  // The file already exists when the Start click returns.
  EXPECT_TRUE(fs::exists(s.ReadTestFileName)) << "Start made no file to run on";
  ASSERT_TRUE(WaitUntil([&] { return !read->bench().Running(); }, 60));
  EXPECT_GT(read->bench().Totals().t_Bytes, 0);
  // The read window's Start creates only the read file.
  EXPECT_FALSE(fs::exists(s.WriteTestFileName)) << "a read window's start made the write file";
  read->hide();
}

TEST(WorkbenchMenu, TheWriteRowFromStartingAWorkbenchSaysWhereItsFigureCameFrom) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  // The reference is to the first write row of the benchmarks page. Its cells show "--" until
  // something fills them.
  const ui::CellRow& row = f.window->benchmarks()->write_rows.first();
  Trigger(*f.window, "Threaded IO / write");
  WorkbenchWindow* write = f.window->writeWorkbench();
  EXPECT_EQ(row.mbs->caption(), "--") << "opening the window measured the row";
  write->findChild<QPushButton*>("cxButton_Start")->click();
  ASSERT_TRUE(WaitUntil([&] { return !write->bench().Running(); }, 60));
  write->hide();
  // The run started in the workbench window still fills the row through the file creation.
  EXPECT_NE(row.mbs->caption(), "--") << "the file creation still fills the row";
  // The response, MB, IOPS and MB/s cells all carry the note that their figures came from the
  // workbench window's file creation.
  for (ui::ResultCell* cell : {row.resp, row.mb, row.iops, row.mbs})
    EXPECT_TRUE(cell->toolTip().contains("workbench window created the test file, not taken from a stored run"))
        << cell->objectName().toStdString() << ": " << cell->toolTip().toStdString();

  // Measured again by its own test, the row loses the note.
  row.button->click();
  for (ui::ResultCell* cell : {row.resp, row.mb, row.iops, row.mbs})
    EXPECT_FALSE(cell->toolTip().contains("workbench")) << cell->objectName().toStdString();
  // The measurement's own tooltip, mentioning ms, stays after the workbench note is removed.
  EXPECT_TRUE(row.mbs->toolTip().contains("ms")) << "the measurement's own hint stays";
}

}  // namespace
}  // namespace zv::testing
