// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per data home: a second start on the same database would run
// beside the first, each overwriting the other's settings and test files.
// The first window listens on a local socket inside DATA (the user's own
// folder, which no one else may write, so no other user can answer in its
// place); a later start that reaches it asks it to come forward and leaves.

#include <QObject>
#include <QString>
#include <string>

class QLocalServer;
class QWidget;

namespace zv::ui {

// The socket's path for the DATA folder `data_folder`; empty when the path
// is too long for a local socket (the program then runs without the rule).
QString WindowSocketPath(const std::string& data_folder);

// True when a window listens at `socket_path`: it has been asked to come
// forward.
bool BringRunningWindowForward(const QString& socket_path);

class SingleWindow : public QObject {
  Q_OBJECT

 public:
  // Listens at `socket_path` (a socket left by a window that died is
  // replaced), raising `window` for every later start.
  SingleWindow(QWidget& window, const QString& socket_path);
  bool listening() const;

 signals:
  // A later start asked for the window.
  void broughtForward();

 private:
  void BringForward();

  QWidget& window_;
  QLocalServer* server_;
};

}  // namespace zv::ui
