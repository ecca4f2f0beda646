#include "shell/single_instance.h"

#include <chrono>
#include <memory>

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include "core/system/log.h"
#include "instance/hand_over_message.h"
#include "instance/peer_check.h"
#include "shell/qt_text.h"

namespace orvane {
namespace {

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

}  // namespace

SingleInstance::SingleInstance(InstanceClaim claim)
    : claim_(std::move(claim)), socket_path_(qstring(claim_.socket_path())) {}

void SingleInstance::listen() {
  if (claim_.running()) become_running();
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
    const auto start = read_hand_over_message(
        std::string_view(incoming->bytes.constData(), static_cast<std::size_t>(end)));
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
