/*
 * Reads 32-bit window properties, writes the shadow mark and sends state requests to the window
 * manager through Xlib. A manager counts as running only when the root's check window names itself
 * back; only then is a hint looked up among the atoms the root lists as supported.
 */
#include <algorithm>
#include <string>

#include "shell/window_manager.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with our own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#undef None
#undef Bool
#undef Status

namespace orvane {
namespace {

Atom atom(::Display* display, std::string_view name) {
  // The view may lack a terminating NUL, so a string is built; the atom is created if it does not
  // exist yet.
  return XInternAtom(display, std::string(name).c_str(), False);
}

// The window a running manager names as its own, checked both ways as the
// standard asks, so that one left behind by a manager that ended is not taken.
bool manager_runs(::Display* display) {
  const auto named =
      x_property_items(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  // For example, the root names window 0x400001, whose own property must hold exactly 0x400001. A
  // manager that ended leaves no such window, so the second read comes back empty and the check
  // fails.
  return named.size() == 1 &&
         x_property_items(display, named[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == named;
}

}  // namespace

std::vector<unsigned long> x_property_items(_XDisplay* display, unsigned long window,
                                            std::string_view name, unsigned long type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // Reads at most 4096 32-bit units and ignores anything after them; a failed read, no data or
  // another format leaves the result empty.
  if (XGetWindowProperty(display, window, atom(display, name), 0, 4096, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

void write_no_shadow(_XDisplay* display, unsigned long window) {
  const long none = 0;
  XChangeProperty(display, window, atom(display, "_COMPTON_SHADOW"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&none), 1);
}

void request_window_states(_XDisplay* display, unsigned long window, bool add, unsigned long first,
                           unsigned long second) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = atom(display, "_NET_WM_STATE");
  request.xclient.format = 32;
  // 1 adds the states and 0 removes them.
  request.xclient.data.l[0] = add ? 1 : 0;
  request.xclient.data.l[1] = static_cast<long>(first);
  request.xclient.data.l[2] = static_cast<long>(second);
  request.xclient.data.l[3] = 1;  // from an application
  // Sent to the root with the substructure masks, where a window manager receives such requests.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

std::optional<bool> window_manager_supports(std::string_view hint) {
  ::Display* display = qt_x11_display();
  if (!display || !manager_runs(display)) return std::nullopt;
  const auto supported =
      x_property_items(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
  return std::ranges::find(supported, atom(display, hint)) != supported.end();
}

bool window_manager_lacks_above() {
  // Only an explicit false counts: with no display or no manager, supports gives none, and this
  // returns false.
  return window_manager_supports("_NET_WM_STATE_ABOVE") == false;
}

}  // namespace orvane
