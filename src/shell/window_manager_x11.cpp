#include <algorithm>
#include <optional>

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

// The window a running manager names as its own, checked both ways as the
// standard asks, so that one left behind by a manager that ended is not taken.
std::optional<::Window> manager_check_window(::Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto read = [&](::Window on) -> std::optional<::Window> {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<::Window> found;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1) {
      found = *reinterpret_cast<const unsigned long*>(data);
    }
    if (data) XFree(data);
    return found;
  };
  const auto named = read(DefaultRootWindow(display));
  if (!named || read(*named) != named) return std::nullopt;
  return named;
}

}  // namespace

bool window_manager_lacks_above() {
  ::Display* display = qt_x11_display();
  if (!display || !manager_check_window(display)) return false;
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    listed = std::find(atoms, atoms + count, above) != atoms + count;
  }
  if (data) XFree(data);
  return !listed;
}

}  // namespace orvane
