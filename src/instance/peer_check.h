#pragma once

namespace orvane {

// True when the process at the other end of the connected local socket runs
// as the same user as this one.
bool peer_is_same_user(long long socket_descriptor);

}  // namespace orvane
