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
#include <QTimer>

#include "core/system/log.h"
#include "shell/qt_text.h"

namespace orvane {
namespace {

// How long a second start waits for the instance that holds the lock to
// listen: it takes the lock a moment before its socket is up.
constexpr auto HAND_OVER_DEADLINE = std::chrono::seconds(10);
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);
// A start's message: its arguments, its folder and a tray item, as one
// compact JSON object and a "\n" (an older start ends it by disconnecting).
constexpr qsizetype MAX_MESSAGE_BYTES = 64 * 1024;
// A start connects, writes its message at once and leaves, so only starts at
// the same moment overlap; more connections than this at once are refused.
// Each open one holds a descriptor and up to MAX_MESSAGE_BYTES.
constexpr int MAX_OPEN_CONNECTIONS = 8;
// A start's message is written right after connecting: a connection still
// without a whole message this long after it came is ended, idle or not.
constexpr auto MESSAGE_DEADLINE = std::chrono::seconds(2);

// What a start handed over: only its tray item is used.
struct HandedStart {
  std::optional<std::string> tray_item;
};

// None when the message is no JSON object.
std::optional<HandedStart> read_message(const QByteArray& message) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(message, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonValue tray = document.object().value("tray");
  if (!tray.isString()) return HandedStart{};
  return HandedStart{utf8(tray.toString())};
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
      if (open_connections_ >= MAX_OPEN_CONNECTIONS ||
          !peer_is_same_user(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      ++open_connections_;
      connect(socket, &QObject::destroyed, this, [this] { --open_connections_; });
      receive_message(socket);
    }
  });
}

void SingleInstance::receive_message(QLocalSocket* socket) {
  struct Incoming {
    QByteArray bytes;
    bool done = false;
  };
  auto incoming = std::make_shared<Incoming>();
  // Hands the message over once, when it is a JSON object; ends the connection.
  const auto finish = [this, socket, incoming](qsizetype end) {
    incoming->done = true;
    const auto start = read_message(incoming->bytes.first(end));
    socket->abort();
    if (start && on_second_start_) on_second_start_(start->tray_item);
  };
  QTimer::singleShot(MESSAGE_DEADLINE, socket, [socket, incoming] {
    incoming->done = true;
    socket->abort();
  });
  connect(socket, &QLocalSocket::readyRead, socket, [socket, incoming, finish] {
    if (incoming->done) return;
    // Never more than one byte past the bound is kept.
    incoming->bytes.append(socket->read(MAX_MESSAGE_BYTES + 1 - incoming->bytes.size()));
    if (const qsizetype end = incoming->bytes.indexOf('\n'); end >= 0) {
      finish(end);
    } else if (incoming->bytes.size() > MAX_MESSAGE_BYTES) {
      incoming->done = true;
      socket->abort();
    }
  });
  // An older start's message ends when it disconnects; one cut short by the
  // deadline or the bound is already done, and dropped.
  connect(socket, &QLocalSocket::disconnected, this, [socket, incoming, finish] {
    if (incoming->done) return;
    incoming->bytes.append(socket->read(MAX_MESSAGE_BYTES + 1 - incoming->bytes.size()));
    const qsizetype end = incoming->bytes.indexOf('\n');
    if (end >= 0 || incoming->bytes.size() <= MAX_MESSAGE_BYTES) {
      finish(end >= 0 ? end : incoming->bytes.size());
    }
  });
}

}  // namespace orvane
