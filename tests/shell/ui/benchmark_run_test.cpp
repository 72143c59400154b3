// SPDX-License-Identifier: GPL-3.0-or-later
// Runs started from the window's buttons, on real test files in /dev/shm.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/cells.h"
#include "core/text_format.h"
#include "shell/ui/benchmarks_page.h"
#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "workbench/ui/workbench_window.h"
#include "widgets/mnemonics.h"

namespace zv::testing {
namespace {

namespace fs = std::filesystem;

// Every control that starts work or opens a dialog, in the main window and
// in the workbench windows: the selectors, every button of every page but
// Stop, the menus but "Help", "Settings", "Screenshot", the settings page,
// and each workbench's Start and ScreenShot.
QList<QObject*> ActionControls(ui::TMainForm& window) {
  // Every page, also those not shown yet, whose controls come with them.
  auto* pages = window.findChild<QTabWidget*>("cxPageControl1");
  for (int i = 0; i < pages->count(); ++i) window.Page(pages->widget(i)->objectName());
  QList<QObject*> controls{window.findChild<QComboBox*>("cxComboBox_TestSize"),
                           window.findChild<QComboBox*>("DriveComboBox1"),
                           window.findChild<QWidget*>("cxTabSheet_Settings_Content")};
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->window() == &window && !ui::WithoutMnemonic(button->text()).startsWith("Stop")) controls.append(button);
  for (QAction* item : window.menuBar()->actions())
    if (ui::WithoutMnemonic(item->text()) != "Help") controls.append(item);
  for (ui::WorkbenchWindow* bench : {window.writeWorkbench(), window.readWorkbench(), window.mixedWorkbench()})
    for (const char* name : {"cxButton_Start", "cxButton_SS"}) controls.append(bench->findChild<QPushButton*>(name));
  return controls;
}

// The controls of ActionControls that are enabled, by name or text.
QStringList EnabledActionControls(ui::TMainForm& window) {
  QStringList enabled;
  for (QObject* control : ActionControls(window)) {
    const auto* widget = qobject_cast<QWidget*>(control);
    const auto* action = qobject_cast<QAction*>(control);
    if (widget ? widget->isEnabled() : action->isEnabled())
      enabled << (action ? action->text() : widget->window()->objectName() + "." + widget->objectName());
  }
  return enabled;
}

// Samples, whenever events are processed during a run, whether every action
// control was locked.
struct LockProbe {
  explicit LockProbe(ui::TMainForm& window) : enabled_before(EnabledActionControls(window)) {
    QObject::connect(&timer, &QTimer::timeout, [this, &window] {
      if (!window.Busy()) return;
      const QStringList enabled = EnabledActionControls(window);
      (enabled.isEmpty() ? locked_samples : unlocked_samples)++;
      if (!enabled.isEmpty()) left_enabled = enabled;
    });
    timer.start(0);
  }
  const QStringList enabled_before;
  QTimer timer;
  int locked_samples = 0;
  int unlocked_samples = 0;
  QStringList left_enabled;
};

// After a run the menus are enabled and every action control is as it was
// before the run.
void ExpectReleased(ui::TMainForm& window, const LockProbe& probe) {
  for (QAction* menu : window.menuBar()->actions()) EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
  EXPECT_EQ(EnabledActionControls(window), probe.enabled_before);
}

void ShortenRuns(RunSettings& s) {
  s.def_bench_RR_ms = 500;
  s.def_bench_RW_ms = 500;
  s.RandomReadRunMs = 500;
}

TEST(BenchmarkRun, AFailingRunLocksTheMenusAndReleasesThem) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  // A read-only drive: the benchmark folder cannot be made.
  ASSERT_EQ(::mount(nullptr, f.drive.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  // A page's own controls: one it keeps disabled must stay so afterwards.
  QPushButton page_start(f.window.get()), kept_off(f.window.get());
  kept_off.setEnabled(false);
  f.window->LockDuringActions(&page_start);
  f.window->LockDuringActions(&kept_off);
  QList<bool> busy_changes;
  bool page_locked = false;
  QObject::connect(f.window.get(), &ui::TMainForm::busyChanged, [&](bool busy) {
    busy_changes << busy;
    if (busy) page_locked = !page_start.isEnabled() && !kept_off.isEnabled();
  });
  LockProbe probe(*f.window);
  f.window->findChild<QPushButton*>("cxButton_All")->click();
  ASSERT_EQ(::mount(nullptr, f.drive.path().c_str(), nullptr, MS_REMOUNT, nullptr), 0);

  EXPECT_GT(probe.locked_samples, 0);
  EXPECT_EQ(probe.unlocked_samples, 0) << probe.left_enabled.join(", ").toStdString();
  EXPECT_FALSE(f.window->Busy());
  EXPECT_FALSE(f.app.settings.ActionRunning);
  ExpectReleased(*f.window, probe);
  EXPECT_EQ(busy_changes, (QList<bool>{true, false}));
  EXPECT_TRUE(page_locked);
  EXPECT_TRUE(page_start.isEnabled());
  EXPECT_FALSE(kept_off.isEnabled());
  EXPECT_FALSE(f.boxes.texts.isEmpty()) << "the failure is shown";
}

TEST(BenchmarkRun, ClipboardLineCarriesTheScoresAndTheDrive) {
  SetThousandSeparator(",");
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  f.window->scores().TotPointsRead = 1234.5;
  f.window->scores().TotPointsWrite = 100.254;
  f.app.settings.DriveModel = " Samsung SSD 850 EVO ";
  f.app.settings.DriveSizeText = "250GB";
  f.app.settings.DriveFirmware = "EMT01B6Q ";
  f.window->ShowPage("cxTabSheet_Settings");
  f.window->findChild<QLineEdit*>("Edit_User")->setText("gui");
  for (QAction* action : f.window->findChildren<QAction*>())
    if (ui::WithoutMnemonic(action->text()) == "Copy results to Clipboard") action->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "gui: Read 1,234.50 Write 100.25 Total :1,334.75 (Samsung SSD 850 EVO 250GB/EMT01B6Q)");
}

// First among a tmpfs row's notes; a loaded machine may add a falling rate.
const QString kRamBacked = "figures are memory speed, not a drive's";

// The README's screenshots come from this run when ZV_SCREENSHOT (and
// ZV_SCREENSHOT_DARK, in a dark scheme) name files (run under Xvfb with
// QT_QPA_PLATFORM=xcb).
TEST(BenchmarkRun, FullRunFillsEveryRowAndTheThreeScores) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  LockProbe probe(*f.window);
  f.window->findChild<QPushButton*>("cxButton_RunAll")->click();

