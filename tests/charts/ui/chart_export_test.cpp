// SPDX-License-Identifier: GPL-3.0-or-later
// `zavodaz --export-chart`, run as a script runs it: the program itself,
// with no display in its environment.

#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "charts/history_seed.h"
#include "charts/ui/chart_form.h"
#include "shell/ui/gui_test_support.h"
#include "support/adverse.h"

namespace zv::testing {
namespace {

struct Outcome {
  int exit_code = -1;
  QString err;
};

// The program with ZAVODAZ_HOME = `home` and neither a display nor a chosen
// platform plugin.
Outcome RunExport(const std::string& home, const QStringList& arguments) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  environment.insert("ZAVODAZ_HOME", QString::fromStdString(home));
  program.setProcessEnvironment(environment);
  program.start(ZV_GUI_PATH, arguments);
  if (!program.waitForFinished(120000)) {
    program.kill();
    program.waitForFinished();
    return {};
  }
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromLocal8Bit(program.readAllStandardError())};
}

QStringList FilesIn(const std::string& folder) { return QDir(QString::fromStdString(folder)).entryList(QDir::Files); }

// Every chart of a seeded history, written where the docs pictures come
// from when ZV_CHART_PICTURES names a folder.
TEST(ChartExport, WritesEachChartOfASeededHistoryWithoutADisplay) {
  HistorySeed seed;
  SeedSeveralRuns(seed);
  TempDir out("zv-chart-out");
  const char* pictures = std::getenv("ZV_CHART_PICTURES");
  const std::string folder = pictures ? pictures : out.path();
  struct Case {
    const char* chart;
    const char* file;
  } cases[] = {{"points", "chart-points.png"}, {"mbs", "chart-mbs.png"}, {"radar", "chart-radar.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    const QString path = QString::fromStdString(folder + "/" + c.file);
    QFile::remove(path);
    QStringList arguments = {"--export-chart", c.chart, "--png", path};
    if (std::string(c.chart) != "radar") arguments << "--drive" << "Samsung SSD 860 EVO 500GB";
    const Outcome outcome = RunExport(seed.dir.path(), arguments);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err.toStdString();
    QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 800);
    EXPECT_GE(picture.height(), 400);
  }
  // The temporary files were renamed into place: nothing else is left.
  if (!pictures) {
    EXPECT_EQ(FilesIn(out.path()), (QStringList{"chart-mbs.png", "chart-points.png", "chart-radar.png"}));
  }
}

TEST(ChartExport, NothingToChartOrNoFileIsExit1AndLeavesTheTargetAlone) {
  HistorySeed seed;
  TempDir out("zv-chart-out");
  const std::string target = out.File("chart.png");
  QFile old(QString::fromStdString(target));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older picture");
  old.close();
  const auto export_to = [&](const char* chart, const std::string& png, const QStringList& more = {}) {
    return RunExport(seed.dir.path(), QStringList{"--export-chart", chart, "--png", QString::fromStdString(png)} + more);
  };

  for (const char* chart : {"points", "mbs", "radar"}) {
    SCOPED_TRACE(chart);
    const Outcome empty = export_to(chart, target);
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_TRUE(empty.err.contains("Nothing to chart")) << empty.err.toStdString();
  }
  seed.AddRun("A", Day(1), 100, /*complete=*/false);  // a stopped run charts nothing
  EXPECT_EQ(export_to("points", target).exit_code, 1);
  seed.AddRun("A", Day(2), 100);
  const Outcome unknown = export_to("mbs", target, {"--drive", "B"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_TRUE(unknown.err.contains("\"B\"")) << unknown.err.toStdString();

  const Outcome no_folder = export_to("points", out.File("missing/chart.png"));
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_TRUE(no_folder.err.contains("could not be saved")) << no_folder.err.toStdString();
  // Not a file at all: a usage error, as for any other bad argument.
  const Outcome on_a_folder = export_to("radar", out.path());
  EXPECT_EQ(on_a_folder.exit_code, 2);
  EXPECT_TRUE(on_a_folder.err.contains("is a folder, not a file")) << on_a_folder.err.toStdString();

  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "an older picture");
  old.close();
  EXPECT_EQ(FilesIn(out.path()), QStringList{"chart.png"});

  EXPECT_EQ(export_to("points", target).exit_code, 0);
  EXPECT_FALSE(QImage(QString::fromStdString(target)).isNull());
}

TEST(ChartExport, BadUsageIsExit2WithTheUsage) {
  HistorySeed seed;
  seed.AddRun("A", Day(1), 100);
  const QStringList bad[] = {
      {"--export-chart", "pie", "--png", "x.png"},
      {"--export-chart", "points"},
      {"--export-chart", "radar", "--png", "x.png", "--drive", "A"},
      {"--export-chart", "points", "--png", "x.png", "--verbose"},
  };
  for (const QStringList& arguments : bad) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome outcome = RunExport(seed.dir.path(), arguments);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_TRUE(outcome.err.contains("Usage: zavodaz --export-chart")) << outcome.err.toStdString();
  }
  EXPECT_EQ(RunExport(seed.dir.path(), {"--export-chart", "--help"}).exit_code, 0);
}

