#include "shell/single_instance.h"

#include <chrono>
#include <memory>
#include <thread>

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

SingleInstance::Role SingleInstance::start(const std::optional<std::string>& tray_item,
                                           const std::vector<std::string>& args) {
  const auto folder = private_instance_folder();
  if (!folder) {
    write_log("single instance: " + folder.error());
    return Role::Alone;
  }
  socket_path_ = qstring(*folder + "/" + identifier_ + ".sock");
  lock_path_ = *folder + "/" + identifier_ + ".lock";
  // Of what is handed over only the tray item is used; else the running
  // instance only learns that the program was started again. One compact
  // JSON object ended by a line feed.
  QJsonArray handed_args;
  for (const std::string& arg : args) handed_args.append(qstring(arg));
  QJsonObject fields{{"args", handed_args}, {"cwd", QDir::currentPath()}};
  if (tray_item) fields.insert("tray", qstring(*tray_item));
  const std::string message =
      QJsonDocument(fields).toJson(QJsonDocument::Compact).toStdString() + "\n";
  const std::string socket_path = utf8(socket_path_);
  const auto deadline = std::chrono::steady_clock::now() + HAND_OVER_DEADLINE;
  for (;;) {
    auto taken = InstanceLock::take(lock_path_);
    if (taken) {
      lock_ = std::move(*taken);
      return Role::Running;
    }
    if (!taken.error().held) {
      write_log("single instance: " + taken.error().error);
      return Role::Alone;
    }
    // Another start holds the lock: hand over once its socket answers.
    switch (hand_over(socket_path, message)) {
      case HandOver::Delivered:
        return Role::HandedOver;
      case HandOver::OtherUser:
        write_log("single instance: the socket's owner is another user");
        return Role::Alone;
      case HandOver::NotListening:
      case HandOver::Failed:
        break;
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

void SingleInstance::listen() {
  if (lock_) become_running();
}

void SingleInstance::become_running() {
  // Holding the lock, whatever is at the socket's path was left by an
  // instance that ended without removing it.
  QFile::remove(socket_path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socket_path_)) {
    write_log("single instance: " + utf8(server_.errorString()));
    return;
  }
  accept_connections();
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