  EXPECT_GT(probe.locked_samples, 0);
  EXPECT_EQ(probe.unlocked_samples, 0) << probe.left_enabled.join(", ").toStdString();
  ExpectReleased(*f.window, probe);
  ui::BenchmarksPage* page = f.window->benchmarks();
  for (const auto* rows : {&page->read_rows, &page->write_rows}) {
    for (const ui::CellRow& row : *rows) {
      EXPECT_TRUE(row.resp->caption().endsWith("ms")) << row.resp->objectName().toStdString();
      EXPECT_NE(row.resp->caption(), "-.-- ms") << row.resp->objectName().toStdString();
      for (ui::ResultCell* cell : {row.mb, row.iops, row.mbs})
        EXPECT_NE(cell->caption(), "--") << cell->objectName().toStdString();
      EXPECT_EQ(row.mbs->fill(), kColorCellDone);
      // A tmpfs: every figure is memory speed, and its row says so.
      EXPECT_FALSE(row.notes->isHidden()) << row.mbs->objectName().toStdString();
      EXPECT_TRUE(row.notes->toolTip().startsWith(kRamBacked)) << row.notes->toolTip().toStdString();
    }
  }
  for (ui::ResultCell* score : {page->read_score, page->write_score, page->total_score})
    EXPECT_NE(score->caption(), "SCORE") << score->objectName().toStdString();
  EXPECT_GT(f.window->scores().TotPointsRead, 0);
  EXPECT_GT(f.window->scores().TotPointsWrite, 0);
  EXPECT_TRUE(f.boxes.texts.isEmpty()) << f.boxes.texts.join("; ").toStdString();

