#include "shell/x11_display.h"

#include <QGuiApplication>

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xlib.h>

namespace orvane {

::Display* qt_x11_display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

OwnedDisplay::OwnedDisplay() : display(XOpenDisplay(nullptr)) {}

OwnedDisplay::~OwnedDisplay() {
  if (display) XCloseDisplay(display);
}

}  // namespace orvane
