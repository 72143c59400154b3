// zavodaz: the desktop program.

#include <QApplication>
#include <QIcon>

#include "shell/application.h"
#include "shell/ui/main_window.h"

int main(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName("zavodaz");
  QApplication::setApplicationDisplayName("Vorsk's Zavodaz Ururuvuzuz");
  QApplication::setWindowIcon(QIcon(":/zavodaz/zavodaz.svg"));

  zv::StartupOptions options;
  options.executable_path = QCoreApplication::applicationFilePath().toStdString();
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);

  zv::Application app;
  zv::ui::TMainForm window(app, options);
  window.show();
  return QApplication::exec();
}
