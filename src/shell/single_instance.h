#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include "instance/instance_claim.h"

namespace orvane {

// The running instance's side of the single instance: it listens at the
// socket of the claim it was given, once that claim holds the lock. Main
// thread, once the application object exists.
class SingleInstance final : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(InstanceClaim claim);

  // Listens for later starts, when the claim made this start the running one.
  void listen();
  // Each later start calls back on the main thread, once the event loop runs,
  // with the tray item it handed over: once per whole message that is a JSON
  // object, never for a connection that is refused, cut off or malformed.
  using SecondStart = std::function<void(const std::optional<std::string>& tray_item)>;
  void on_second_start(SecondStart callback) { on_second_start_ = std::move(callback); }

 private:
  void become_running();
  void accept_connections();
  void receive_message(QLocalSocket* socket);

  InstanceClaim claim_;
  QString socket_path_;
  int open_connections_ = 0;  // before server_: its sockets count down as they go
  QLocalServer server_;
  SecondStart on_second_start_;
};

}  // namespace orvane
