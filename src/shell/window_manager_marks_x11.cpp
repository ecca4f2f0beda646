/*
 * Keeps the X11 window manager's marks on one window in line with what it wants, by watching every
 * native xcb event the application receives. The constructor registers the filter and marks a
 * frame that already wraps the window. After that, a reparent of the window marks its new parent,
 * and a new property value on the window removes the attention state if the manager set it. The
 * filter never consumes events.
 */
#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QWindow>

#include "shell/window_manager.h"
#include "shell/window_manager_marks.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#undef None
#undef Bool
#undef Status

namespace orvane {
namespace {

// The window's parent, when a manager has put it into a frame.
std::optional<::Window> frame_of(::Display* display, ::Window window) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // A failed query counts as unframed; the children list is freed only when one came back.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
  if (children) XFree(children);
  // A parent of 0 or the root means no manager frame surrounds the window.
  if (parent == 0 || parent == root) return std::nullopt;
  return parent;
}

bool has_state(::Display* display, ::Window window, Atom state) {
  const auto states = x_property_items(display, window, "_NET_WM_STATE", XA_ATOM);
  return std::ranges::find(states, state) != states.end();
}

}  // namespace

WindowManagerMarks::WindowManagerMarks(QWindow& window, Wanted wanted)
    : QObject(&window), window_(static_cast<unsigned long>(window.winId())), wanted_(wanted) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  // A window mapped already may sit in its frame by now.
  if (::Display* display = qt_x11_display(); display && wanted_.no_frame_shadow) {
    if (const auto frame = frame_of(display, window_)) mark_frame(*frame);
  }
}

WindowManagerMarks::~WindowManagerMarks() {
  // The application may already be gone during teardown, so the filter is removed only while it
  // exists.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowManagerMarks::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client; masking it handles those the same way.
  switch (event->response_type & ~0x80) {
    case XCB_REPARENT_NOTIFY: {
      const auto* moved = static_cast<const xcb_reparent_notify_event_t*>(message);
      if (wanted_.no_frame_shadow && moved->window == window_) {
        if (::Display* display = qt_x11_display()) {
          if (const auto frame = frame_of(display, window_)) mark_frame(*frame);
        }
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
      if (wanted_.no_attention && changed->window == window_ &&
          changed->state == XCB_PROPERTY_NEW_VALUE) {
        drop_attention();
      }
      break;
    }
    default:
      break;
  }
  // Qt still handles every event itself.
  return false;
}

void WindowManagerMarks::mark_frame(unsigned long frame) {
  ::Display* display = qt_x11_display();
  if (!display) return;
  write_no_shadow(display, frame);
  XFlush(display);
}

void WindowManagerMarks::drop_attention() {
  ::Display* display = qt_x11_display();
  if (!display) return;
  const Atom attention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
  if (!has_state(display, window_, attention)) return;
  // The manager owns the state: it is asked, as the standard has it.
  request_window_states(display, window_, false, attention);
  XFlush(display);
}

}  // namespace orvane
