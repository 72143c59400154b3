// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Support for window tests: answers every message box as it opens (keeping
// its text) so runs that report through boxes do not block, and starts the
// main window on scratch folders.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QStringList>
#include <ostream>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.h"
#include "support/recording_host.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class QLineEdit;

namespace zv::ui {
class TMainForm;
}

namespace zv::testing {

class MessageBoxAnswerer : public QObject {
 public:
  MessageBoxAnswerer();
  QStringList texts;  // every box's text, in order

 private:
  void AnswerOpenBoxes();
  QTimer timer_;
};

// The main window of `app`, started from `folder` as a user starts it from a
// folder on the drive to measure: that folder is its first drive under test.
std::unique_ptr<ui::TMainForm> StartWindowIn(const std::string& folder, Application& app, const StartupOptions& options);

// A main window over a fresh data folder whose first drive under test is a
// tmpfs of its own, so no test touches a benchmark folder it did not make.
// Without the mount there is no window: start each test with
//   GuiFixture f;
//   if (!f.ok()) GTEST_SKIP() << f.skip_reason();
struct GuiFixture {
  // Room for both 1 GiB test files.
  static constexpr uint64_t kDriveBytes = uint64_t(3) << 30;

  explicit GuiFixture(std::vector<std::string> arguments = {});
  ~GuiFixture();
  bool ok() const { return window != nullptr; }
  std::string skip_reason() const { return drive.skip_reason(); }

  TempDir data;
  ScratchMount drive;
  MessageBoxAnswerer boxes;
  Application app;
  std::unique_ptr<ui::TMainForm> window;
};

// Records like RecordingHost and keeps windows painting when a run pumps.
class PumpingHost : public RecordingHost {
 public:
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    QCoreApplication::processEvents();
  }
};

// Counts what a user would see happen to a window.
struct WindowEvents : QObject {
  explicit WindowEvents(QWidget& window) { window.installEventFilter(this); }
  int shows = 0, hides = 0, moves = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    shows += event->type() == QEvent::Show;
    hides += event->type() == QEvent::Hide;
    moves += event->type() == QEvent::Move;
    return false;
  }
};

// A dark desktop scheme, as a dark theme gives it to Qt.
QPalette DarkPalette();

// The application's palette for the scope of a test.
struct Scheme {
  explicit Scheme(const QPalette& palette);
  ~Scheme();
  QPalette saved;
};

// The text field of a control: a line edit, or a spin box's own.
QLineEdit* EditOf(QWidget* window, const char* name);

// Processes events until `done` holds or `seconds` pass; true when it held.
bool WaitUntil(const std::function<bool()>& done, int seconds);

}  // namespace zv::testing
