#include "shell/single_instance.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include "core/system/log.h"
#include "shell/qt_text.h"

namespace orvane {
namespace {

// How long a second start waits for the instance that holds the lock to
// listen: it takes the lock a moment before its socket is up.
constexpr auto HAND_OVER_DEADLINE = std::chrono::seconds(10);
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);
// A start's message: its arguments, its folder and a tray item.
constexpr qsizetype MAX_MESSAGE_BYTES = 64 * 1024;

std::optional<std::string> handed_tray_item(const QByteArray& message) {
  if (message.size() > MAX_MESSAGE_BYTES) return std::nullopt;
  const QJsonValue tray = QJsonDocument::fromJson(message).object().value("tray");
  if (!tray.isString()) return std::nullopt;
  return utf8(tray.toString());
}

}  // namespace

SingleInstance::SingleInstance(std::string identifier) : identifier_(std::move(identifier)) {}

SingleInstance::Role SingleInstance::start(const std::optional<std::string>& tray_item) {
  const auto folder = private_instance_folder();
  if (!folder) {
    write_log("single instance: " + folder.error());
    return Role::Alone;
  }
  socket_path_ = qstring(*folder + "/" + identifier_ + ".sock");
  lock_path_ = *folder + "/" + identifier_ + ".lock";
  const auto deadline = std::chrono::steady_clock::now() + HAND_OVER_DEADLINE;
  for (;;) {
    auto taken = InstanceLock::take(lock_path_);
    if (taken) {
      lock_ = std::move(*taken);
      return become_running();
    }
    if (!taken.error().held) {
      write_log("single instance: " + taken.error().error);
      return Role::Alone;
    }
    // Another start holds the lock: hand over once its socket answers.
    QLocalSocket socket;
    socket.connectToServer(socket_path_);
    if (socket.waitForConnected(1000)) {
      if (!peer_is_same_user(socket.socketDescriptor())) {
        write_log("single instance: the socket's owner is another user");
        return Role::Alone;
      }
      // Of what is handed over only the tray item is used; else the running
      // instance only learns that the program was started again.
      QJsonObject message{{"args", QJsonArray::fromStringList(QCoreApplication::arguments())},
                          {"cwd", QDir::currentPath()}};
      if (tray_item) message.insert("tray", qstring(*tray_item));
      socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact));
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
      return Role::HandedOver;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // A running instance that never listens still counts: a second island
      // beside it would be worse than none.
      write_log("single instance: the running instance does not answer");
      return Role::HandedOver;
    }
    std::this_thread::sleep_for(RETRY_PAUSE);
  }
}

SingleInstance::Role SingleInstance::become_running() {
  // Holding the lock, whatever is at the socket's path was left by an
  // instance that ended without removing it.
  QFile::remove(socket_path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socket_path_)) {
    write_log("single instance: " + utf8(server_.errorString()));
    return Role::Running;
  }
  accept_connections();
  return Role::Running;
}

void SingleInstance::accept_connections() {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (!peer_is_same_user(socket->socketDescriptor())) {
        socket->abort();
        continue;
      }
      // The message ends when the other start disconnects.
      auto received = std::make_shared<QByteArray>();
      connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
        received->append(socket->readAll());
        if (received->size() > MAX_MESSAGE_BYTES) socket->abort();
      });
      connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
        received->append(socket->readAll());
        if (on_second_start_) on_second_start_(handed_tray_item(*received));
      });
    }
  });
}

}  // namespace orvane
