/*
 * Reads the peer's credentials with SO_PEERCRED and compares its user id with this process's
 * effective one; a failed read gives false.
 */
#include <sys/socket.h>
#include <unistd.h>

#include "instance/peer_check.h"

namespace orvane {

bool peer_is_same_user(long long socket_descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (::getsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
      0) {
    return false;
  }
  return peer.uid == ::geteuid();
}

}  // namespace orvane
