// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz: the desktop program.

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/ui/chart_export.h"
#include "shell/ui/main_window.h"
#include "shell/ui/single_window.h"

namespace {

std::vector<std::string> ArgumentsOf(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

// perf/window_start sets ZAVODAZ_FIRST_PAINT_SINCE to its CLOCK_REALTIME
// nanoseconds at launch: the program prints the time to its first painted
// frame and quits, so start-up is measured from outside the code it times.
class FirstPaintReport : public QObject {
 public:
  FirstPaintReport(QWidget& window, long long launched_ns) : QObject(&window), launched_ns_(launched_ns) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      // After this paint has been drawn, not when it is asked for.
      QTimer::singleShot(0, this, [this] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const long long now_ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
        std::printf("first paint %.1f ms\n", static_cast<double>(now_ns - launched_ns_) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  long long launched_ns_;
  bool reported_ = false;
};

void ReportFirstPaint(QWidget& window) {
  const QByteArray since = qgetenv("ZAVODAZ_FIRST_PAINT_SINCE");
  bool valid = false;
  const long long launched_ns = since.toLongLong(&valid);
  if (valid) new FirstPaintReport(window, launched_ns);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  if (const zv::InformationRequest request = zv::ReadInformationRequest(arguments);
      request != zv::InformationRequest::None) {
    std::fputs(zv::InformationText(request, qVersion()).c_str(), stdout);
    return 0;
  }
  // A chart export runs for scripts and servers: no display is needed and
  // none is used, whatever the session names.
  const bool export_chart = zv::ReadChartExportArguments(arguments).requested;
  if (export_chart) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zv::ui::QuietQtNotes();
  }

  QApplication qt_app(argc, argv);
  // The title goes into message boxes, not window titles: the platform would
  // append it to the main window's own caption.
  QApplication::setApplicationName("zavodaz");

  // The arguments that Qt leaves: its own (-platform, -style ...) are gone.
  zv::StartupOptions options;
  options.executable_path = QCoreApplication::applicationFilePath().toStdString();
  options.arguments = ArgumentsOf(argc, argv);
  if (export_chart) return zv::ui::RunChartExport(options);
  QApplication::setWindowIcon(QIcon(":/zavodaz/zavodaz.png"));

  // A window already open on this data home comes forward instead.
  if (zv::ui::BringRunningWindowForward(zv::ui::WindowSocketPath(zv::ResolveDataHome(options) + "/DATA"))) return 0;

  zv::Application app;
  zv::ui::TMainForm window(app, options);
  new zv::ui::SingleWindow(window, zv::ui::WindowSocketPath(app.DataFolder()));
  window.show();
  ReportFirstPaint(window);
  return QApplication::exec();
}
