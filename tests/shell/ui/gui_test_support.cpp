// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/gui_test_support.h"

#include <filesystem>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include "shell/ui/main_window.h"

namespace zv::testing {

// Polls every 20 ms from the event loop, so boxes opened in a nested loop are answered while the
// code that opened them waits.
MessageBoxAnswerer::MessageBoxAnswerer() {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::AnswerOpenBoxes);
  timer_.start(20);
}

// The text is recorded before answering; a box with a Yes button gets Yes, any other box is
// accepted.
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

// Without the tmpfs mount the constructor returns early with no window, so ok() is false and
// skip_reason() gives the mount's reason.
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

// The working directory is switched to folder only while the window is constructed, then set back
// to where it was, so later tests and relative paths see the earlier directory.
std::unique_ptr<ui::TMainForm> StartWindowIn(const std::string& folder, Application& app, const StartupOptions& options) {
  std::error_code error;
  const std::filesystem::path started_from = std::filesystem::current_path(error);
  std::filesystem::current_path(folder, error);
  auto window = std::make_unique<ui::TMainForm>(app, options);
  std::filesystem::current_path(started_from, error);
  return window;
}

// Members are destroyed after this body in reverse order (window, then app, boxes, drive, data),
// so closing here runs the window's close handling while the app and the mounted drive still
// exist.
GuiFixture::~GuiFixture() {
  if (window) window->close();
}

// Null when no child has that name or it is neither a spin box nor a line edit.
QLineEdit* EditOf(QWidget* window, const char* name) {
  QWidget* control = window->findChild<QWidget*>(name);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->findChild<QLineEdit*>();
  return qobject_cast<QLineEdit*>(control);
}

// done is checked before each pump, so it returns true at once when it already holds; with seconds
// 5 it gives up once more than 5000 ms have elapsed.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    // Events are pumped for up to 50 ms, then a 5 ms sleep keeps the loop from spinning hard.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return true;
}

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2B, 0x2B, 0x2B), text(0xE8, 0xE8, 0xE8), base(0x1E, 0x1E, 0x1E);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
  p.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xC6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
  // Disabled text roles get a grey of their own so disabled controls stay distinct from enabled
  // ones.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  return p;
}

// The current application palette is saved before the new one is set, and the destructor puts it
// back so later tests see the original.
Scheme::Scheme(const QPalette& palette) : saved(QApplication::palette()) { QApplication::setPalette(palette); }
Scheme::~Scheme() { QApplication::setPalette(saved); }

}  // namespace zv::testing
