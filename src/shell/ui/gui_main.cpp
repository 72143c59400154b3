// zavodaz: the desktop program.

#include <QApplication>
#include <QIcon>

#include "shell/application.h"
#include "shell/ui/main_window.h"

int main(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  // The title goes into message boxes, not window titles: the platform would
  // append it to the main window's own caption.
  QApplication::setApplicationName("zavodaz");
  QApplication::setWindowIcon(QIcon(":/zavodaz/zavodaz.png"));

  zv::StartupOptions options;
  options.executable_path = QCoreApplication::applicationFilePath().toStdString();
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);

  zv::Application app;
  zv::ui::TMainForm window(app, options);
  window.show();
  return QApplication::exec();
}
