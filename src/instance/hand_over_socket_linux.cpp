/*
 * Delivers a message to a running instance over a Unix stream socket without blocking. A
 * nonblocking connect is finished by waiting with poll, the listener's user is checked, and then
 * send is repeated until every byte is out. Each wait is bounded by WAIT_MS, and OwnedSocket
 * closes the descriptor on every return.
 */
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "instance/hand_over_socket.h"
#include "instance/peer_check.h"

namespace orvane {
namespace {

// How long one connect or write may wait for the running instance.
constexpr int WAIT_MS = 1000;

// Closes the socket on every way out of hand_over; copying is deleted so that the descriptor is
// closed once.
struct OwnedSocket {
  int descriptor;
  explicit OwnedSocket(int d) : descriptor(d) {}
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  ~OwnedSocket() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

// Waits up to WAIT_MS for the socket to take output, restarting poll after a signal. A timeout, or
// readiness without POLLOUT such as an error alone, gives false.
bool wait_writable(int descriptor) {
  pollfd entry{descriptor, POLLOUT, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, WAIT_MS);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

HandOver hand_over(const std::string& socket_path, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its NUL must fit in sun_path, else it cannot be addressed.
  if (socket_path.size() >= sizeof address.sun_path) return HandOver::Failed;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const OwnedSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.descriptor < 0) return HandOver::Failed;
  if (::connect(socket.descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
      0) {
    // A full backlog (EAGAIN) is a listener that does not accept yet.
    if (errno != EINPROGRESS) return HandOver::NotListening;
    int error = 0;
    socklen_t size = sizeof error;
    if (!wait_writable(socket.descriptor) ||
        ::getsockopt(socket.descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return HandOver::NotListening;
  }
  // Checked before any byte is sent, so a listener of another user receives nothing.
  if (!peer_is_same_user(socket.descriptor)) return HandOver::OtherUser;
  while (!message.empty()) {
    const ssize_t written = ::send(socket.descriptor, message.data(), message.size(), MSG_NOSIGNAL);
    if (written > 0) {
      message.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (!wait_writable(socket.descriptor)) return HandOver::Failed;
    } else {
      return HandOver::Failed;
    }
  }
  return HandOver::Delivered;
}

}  // namespace orvane