  if (const QByteArray path = qgetenv("ZV_SCREENSHOT"); !path.isEmpty()) {
    // The layout as the user sees it: the end of the run hid the progress.
    QApplication::processEvents();
    EXPECT_TRUE(f.window->SaveScreenShotTo(QString::fromLocal8Bit(path)));
  }
  if (const QByteArray path = qgetenv("ZV_SCREENSHOT_DARK"); !path.isEmpty()) {
    const Scheme dark(DarkPalette());
    QApplication::processEvents();
    EXPECT_TRUE(f.window->SaveScreenShotTo(QString::fromLocal8Bit(path)));
  }
}

TEST(BenchmarkRun, ClosingDuringARunStopsItAndDeletesTheTestFiles) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  const std::string read_file = f.app.settings.ReadTestFileName;
  QString status_on_close;
  QTimer::singleShot(300, f.window.get(), [&] {
    f.window->close();
    status_on_close = f.window->findChild<QLabel*>("AdvSmoothLabel78")->text();
  });
  f.window->findChild<QPushButton*>("cxButton_RunAll")->click();
  ASSERT_TRUE(WaitUntil([&] { return !f.window->isVisible(); }, 30));
  EXPECT_EQ(status_on_close, "Stopping…");
  EXPECT_FALSE(fs::exists(read_file));
  EXPECT_FALSE(fs::exists(f.app.settings.WriteTestFileName));
}

// Stop, pressed while the run pumps events at its third test: what the
// page showed then, and what the score panel says of the run it cut short.
TEST(BenchmarkRun, StopEndsARunItsProgressFollowedAndEveryScoreSaysIncomplete) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  ui::BenchmarksPage* page = f.window->benchmarks();
  auto* stop = page->findChild<QPushButton*>("cxButton_Stop");
  auto* bar = page->findChild<QProgressBar*>("ProgressBar_Run");
  ASSERT_TRUE(stop && bar);
  EXPECT_FALSE(stop->isEnabled()) << "nothing to stop before a run";

  struct Seen {
    bool pressed = false;
    bool stop_enabled = false;
    bool bar_visible = false;
    QString text, bar_format;
    int bar_value = -1;
  } seen;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (seen.pressed || !page->progress_text->text().contains("3 of 10")) return;
    seen = {true, stop->isEnabled(), bar->isVisible(), page->progress_text->text(), bar->format(), bar->value()};
    // A picture of the page mid-run when ZV_RUN_SCREENSHOT names a file.
    if (const QByteArray path = qgetenv("ZV_RUN_SCREENSHOT"); !path.isEmpty()) {
      EXPECT_TRUE(f.window->SaveScreenShotTo(QString::fromLocal8Bit(path)));
    }
    stop->click();
  });
  probe.start(0);
  page->run_all->click();

  ASSERT_TRUE(seen.pressed) << "the run never reached its third test";
  EXPECT_TRUE(seen.stop_enabled);
  EXPECT_EQ(seen.text, "4K QD4 — 3 of 10");
  EXPECT_TRUE(seen.bar_visible);
  EXPECT_TRUE(seen.bar_format.endsWith(" left")) << seen.bar_format.toStdString();
  EXPECT_GT(seen.bar_value, 0);
  EXPECT_LT(seen.bar_value, 1000);

  for (ui::ResultCell* score : {page->read_score, page->write_score, page->total_score})
    EXPECT_EQ(score->caption(), "incomplete") << score->objectName().toStdString();
  EXPECT_TRUE(page->read_score->toolTip().contains("Built from part of the tests: ")) << page->read_score->toolTip().toStdString();
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel78")->text(), "Stopped");
  EXPECT_FALSE(f.app.settings.ActionRunning);
}

