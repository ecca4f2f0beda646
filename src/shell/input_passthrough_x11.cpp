#include "shell/input_passthrough.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

Status set_input_passthrough(QWindow& window, bool pass_through) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const auto id = static_cast<::Window>(window.winId());
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(display, &event_base, &error_base))
    return fail("the X server has no shape extension");
  if (pass_through) {
    // An empty input shape: every click goes to the window below.
    XShapeCombineRectangles(display, id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  } else {
    // No input shape at all: the input area follows the window's size.
    XShapeCombineMask(display, id, ShapeInput, 0, 0, 0L, ShapeSet);
  }
  XFlush(display);
  return ok();
}

}  // namespace orvane
