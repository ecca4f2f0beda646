#pragma once

#include <string>
#include <string_view>

namespace orvane {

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
