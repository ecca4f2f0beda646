#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvane {

// The operating-system side of the single instance: a folder only this user
// can reach, a lock whose holder is the running instance, and the user behind
// the other end of a local socket.

// The user's runtime folder (XDG_RUNTIME_DIR) when it is a folder of this
// user's that no one else may enter; otherwise "orvane-{uid}" in the
// temporary folder, made with mode 0700 when missing. A folder there that
// another user made, or that others may enter, is refused.
std::expected<std::string, std::string> private_instance_folder();

// An exclusive lock on a file, held for the life of the object; the system
// lets go of it when the process ends, however it ends.
class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Takes the lock without waiting: the lock, or an error whose `held` says
  // that another process holds it.
  struct Refusal {
    bool held = false;
    std::string error;
  };
  static std::expected<InstanceLock, Refusal> take(const std::string& path);

 private:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// True when the process at the other end of the connected local socket runs
// as the same user as this one.
bool peer_is_same_user(long long socket_descriptor);

// What became of a message for the instance listening at a local socket.
enum class HandOver {
  Delivered,     // written whole to a listener of this user
  NotListening,  // nobody accepts there (yet)
  OtherUser,     // the listener runs as another user: nothing was written
  Failed,        // the connection broke or stalled
};

// Connects to the local socket at the path and writes the message to it
// whole. Needs no application object or event loop, so a second start can
// hand over before it opens the window system; each wait is bounded.
HandOver hand_over(const std::string& socket_path, std::string_view message);

}  // namespace orvane
