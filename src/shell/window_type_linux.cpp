#include <QWindow>

#include "shell/window_type.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

Status mark_as_ordinary_window(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  XChangeProperty(display, static_cast<::Window>(window.winId()),
                  XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  XFlush(display);
  return ok();
}

}  // namespace orvane
