#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "core/system/log.h"
#include "shell/window_shapes.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#undef None
#undef Bool
#undef Status

namespace orvane {
namespace {

// The selection a compositing manager owns for the default screen.
Atom compositing_selection(::Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XInternAtom(display, name.c_str(), False);
}

bool compositing(::Display* display) {
  return XGetSelectionOwner(display, compositing_selection(display)) != 0;
}

void set_kind(::Display* display, ::Window id, int kind,
              const std::optional<std::vector<ShapeRect>>& rects) {
  if (!rects) {
    // No shape: the window's own rectangle.
    XShapeCombineMask(display, id, kind, 0, 0, 0L, ShapeSet);
    return;
  }
  std::vector<XRectangle> list;
  list.reserve(rects->size());
  for (const ShapeRect& rect : *rects) {
    list.push_back({static_cast<short>(rect.x), static_cast<short>(rect.y),
                    static_cast<unsigned short>(rect.width),
                    static_cast<unsigned short>(rect.height)});
  }
  XShapeCombineRectangles(display, id, kind, 0, 0, list.data(), static_cast<int>(list.size()),
                          ShapeSet, YXBanded);
}

// The window's top-level ancestor: its frame where a window manager framed it.
::Window top_level(::Display* display, ::Window id) {
  ::Window top = id;
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  return top;
}

// Whether the lower window lies right below the upper one among the root's
// children.
bool right_below(::Display* display, ::Window lower, ::Window upper) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  bool found = false;
  // Bottom first.
  for (unsigned int i = 0; i + 1 < count; ++i) {
    if (children[i] == lower) {
      found = children[i + 1] == upper;
      break;
    }
  }
  if (children) XFree(children);
  return found;
}

void stack_below(::Display* display, ::Window catcher, ::Window top) {
  XWindowChanges changes{};
  changes.sibling = top;
  changes.stack_mode = Below;
  XConfigureWindow(display, catcher, CWSibling | CWStackMode, &changes);
}

}  // namespace

WindowShapes::WindowShapes() {
  ::Display* display = qt_x11_display();
  int event_base = 0, error_base = 0;
  if (!display || !XShapeQueryExtension(display, &event_base, &error_base)) return;
  available_ = true;
  compositing_ = compositing(display);
  write_log_str(compositing_ ? "display: a compositing manager runs"
                             : "display: no compositing manager; the island is shaped");
  // A manager that starts or stops later changes the selection's owner.
  if (XFixesQueryExtension(display, &event_base, &error_base)) {
    selection_event_ = event_base + XFixesSelectionNotify;
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), compositing_selection(display),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(display);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
}

WindowShapes::~WindowShapes() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

Status WindowShapes::set(std::string_view label, QWindow& window, const WindowShape& shape) {
  if (!available_) return fail("the X server has no shape extension");
  Kept& kept = kept_[std::string(label)];
  kept.window = &window;
  kept.shape = shape;
  apply(kept);
  return ok();
}

void WindowShapes::apply(Kept& kept) {
  ::Display* display = qt_x11_display();
  if (!display || !kept.window) return;
  const auto id = static_cast<::Window>(kept.window->winId());
  // With a compositing manager the page's own transparency shows what lies
  // below, glow included.
  set_kind(display, id, ShapeBounding, compositing_ ? std::nullopt : kept.shape.visible);
  set_kind(display, id, ShapeInput, kept.shape.input);
  place_catcher(kept);
  XFlush(display);
}

