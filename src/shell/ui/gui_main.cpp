// zavodaz: the desktop program.

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/ui/chart_export.h"
#include "shell/ui/main_window.h"

namespace {

std::vector<std::string> ArgumentsOf(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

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

  zv::Application app;
  zv::ui::TMainForm window(app, options);
  window.show();
  return QApplication::exec();
}
