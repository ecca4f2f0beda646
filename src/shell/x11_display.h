#pragma once

// Xlib's display type, declared so that this header needs no Xlib.
struct _XDisplay;

namespace orvane {

// Qt's own X connection, for requests that must be ordered after Qt's; null
// on another platform. Main thread.
_XDisplay* qt_x11_display();

// An X connection of its own, for asking from any thread without waiting on
// Qt's; closed when it goes, null when none could be opened.
struct OwnedDisplay {
  _XDisplay* display;
  OwnedDisplay();
  ~OwnedDisplay();
  OwnedDisplay(const OwnedDisplay&) = delete;
  OwnedDisplay& operator=(const OwnedDisplay&) = delete;
};

}  // namespace orvane
