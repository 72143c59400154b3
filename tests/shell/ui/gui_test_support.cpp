#include "shell/ui/gui_test_support.h"

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>

#include "shell/ui/main_window.h"

namespace zv::testing {

MessageBoxAnswerer::MessageBoxAnswerer() {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::AnswerOpenBoxes);
  timer_.start(20);
}

void MessageBoxAnswerer::AnswerOpenBoxes() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || !box->isVisible()) continue;
    texts.append(box->text());
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
      yes->click();
    else
      box->accept();
  }
}

GuiFixture::GuiFixture(std::vector<std::string> arguments)
    : data("zv-gui-data"), drive(ScratchMount::Tmpfs(kDriveBytes)) {
  if (!drive.ok()) return;
  // The per-user store goes below the scratch folder, not the user's own.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(data.File("config")));
  StartupOptions options;
  options.data_dir = data.path();
  options.executable_path = data.File("bin/zavodaz");
  options.arguments = std::move(arguments);
  window = StartWindowIn(drive.path(), app, options);
}

std::unique_ptr<ui::TMainForm> StartWindowIn(const std::string& folder, Application& app, const StartupOptions& options) {
  std::error_code error;
  const std::filesystem::path started_from = std::filesystem::current_path(error);
  std::filesystem::current_path(folder, error);
  auto window = std::make_unique<ui::TMainForm>(app, options);
  std::filesystem::current_path(started_from, error);
  return window;
}

GuiFixture::~GuiFixture() {
  if (window) window->close();
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace zv::testing