// A row shows only what this drive's run measured: a run clears the rows
// it will measure, so those a stop left unreached show no earlier figure,
// and a change of test size clears every row.
TEST(BenchmarkRun, RowsAStoppedRunDidNotReachShowNoEarlierFigure) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  ui::BenchmarksPage* page = f.window->benchmarks();
  // Figures an earlier run (of another drive) left on every row.
  for (const QList<ui::CellRow>* rows : {&page->read_rows, &page->write_rows})
    for (const ui::CellRow& row : *rows) row.mbs->setCaption("265.00");
  bool stopped = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (stopped || !page->progress_text->text().contains("2 of 6")) return;
    stopped = true;
    page->stop->click();
  });
  probe.start(0);
  page->run_read->click();
  ASSERT_TRUE(stopped) << "the run never reached its second test";
  EXPECT_NE(page->read_rows[0].mbs->caption(), "265.00");
  EXPECT_NE(page->read_rows[0].mbs->caption(), "--") << "the measured row lost its figure";
  for (int i = 2; i < page->read_rows.size(); ++i)
    EXPECT_EQ(page->read_rows[i].mbs->caption(), "--") << page->read_rows[i].button->text().toStdString();
  // The write tests were not part of this run (making the read file may
  // measure the sequential write row).
  EXPECT_EQ(page->write_rows.last().mbs->caption(), "265.00");

  auto* size = f.window->findChild<QComboBox*>("cxComboBox_TestSize");
  ASSERT_NE(size, nullptr);
  size->setCurrentIndex(size->currentIndex() == 0 ? 1 : 0);
  for (const QList<ui::CellRow>* rows : {&page->read_rows, &page->write_rows})
    for (const ui::CellRow& row : *rows) EXPECT_EQ(row.mbs->caption(), "--") << row.button->text().toStdString();
  EXPECT_EQ(page->read_score->caption(), "SCORE");
}

// The rows' tooltips name the request of their test; the score labels'
// the rows they weigh.
TEST(BenchmarkRun, RowsAndScoresSayWhatTheyMeasure) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  ui::BenchmarksPage* page = f.window->benchmarks();
  const struct {
    const ui::CellRow& row;
    const char* block;
    const char* depth;
  } cases[] = {
      {page->read_rows[0], "Sequential reads of 4 MB blocks", "queue depth 1"},
      {page->read_rows[3], "Random reads of 4 KB blocks", "queue depth 16"},
      {page->write_rows[2], "Random writes of 4 KB blocks", "queue depth 4"},
  };
  for (const auto& c : cases) {
    for (const QString& tip : {c.row.button->toolTip(), c.row.mbs->toolTip()}) {
      EXPECT_TRUE(tip.startsWith(c.block)) << tip.toStdString();
      EXPECT_TRUE(tip.contains(c.depth)) << tip.toStdString();
    }
  }
  EXPECT_TRUE(page->read_score->toolTip().contains("4.5 × 4K read MB/s")) << page->read_score->toolTip().toStdString();
  EXPECT_TRUE(page->write_score->toolTip().contains("3 × 4K QD16 write MB/s"));
}

// The run length a row's tooltip states is the stored settings', also
// without tabs, where the page is shown only once, before they are loaded.
TEST(BenchmarkRun, RowTooltipsStateTheStoredRunLengths) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ui::BenchmarksPage* page = f.window->benchmarks();
  const QString seconds = QString::fromStdString(FormatShortest(f.app.settings.def_bench_RW_ms / 1000.0L)) + " s";
  const QString tip = page->write_rows[1].mbs->toolTip();
  EXPECT_TRUE(tip.contains("at most " + seconds)) << tip.toStdString() << " lacks " << seconds.toStdString();
}

