#include <algorithm>
#include <vector>

#include <QWindow>

#include "shell/keyboard_focus.h"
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

namespace {

// One window id or atom list of a root window property.
std::vector<unsigned long> root_values(::Display* display, ::Window on, const char* name,
                                       Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, on, XInternAtom(display, name, False), 0, 4096, False, type,
                         &actual, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

// A running manager that takes activation requests: its check window names
// itself (one left by a manager that ended does not), and it lists them.
bool manager_takes_activation(::Display* display) {
  const ::Window root = DefaultRootWindow(display);
  const auto check = root_values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.size() != 1 ||
      root_values(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check) {
    return false;
  }
  const auto supported = root_values(display, root, "_NET_SUPPORTED", XA_ATOM);
  return std::ranges::find(supported, XInternAtom(display, "_NET_ACTIVE_WINDOW", False)) !=
         supported.end();
}

}  // namespace

Status activate_for_user(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  if (!manager_takes_activation(display)) return fail("no window manager takes the request");
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = static_cast<::Window>(window.winId());
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;  // a direct user action
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  return ok();
}

}  // namespace orvane
