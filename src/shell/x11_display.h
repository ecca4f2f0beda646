#pragma once

// Xlib's display type, declared so that this header needs no Xlib.
struct _XDisplay;

namespace orvane {

// Qt's own X connection, for requests that must be ordered after Qt's; null
// on another platform. Main thread.
_XDisplay* qt_x11_display();

}  // namespace orvane