// The geometry of every result cell of the page.
QList<QRect> CellGeometries(ui::BenchmarksPage& page) {
  QList<QRect> geometries;
  for (const auto* rows : {&page.read_rows, &page.write_rows})
    for (const ui::CellRow& row : *rows)
      for (QWidget* cell : {row.resp, row.mb, row.iops, row.mbs}) geometries.append(cell->geometry());
  return geometries;
}

// A single test marks the rows it measured, its test file's creation among
// them, and no other; the mark leaves its row when the test runs again and
// comes back with the new figures' notes, and neither moves a cell.
TEST(BenchmarkRun, ANotedResultsRowShowsAWarningWithItsNotes) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  ShortenRuns(f.app.settings);
  ui::BenchmarksPage* page = f.window->benchmarks();
  const ui::CellRow& read_4k = page->read_rows[1];
  const ui::CellRow& seq_write = page->write_rows[0];
  read_4k.button->click();

  for (const ui::CellRow* row : {&read_4k, &seq_write}) {
    EXPECT_FALSE(row->notes->isHidden()) << row->test->id;
    EXPECT_TRUE(row->notes->toolTip().startsWith(kRamBacked)) << row->notes->toolTip().toStdString();
    // The whole icon, at the style's small icon size, within its row.
    EXPECT_EQ(row->notes->pixmap().deviceIndependentSize().toSize(),
              QSize(row->notes->height(), row->notes->height()));
    EXPECT_GE(row->notes->height(), 12);
    EXPECT_LE(row->notes->height(), row->mbs->height());
  }
  for (const auto* rows : {&page->read_rows, &page->write_rows})
    for (const ui::CellRow& row : *rows)
      if (&row != &read_4k && &row != &seq_write) {
        EXPECT_TRUE(row.notes->isHidden()) << row.test->id;
        EXPECT_EQ(row.notes->toolTip(), "") << row.test->id;
      }

  bool hidden_while_running = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout,
                   [&] { hidden_while_running |= f.window->Busy() && read_4k.notes->isHidden(); });
  probe.start(0);
  read_4k.button->click();
  probe.stop();
  EXPECT_TRUE(hidden_while_running);
  EXPECT_FALSE(read_4k.notes->isHidden());

  QApplication::processEvents();
  const QList<QRect> marked = CellGeometries(*page);
  f.window->host().TestStarted("4k");
  f.window->host().TestStarted("seq-write");
  QApplication::processEvents();
  EXPECT_TRUE(read_4k.notes->isHidden());
  EXPECT_EQ(CellGeometries(*page), marked);
  f.window->host().TestNoted("seq-write", {"one", "two"});
  QApplication::processEvents();
  EXPECT_EQ(seq_write.notes->toolTip(), "one\ntwo");
  EXPECT_EQ(CellGeometries(*page), marked);
}

// A test that leaves its file behind used space: the drive's label says so
// once the run ends, and the status line keeps nothing of the run.
TEST(BenchmarkRun, TheDrivesFreeSpaceIsShownAnewAfterARun) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  auto* drive = f.window->benchmarks()->SystemLabel(QString::fromUtf8(ControlName(Cell::DriveUnderTest)));
  const QString before = drive->text();
  ASSERT_TRUE(before.contains("free")) << before.toStdString();
  f.window->benchmarks()->write_rows[0].button->click();  // Seq 4MB write: makes the 1 GiB write file
  ASSERT_TRUE(fs::exists(f.app.settings.WriteTestFileName));
  EXPECT_NE(drive->text(), before);
  EXPECT_EQ(f.window->findChild<QLabel*>("AdvSmoothLabel78")->text(), "");
}

}  // namespace
}  // namespace zv::testing
