#pragma once

namespace orvane {

// On a Wayland session, Qt's X11 platform (XWayland) unless one is chosen by
// name; one log line says so. Before the application object exists.
void prefer_xwayland();

}  // namespace orvane
