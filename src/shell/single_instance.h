#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include "shell/instance_guard.h"

namespace orvane {

// One running instance per user and application identifier. The running
// instance holds a lock file beside its local socket in a folder only this
// user can reach; the lock is taken before the socket listens, so of two
// starts at the same moment exactly one runs. Main thread; `start` comes
// before the application object, `listen` after it.
class SingleInstance final : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(std::string identifier);

  enum class Role {
    Running,     // this start is the running instance
    HandedOver,  // another instance took this start's arguments: end with 0
    Alone,       // single instance is unavailable (a log line says why): run anyway
  };
  // Takes the lock and so becomes the running instance, or hands this start's
  // arguments, working folder and tray item to the running one, but only
  // when it runs as this user. Needs no application object or display.
  Role start(const std::optional<std::string>& tray_item, const std::vector<std::string>& args);
  // The running instance's side: listens for later starts. Once the
  // application object exists, after `start` gave Running.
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

  std::string identifier_;
  QString socket_path_;
  std::string lock_path_;
  std::optional<InstanceLock> lock_;
  int open_connections_ = 0;  // before server_: its sockets count down as they go
  QLocalServer server_;
  SecondStart on_second_start_;
};

}  // namespace orvane
