#pragma once

#include <optional>
#include <string>
#include <vector>

#include "instance/instance_lock.h"

namespace orvane {

// A start's claim to be the one running instance for this user and
// application identifier. The running instance holds a lock file beside its
// local socket in a folder only this user can reach, found from the user
// alone (private_folder.h); the lock is taken before the socket listens, so
// of two starts at the same moment exactly one runs. Needs no application
// object, display or Qt: a later start hands over before any of them is
// loaded.
class InstanceClaim {
 public:
  explicit InstanceClaim(std::string identifier);

  enum class Role {
    Running,     // this start is the running instance
    HandedOver,  // another instance took this start's arguments: end with 0
    Alone,       // single instance is unavailable (a log line says why): run anyway
  };
  // Takes the lock and so becomes the running instance, or hands this start's
  // arguments, working folder and tray item to the running one, but only
  // when it runs as this user.
  Role start(const std::optional<std::string>& tray_item, const std::vector<std::string>& args);

  // Whether this start holds the lock; the socket's path where it listens.
  bool running() const { return lock_.has_value(); }
  const std::string& socket_path() const { return socket_path_; }

 private:
  std::string identifier_;
  std::string socket_path_;
  std::optional<InstanceLock> lock_;
};

}  // namespace orvane
