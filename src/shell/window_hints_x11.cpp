#include "shell/window_hints.h"
#include "shell/window_manager.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

Status set_skip_taskbar(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const auto id = static_cast<::Window>(window.winId());
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom skip[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  if (!window.isVisible()) {
    // Before mapping, the property itself; the shell keeps entries it finds.
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(skip), 2);
  } else {
    // A mapped window asks the window manager.
    request_window_states(display, id, true, skip[0], skip[1]);
  }
  XFlush(display);
  return ok();
}

Status set_no_shadow(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const auto id = static_cast<::Window>(window.winId());
  write_no_shadow(display, id);
  XFlush(display);
  return ok();
}

}  // namespace orvane
