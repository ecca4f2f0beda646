#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

struct OwnedDisplay;

// Whether the window system Qt is about to use can be reached: Qt itself
// aborts when it cannot. Before the application object exists. The
// connection it opened comes back (null where Qt checks for itself), to be
// closed once Qt has its own: an X server with no other client resets itself
// when its last connection closes, and Qt's would wait for the reset.
std::expected<std::unique_ptr<OwnedDisplay>, std::string> check_window_system();
// The names of the extensions the X server of the connection offers.
std::vector<std::string> x_server_extensions(const OwnedDisplay& connection);

}  // namespace orvane
