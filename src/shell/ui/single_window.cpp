// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/single_window.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <sys/un.h>

namespace zv::ui {

QString WindowSocketPath(const std::string& data_folder) {
  if (data_folder.empty()) return {};
  const QString path = QString::fromStdString(data_folder) + "/window.socket";
  if (path.toLocal8Bit().size() >= qsizetype(sizeof(sockaddr_un::sun_path))) return {};
  return path;
}

bool BringRunningWindowForward(const QString& socket_path) {
  if (socket_path.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(socket_path);
  if (!socket.waitForConnected(1000)) return false;
  socket.write("raise\n");
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

SingleWindow::SingleWindow(QWidget& window, const QString& socket_path)
    : QObject(&window), window_(window), server_(new QLocalServer(this)) {
  if (socket_path.isEmpty()) return;
  // Only this user may connect: the window is theirs.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socket_path)) {
    // No window answered there (the caller asked first), so what stands at
    // the name is a socket left by one that died.
    QLocalServer::removeServer(socket_path);
    server_->listen(socket_path);
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_->nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
      BringForward();
    }
  });
}

bool SingleWindow::listening() const { return server_->isListening(); }

void SingleWindow::BringForward() {
  window_.show();
  window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
  window_.raise();
  window_.activateWindow();
  emit broughtForward();
}

}  // namespace zv::ui
