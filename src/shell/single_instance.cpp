#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include "shell/qt_text.h"

namespace orvane {

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

QString SingleInstance::name_for(std::string_view identifier) {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  if (user.isEmpty()) user = QStringLiteral("user");
  return qstring(identifier) + QLatin1Char('-') + user;
}

bool SingleInstance::hand_over() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(1000)) return false;
  // What is handed over is never used; the running instance only learns that
  // the program was started again.
  QJsonObject message{{"args", QJsonArray::fromStringList(QCoreApplication::arguments())},
                      {"cwd", QDir::currentPath()}};
  socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact));
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return true;
}

Status SingleInstance::listen(std::function<void()> on_second_start) {
  on_second_start_ = std::move(on_second_start);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name_)) {
    // Taken: by an instance that started at the same moment, or by a
    // crashed one's leftover socket, which nobody answers on.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(1000)) return fail("another instance is running");
    QLocalServer::removeServer(name_);
    if (!server_.listen(name_)) return fail(utf8(server_.errorString()));
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
      if (on_second_start_) on_second_start_();
    }
  });
  return ok();
}

}  // namespace orvane