void WindowShapes::place_catcher(Kept& kept) {
  ::Display* display = qt_x11_display();
  if (!display || !kept.window) return;
  const auto id = static_cast<::Window>(kept.window->winId());
  // Only the input outside the visible shape needs it: one rectangle around
  // the visible one, as the island's hover zone is.
  const bool needed = !compositing_ && kept.shape.visible && kept.shape.input &&
                      kept.shape.input->size() == 1 && kept.window->isVisible();
  if (!needed) {
    if (kept.catcher) XUnmapWindow(display, kept.catcher);
    kept.catcher_shown = false;
    return;
  }
  const ShapeRect& zone = kept.shape.input->front();
  if (!kept.origin) {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    kept.origin = QPoint(x, y);
  }
  const int root_x = kept.origin->x() + zone.x;
  const int root_y = kept.origin->y() + zone.y;
  const unsigned int width = std::max(zone.width, 1u);
  const unsigned int height = std::max(zone.height, 1u);
  if (!kept.catcher) {
    // Input only, outside the window manager's care, selecting no events: a
    // press on it reaches no one.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    kept.catcher =
        XCreateWindow(display, DefaultRootWindow(display), root_x, root_y, width, height, 0,
                      CopyFromParent, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    // The window's moves and restacking move it too.
    XWindowAttributes current{};
    XGetWindowAttributes(display, id, &current);
    XSelectInput(display, id, current.your_event_mask | StructureNotifyMask);
    // A window manager restacking its frames may slip another window in
    // between: the root's children tell (Qt's own selection kept).
    XGetWindowAttributes(display, DefaultRootWindow(display), &current);
    XSelectInput(display, DefaultRootWindow(display),
                 current.your_event_mask | SubstructureNotifyMask);
  }
  XMoveResizeWindow(display, kept.catcher, root_x, root_y, width, height);
  // Right below the window, or its frame where a window manager framed it.
  stack_below(display, kept.catcher, top_of(display, kept));
  XMapWindow(display, kept.catcher);
  kept.catcher_shown = true;
}

void WindowShapes::keep_catchers_below() {
  ::Display* display = qt_x11_display();
  if (!display) return;
  for (auto& [label, kept] : kept_) {
    if (!kept.window || !kept.catcher_shown) continue;
    const ::Window top = top_of(display, kept);
    if (!right_below(display, kept.catcher, top)) stack_below(display, kept.catcher, top);
  }
  XFlush(display);
}

void WindowShapes::forget_positions(bool top_level_changed, unsigned long window, bool reparented) {
  for (auto& [label, kept] : kept_) {
    if (!kept.window) continue;
    const bool this_window = kept.window->winId() == window;
    if (top_level_changed || this_window) kept.origin.reset();
    if (reparented && this_window) kept.top = 0;
  }
}

unsigned long WindowShapes::top_of(::Display* display, Kept& kept) {
  if (kept.top == 0) kept.top = top_level(display, static_cast<::Window>(kept.window->winId()));
  return kept.top;
}

void WindowShapes::follow_compositing() {
  ::Display* display = qt_x11_display();
  if (!display) return;
  const bool now = compositing(display);
  if (now == compositing_) return;
  compositing_ = now;
  write_log_str(now ? "display: a compositing manager started"
                    : "display: the compositing manager stopped; the island is shaped");
  for (auto& [label, kept] : kept_) apply(kept);
}

bool WindowShapes::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  // Every X event starts with its type; the top bit marks a sent one.
  const auto* bytes = static_cast<const std::uint8_t*>(message);
  const auto event_type = bytes[0] & 0x7f;
  // Both are handled later, outside Qt's handling of its events.
  if (selection_event_ >= 0 && event_type == selection_event_) {
    QTimer::singleShot(0, qGuiApp, [this] { follow_compositing(); });
  } else if (event_type == ConfigureNotify || event_type == MapNotify ||
             event_type == ReparentNotify) {
    // After the type and sequence: the window told, then the one concerned.
    std::uint32_t told = 0, window = 0;
    std::memcpy(&told, bytes + 4, sizeof told);
    std::memcpy(&window, bytes + 8, sizeof window);
    ::Display* display = qt_x11_display();
    const bool catcher = std::any_of(kept_.begin(), kept_.end(), [window](const auto& entry) {
      return entry.second.catcher == window;
    });
    // Some top-level window moved, was restacked or reparented (the window's
    // frame among them).
    const bool top_level_changed = display && told == DefaultRootWindow(display) && !catcher;
    forget_positions(top_level_changed, window, event_type == ReparentNotify);
    if (event_type == ReparentNotify) return false;
    if (top_level_changed && !restack_pending_) {
      // Some top-level window moved or was restacked: once the queue is read,
      // each catcher goes back right below its window if it is no longer.
      restack_pending_ = true;
      QTimer::singleShot(0, qGuiApp, [this] {
        restack_pending_ = false;
        keep_catchers_below();
      });
    }
    // The window itself moved, was restacked or shown: its catcher follows.
    for (auto& [label, kept] : kept_) {
      if (kept.window && kept.catcher && told == window && kept.window->winId() == window) {
        QTimer::singleShot(0, qGuiApp, [this, name = label] {
          const auto found = kept_.find(name);
          if (found == kept_.end()) return;
          place_catcher(found->second);
          if (::Display* display = qt_x11_display()) XFlush(display);
        });
      }
    }
  }
  return false;
}

}  // namespace orvane
