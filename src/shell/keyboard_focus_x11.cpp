/*
 * X11 implementation of the two focus helpers. Each one takes Qt's own display connection, sends
 * one property change or client message about the window, and flushes so that the request leaves
 * before control returns to Qt.
 */
#include <QWindow>

#include "shell/keyboard_focus.h"
#include "shell/window_manager.h"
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
  // PropModeReplace discards the type that Qt set, so the window is listed as normal only.
  XChangeProperty(display, static_cast<::Window>(window.winId()),
                  XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  XFlush(display);
  return ok();
}

Status activate_for_user(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  // A running manager that takes activation requests lists them.
  if (window_manager_supports("_NET_ACTIVE_WINDOW") != true) {
    return fail("no window manager takes the request");
  }
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = static_cast<::Window>(window.winId());
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;  // a direct user action
  // CurrentTime stands as the user's timestamp; l[2], the requester's currently active window,
  // stays 0 from the zeroed event.
  request.xclient.data.l[1] = CurrentTime;
  // Sent to the root window with the substructure masks, so that the window manager receives it
  // rather than the window.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  return ok();
}

}  // namespace orvane