// A root job exporting into a folder that everyone may write: a link
// planted at the name is replaced by the picture, never followed, so root's
// own 0600 file keeps its bytes; a FIFO there is refused as a usage error.
TEST(ChartExport, WhatAnotherUserPlantsAtTheNameLeavesItsVictimUnchanged) {
  if (const std::string reason = OtherUserUnavailable(); !reason.empty()) GTEST_SKIP() << reason;
  HistorySeed seed;
  seed.AddRun("A", Day(1), 100);
  TempDir shared("zv-chart-shared");
  TempDir private_folder("zv-chart-victim");
  std::filesystem::permissions(shared.path(), std::filesystem::perms(01777));
  const std::string victim = private_folder.File("secret");
  std::ofstream(victim) << "root only";
  std::filesystem::permissions(victim, std::filesystem::perms(0600));
  const std::string png = shared.File("chart.png");
  const std::string fifo = shared.File("fifo.png");
  ASSERT_TRUE(AsOtherUser([&] { return symlink(victim.c_str(), png.c_str()) == 0 && mkfifo(fifo.c_str(), 0666) == 0; }));

  const Outcome linked = RunExport(seed.dir.path(), {"--export-chart", "points", "--png", QString::fromStdString(png)});
  EXPECT_EQ(linked.exit_code, 0) << linked.err.toStdString();
  EXPECT_EQ(StateOf(victim), (FileState{"root only", S_IFREG | 0600}));
  EXPECT_EQ(StateOf(png).mode, S_IFREG | 0600u);
  EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());

  const Outcome piped = RunExport(seed.dir.path(), {"--export-chart", "points", "--png", QString::fromStdString(fifo)});
  EXPECT_EQ(piped.exit_code, 2);
  EXPECT_TRUE(piped.err.contains(QString::fromStdString(fifo + " is a FIFO, not a file"))) << piped.err.toStdString();
  struct stat after {};
  ASSERT_EQ(lstat(fifo.c_str(), &after), 0);  // reading it would wait for a writer
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

// In the window's process: the drive list's first drive unless named, and
// the picture of the tab's chart.
TEST(ChartExport, DrawsTheChartTheWindowShows) {
  HistorySeed seed;
  SeedSeveralRuns(seed);
  RecordingHost host;
  const QString path = QString::fromStdString(seed.dir.File("points.png"));
  EXPECT_EQ(ui::ExportChartPicture(seed.sql(), host, charts::HistoryChart::Points, "", path), "");
  const QImage first(path);
  EXPECT_EQ(ui::ExportChartPicture(seed.sql(), host, charts::HistoryChart::Points, "Samsung SSD 860 EVO 500GB", path),
            "");
  const QImage named(path);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), named.size());
  EXPECT_NE(first, named);  // Crucial, listed first, has one run; the Samsung fifteen
  EXPECT_TRUE(host.Errors().empty());
}

// Pixels of the dark ring around a noted run's badges.
int RingPixels(const QImage& picture) {
  int ring = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      ring += std::abs(pixel.red() - 60) < 8 && std::abs(pixel.green() - 60) < 8 && std::abs(pixel.blue() - 60) < 8;
    }
  return ring;
}

// The exported chart marks the noted runs as the window does: the same runs
// drawn again once one has a note gain its ringed badges.
TEST(ChartExport, MarksTheNotedRuns) {
  HistorySeed seed;
  RecordingHost host;
  for (int day = 1; day <= 4; ++day) seed.AddRun("A", Day(day), 100 * day);
  const int64_t last = seed.AddRun("A", Day(5), 500);
  const QString path = QString::fromStdString(seed.dir.File("points.png"));
  std::map<charts::HistoryChart, int> plain;
  for (const charts::HistoryChart chart : {charts::HistoryChart::Points, charts::HistoryChart::Mbs}) {
    ASSERT_EQ(ui::ExportChartPicture(seed.sql(), host, chart, "A", path), "");
    plain[chart] = RingPixels(QImage(path));
  }
  seed.AddNote(last, "Full, 4KB random", "host-cache", "the host may cache");
  for (const charts::HistoryChart chart : {charts::HistoryChart::Points, charts::HistoryChart::Mbs}) {
    ASSERT_EQ(ui::ExportChartPicture(seed.sql(), host, chart, "A", path), "");
    EXPECT_GT(RingPixels(QImage(path)) - plain[chart], 60);
  }
}

}  // namespace
}  // namespace zv::testing
