// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <functional>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QSlider>

#include "core/action_guard.h"
#include "core/run_settings.h"
#include "shell/ui/gui_test_support.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/test_drive.h"
#include "workbench/ui/circular_gauge.h"
#include "workbench/ui/workbench_window.h"

namespace zv::testing {
namespace {

using workbench::Workbench;
using workbench::WorkbenchKind;
using ui::WorkbenchWindow;

// Each case gives the window one WorkbenchKind opens with a MaxQD setting: the queue depth
// slider's range, page step, tick interval and starting position, the window title, and the
// gauge's dial text before the thread count.
struct SliderCase {
  const char* name;
  WorkbenchKind kind;
  int max_qd;
  int minimum, maximum, page, tick, position;
  const char* caption;
  const char* dial;
};

class WorkbenchSlider : public ::testing::TestWithParam<SliderCase> {};

// Builds the window over a fresh Workbench and checks the slider, the title and the fixed 658×533
// size; then moving the slider to minimum + 5 must set the bench's thread count and the dial. For
// the Mixed case the minimum is 2, so the value 7 gives NumThreads 7 and the dial "R/W IOPS QD7".
TEST_P(WorkbenchSlider, FollowsTheWindowsRules) {
  const SliderCase& c = GetParam();
  RunSettings settings;
  settings.MaxQD = c.max_qd;
  RecordingHost host;
  Workbench bench(c.kind, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  QSlider* slider = window.findChild<QSlider*>("TrackBar_QD");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(window.windowTitle(), c.caption);
  EXPECT_EQ(slider->minimum(), c.minimum);
  EXPECT_EQ(slider->maximum(), c.maximum);
  EXPECT_EQ(slider->pageStep(), c.page);
  EXPECT_EQ(slider->tickInterval(), c.tick);
  EXPECT_EQ(slider->value(), c.position);
  EXPECT_EQ(window.size(), QSize(658, 533));

  slider->setValue(c.minimum + 5);
  EXPECT_EQ(bench.NumThreads(), c.minimum + 5);
  EXPECT_EQ(window.findChild<ui::CircularGauge*>("AdvSmoothGaugeIOPS")->dialText(),
            QString(c.dial) + QString::number(c.minimum + 5));
}

// The Read case expects a maximum of 128 with MaxQD at 64, so the slider's maximum is not MaxQD
// for every kind. MixedAt256 checks that the Mixed maximum follows MaxQD. The lambda names each
// instance after its case, such as .../Mixed.
INSTANTIATE_TEST_SUITE_P(
    Windows, WorkbenchSlider,
    ::testing::Values(SliderCase{"Write", WorkbenchKind::Write, 64, 1, 64, 4, 1, 4, "IO - Threaded QD (Random Write)", "RW IOPS QD"},
                      SliderCase{"Read", WorkbenchKind::Read, 64, 1, 128, 1, 2, 4, "IO - Threaded QD (Random Read)", "RR IOPS QD"},
                      SliderCase{"Mixed", WorkbenchKind::Mixed, 64, 2, 64, 1, 2, 3, "IO - Threaded QD Mixed IO (Random)", "R/W IOPS QD"},
                      SliderCase{"MixedAt256", WorkbenchKind::Mixed, 256, 2, 256, 1, 2, 3, "IO - Threaded QD Mixed IO (Random)", "R/W IOPS QD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The list holds nine sizes from 1K to 512K and starts at 4K; picking an item sets the bench's
// t_IO_Size in bytes.
TEST(WorkbenchWindow, BlockSizeListPicksTheBlockSize) {
  RunSettings settings;
  RecordingHost host;
  Workbench bench(WorkbenchKind::Write, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  auto* list = window.findChild<QComboBox*>("ComboBox_TestSize");
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  EXPECT_EQ(items, (QStringList{"1K", "4K", "8K", "16K", "32K", "64K", "128K", "256K", "512K"}));
  EXPECT_EQ(list->currentText(), "4K");

  // Pairs of list index and expected bytes, for example index 8 → 512K → 524288; the last pair
  // returns the list to its 4K default.
  const std::pair<int, int32_t> choices[] = {{0, 1024}, {2, 8192}, {5, 65536}, {8, 524288}, {1, 4096}};
  for (const auto& [item, bytes] : choices) {
    list->setCurrentIndex(item);
    // In Qt, setCurrentIndex does not emit activated, which only follows user interaction, so the
    // signal is emitted by hand to reach the window's handler.
    emit list->activated(item);
    EXPECT_EQ(bench.t_IO_Size(), bytes) << "item " << item;
  }
}

// The mixed window logs "Reads n" and "Writes n" lines: their IOPS start
// at one x, whatever the counts' lengths.
TEST(WorkbenchWindow, TheLogsIopsColumnLinesUp) {
  RunSettings settings;
  RecordingHost host;
  Workbench bench(WorkbenchKind::Mixed, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  // The window is shown so the log is laid out and cursorRect gives real positions.
  window.show();
  auto* log = window.findChild<QPlainTextEdit*>("Memo1");
  const QStringList lines{"Reads 7\t812.50", "Writes 1234567890\t99.25", "Reads 12345\t1000.00"};
  for (const QString& line : lines) window.LogAppended(line.toStdString());
  QList<int> columns;
  for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    // Puts the cursor just after the tab; its x is where that line's IOPS figure starts.
    cursor.setPosition(block.position() + int(block.text().indexOf('\t')) + 1);
    columns << log->cursorRect(cursor).x();
  }
  ASSERT_EQ(columns.size(), lines.size());
  // All three x positions must be equal: the count of the first one equals the number of lines.
  EXPECT_EQ(columns.count(columns.first()), columns.size()) << columns[0] << " " << columns[1] << " " << columns[2];
}

TEST(WorkbenchWindow, ShowsTheMenuRuleForTheQueueDepthLimit) {
  RunSettings settings;
  RecordingHost host;
  Workbench bench(WorkbenchKind::Write, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  // MaxQD changes after the window is built; PrepareToShow hands the new settings over, and the
  // slider's maximum must follow to 96.
  settings.MaxQD = 96;
  bench.PrepareToShow(settings);
  window.show();
  EXPECT_EQ(window.findChild<QSlider*>("TrackBar_QD")->maximum(), 96);
  window.hide();
}

// Pumps like the window and samples the window while a run goes.
struct SamplingHost : PumpingHost {
  // Called after each message pump, so it samples the window while a run is still going.
  std::function<void()> sample;
  void ProcessMessages() override {
    PumpingHost::ProcessMessages();
    if (sample) sample();
  }
};

// true: the user showed and moved the window before the run; false: the window stays hidden
// throughout.
class DrivenWorkbenchRun : public ::testing::TestWithParam<bool> {};

TEST_P(DrivenWorkbenchRun, LeavesTheWindowAsTheUserLeftItAndFillsTheResults) {
  const bool opened_by_user = GetParam();
  const ScratchMount drive = ScratchMount::Tmpfs(uint64_t(2) << 30);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  RunSettings settings;
  testing::UseTestDrive(settings, drive.path());
  settings.def_bench_RR_ms = 300;
  {
    // A sparse file covers the read window's 1000 MiB range.
    const int fd = ::open(settings.ReadTestFileName.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file to 1 GiB without writing, giving a sparse file that covers the read
    // window's range.
    ASSERT_EQ(::ftruncate(fd, int64_t(1) << 30), 0);
    ::close(fd);
  }
  SamplingHost host;
  Workbench bench(WorkbenchKind::Read, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  if (opened_by_user) {
    window.show();
    window.move(123, 77);
    QCoreApplication::processEvents();
  }
  // Read after any move, so the run must leave the window exactly here.
  const QPoint position = window.pos();
  WindowEvents events(window);
  auto* start = window.findChild<QPushButton*>("cxButton_Start");
  auto* log = window.findChild<QPlainTextEdit*>("Memo1");
  const QString log_before = log->toPlainText();
  int changed_samples = 0;
  // Adds one for each pump at which the log has changed or the bench is running; the test expects
  // zero, so a driven run must not touch the window or start the bench.
  host.sample = [&] { changed_samples += log->toPlainText() != log_before || bench.Running(); };

  // A Read run with 2 threads and 4096-byte blocks, matching the "2 threads\n4096 test" start the
  // log must show once ShowRun has passed the results on.
  const workbench::DrivenRun run =
      workbench::RunQueueDepth({WorkbenchKind::Read, 2, 4096, bench.MaxRandom_Limit()}, settings, host);
  bench.ShowRun(run);
  const workbench::WorkbenchTotals& totals = run.totals;

  EXPECT_EQ(window.isVisible(), opened_by_user);
  EXPECT_EQ(events.shows + events.hides + events.moves, 0);
  EXPECT_EQ(window.pos(), position);
  EXPECT_EQ(changed_samples, 0) << "the window is untouched while the run goes";
  EXPECT_TRUE(start->isEnabled());
  // The driven run used 2 threads, yet the slider keeps the Read window's starting value of 4.
  EXPECT_EQ(window.findChild<QSlider*>("TrackBar_QD")->value(), 4) << "the user's queue depth stays";
  EXPECT_GT(totals.t_Bytes, 0);
  EXPECT_EQ(window.findChild<QLabel*>("MBLabel")->text(), QString::fromStdString(bench.MBLabel()));
  EXPECT_TRUE(window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().startsWith("2 threads\n4096 test\n"));
  EXPECT_EQ(window.findChild<ui::CircularGauge*>("AdvSmoothGaugeIOPS")->value(), bench.GaugeValue());
  window.hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, DrivenWorkbenchRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OpenedByTheUser" : "Hidden"; });

// The test file does not exist, so each of the three workers fails to open it and reports "Error!"
// once.
TEST(WorkbenchWindow, AStartByHandIsAnActionUntilTheWorkersEnd) {
  const ScratchMount drive = ScratchMount::Tmpfs(16 << 20);
  if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  RunSettings settings;
  testing::UseTestDrive(settings, drive.path());  // the run may lock its benchmark folder
  settings.ReadTestFileName = BenchFolder(settings) + "/missing.tst";  // every worker fails to open it
  settings.def_bench_RR_ms = 200;
  PumpingHost host;
  Workbench bench(WorkbenchKind::Read, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  window.show();
  window.findChild<QSlider*>("TrackBar_QD")->setValue(3);
  auto* start = window.findChild<QPushButton*>("cxButton_Start");
  bool held = false;
  // Tracks handRunChanged so the test can see the run held as an action while it goes and released
  // at its end.
  QObject::connect(&window, &WorkbenchWindow::handRunChanged, [&](bool running) { held = running; });
  start->click();
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(held);
  EXPECT_TRUE(window.HandRunning());
  // Waits for the workers to stop; the checks after it hold only once the run is over.
  ASSERT_TRUE(WaitUntil([&] { return !bench.Running(); }, 30));
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(held);
  EXPECT_FALSE(window.HandRunning());
  EXPECT_FALSE(settings.ActionRunning);
  EXPECT_TRUE(window.isVisible()) << "a run started by hand leaves the window open";
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Error!", "Error!", "Error!"}));
  EXPECT_TRUE(window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().startsWith("3 threads\n4096 test\n"));
  window.hide();
}

TEST(WorkbenchWindow, StartIsLockedAndRefusedWhileAnotherActionHoldsTheSlot) {
  RunSettings settings;
  PumpingHost host;
  Workbench bench(WorkbenchKind::Write, settings);
  WorkbenchWindow window(bench, settings, host, nullptr);
  auto* start = window.findChild<QPushButton*>("cxButton_Start");
  auto* screenshot = window.findChild<QPushButton*>("cxButton_SS");
  {
    // Holding an ActionGuard for this scope stands for another action holding the slot; releasing
    // it at the brace frees the slot.
    const ActionGuard other(settings);
    window.SetActionsLocked(true);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(screenshot->isEnabled());
    // Emitting clicked passes the disabled button, so the handler's own check must refuse the
    // start and report "A test is running".
    emit start->clicked();  // reaches the handler even so
    EXPECT_FALSE(bench.Running());
    EXPECT_EQ(host.Messages(), (std::vector<std::string>{"A test is running"}));
  }
  window.SetActionsLocked(false);
  EXPECT_TRUE(start->isEnabled());
  EXPECT_TRUE(screenshot->isEnabled());
}

TEST(CircularGauge, FormatsItsValueWithFourIntegerDigitsAndOneDecimal) {
  // At least four integer digits, zero-padded, and one decimal; wider values are not cut, so
  // 12345.64 gives "12345.6".
  const std::pair<double, const char*> cases[] = {
      {0, "0000.0"}, {7.26, "0007.3"}, {150, "0150.0"}, {12345.64, "12345.6"}, {1234567.89, "1234567.9"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(ui::FormatGaugeValue(value), text) << value;
}

// One rule for every tick: three significant digits ("12.5k" beside
// "113k"); a value that rounds up to the next unit takes that unit.
TEST(CircularGauge, TickLabelsKeepThreeSignificantDigits) {
  // 999.6 rounds to 1000 and so shows as "1k"; 999950 rounds to a million and shows as "1M".
  const std::pair<double, const char*> cases[] = {
      {0, "0"},          {62.25, "62.3"},    {150, "150"},        {999.6, "1k"},       {1250, "1.25k"},
      {12500, "12.5k"}, {113000, "113k"},   {103000, "103k"},    {999950, "1M"},      {1250000, "1.25M"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ui::FormatGaugeTick(value), text) << value;
}

TEST(CircularGauge, ItsTextsNeverOverlapAndStayOnTheFace) {
  // One gauge is reused for every combination: each setMaximum and setDialText replaces the
  // previous one's values before Layout is taken.
  ui::CircularGauge gauge;
  for (const double maximum : {5000.0, 15000.0, 20000.0, 515000.0, 1250000.0}) {
    for (const char* dial : {"RW IOPS QD64", "RR IOPS QD128", "R/W IOPS QD256"}) {
      gauge.setMaximum(maximum);
      gauge.setDialText(dial);
      const ui::GaugeLayout layout = gauge.Layout();
      // Every text on the face as a named box: the dial text, the readout and each tick label.
      QList<std::pair<QString, QRectF>> boxes{{"dial", layout.dial.box}, {"readout", layout.readout}};
      for (const ui::GaugeLayout::Text& label : layout.tick_labels) boxes.append({label.text, label.box});
      for (qsizetype a = 0; a < boxes.size(); ++a) {
        // Each corner must lie within 94 units of the layout's origin, so no text reaches past the
        // face.
        for (const QPointF corner : {boxes[a].second.topLeft(), boxes[a].second.topRight(),
                                     boxes[a].second.bottomLeft(), boxes[a].second.bottomRight()})
          EXPECT_LT(std::hypot(corner.x(), corner.y()), 94.0) << boxes[a].first.toStdString();
        // Starting at a + 1 checks each pair of boxes once; no two may intersect.
        for (qsizetype b = a + 1; b < boxes.size(); ++b)
          EXPECT_FALSE(boxes[a].second.intersects(boxes[b].second))
              << boxes[a].first.toStdString() << " meets " << boxes[b].first.toStdString() << " at maximum "
              << maximum << " with " << dial;
      }
    }
  }
}

}  // namespace
}  // namespace zv::testing
