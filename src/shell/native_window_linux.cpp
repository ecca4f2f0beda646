/*
 * Xlib side of the shell's window operations on Linux. Most functions reuse Qt's display
 * connection from qt_x11_display, change a property or send a client message, and flush.
 * check_window_system and PointerReader open an OwnedDisplay of their own instead: the first runs
 * before Qt has a connection, and the second may be called from other threads.
 * window_manager_lacks_above relies on manager_check_window to tell a live manager from a stale
 * property before it reads the manager's supported list.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <QGuiApplication>

#include "core/desktop/launch_args.h"
#include "core/system/environment.h"
#include "core/system/log.h"
#include "shell/native_window.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with Qt and with our own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

::Display* qt_x11_display() {
  // Null before the application object exists or when Qt runs on another platform than X11; the
  // set_ functions then fail with "no X11 display".
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// XOpenDisplay(nullptr) follows DISPLAY; display stays null when no server can be reached, and it
// is checked before each use.
OwnedDisplay::OwnedDisplay() : display(XOpenDisplay(nullptr)) {}

OwnedDisplay::~OwnedDisplay() {
  if (display) XCloseDisplay(display);
}

void prefer_xwayland() {
  if (!wants_xwayland(env_var("WAYLAND_DISPLAY"), env_var("QT_QPA_PLATFORM"))) return;
  set_env_var("QT_QPA_PLATFORM", "xcb");
  write_log_str("display: a Wayland session; the island runs on XWayland (QT_QPA_PLATFORM=xcb)");
}

std::expected<std::unique_ptr<OwnedDisplay>, std::string> check_window_system() {
  // Another platform plugin chosen by name (offscreen, say) is Qt's to check.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // Success with a null connection; an unset or empty variable, or one starting with "xcb", goes
  // on to be checked here.
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return nullptr;
  auto connection = std::make_unique<OwnedDisplay>();
  if (connection->display) return connection;
  const QByteArray name = qgetenv("DISPLAY");
  // The display's name appears only when DISPLAY is set, as in "cannot open the X display :1".
  return std::unexpected(name.isEmpty() ? std::string("no X display: DISPLAY is not set")
                                        : "cannot open the X display " + name.toStdString());
}

std::vector<std::string> x_server_extensions(const OwnedDisplay& connection) {
  std::vector<std::string> names;
  if (!connection.display) return names;
  int count = 0;
  char** list = XListExtensions(connection.display, &count);
  if (list == nullptr) return names;
  // The names are copied into strings before XFreeExtensionList releases Xlib's list.
  names.assign(list, list + count);
  XFreeExtensionList(list);
  return names;
}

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

Status set_skip_taskbar(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const auto id = static_cast<::Window>(window.winId());
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom skip[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  // isVisible picks the path: an unmapped window's state is written straight into the property,
  // while a mapped one's is changed through the window manager.
  if (!window.isVisible()) {
    // Before mapping, the property itself; the shell keeps entries it finds.
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(skip), 2);
  } else {
    // A mapped window asks the window manager.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    // l[0]=1 adds both states in one message, and l[3]=1 marks the request as coming from a normal
    // application.
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(skip[0]);
    event.xclient.data.l[2] = static_cast<long>(skip[1]);
    event.xclient.data.l[3] = 1;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  XFlush(display);
  return ok();
}

Status set_no_shadow(QWindow& window) {
  ::Display* display = qt_x11_display();
  if (!display) return fail("no X11 display");
  const auto id = static_cast<::Window>(window.winId());
  // Read by the common compositing managers (picom and its forerunners).
  const long none = 0;
  // A 32-bit CARDINAL of 0 switches the shadow off; PropModeReplace overrides any earlier value.
  XChangeProperty(display, id, XInternAtom(display, "_COMPTON_SHADOW", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&none), 1);
  XFlush(display);
  return ok();
}

namespace {

// The window a running manager names as its own, checked both ways as the
// standard asks, so that one left behind by a manager that ended is not taken.
std::optional<::Window> manager_check_window(::Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // Reads one 32-bit window id from _NET_SUPPORTING_WM_CHECK on the given window; any other type,
  // format or count gives nullopt, and the returned buffer is freed either way.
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
  // The root must name a window that names itself: root to 0x400001 and 0x400001 to 0x400001
  // passes, while a stale id that no longer carries the property fails.
  if (!named || read(*named) != named) return std::nullopt;
  return named;
}

}  // namespace

bool window_manager_lacks_above() {
  ::Display* display = qt_x11_display();
  // With no checked manager there is none that lacks the state, so the answer is false.
  if (!display || !manager_check_window(display)) return false;
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  // Reads up to 4096 atoms from _NET_SUPPORTED in one request; a missing property, or one of
  // another format, counts as not listing ABOVE.
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib returns 32-bit items as unsigned long, so the atoms are compared in that width.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    listed = std::find(atoms, atoms + count, above) != atoms + count;
  }
  if (data) XFree(data);
  return !listed;
}

// Connection is an OwnedDisplay, so the reader's connection closes together with the reader.
struct PointerReader::Connection : OwnedDisplay {};

PointerReader::PointerReader() = default;

PointerReader::~PointerReader() = default;

namespace {

struct RawPointer {
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
};

// Queries against the root window, so root_x and root_y are screen coordinates; the
// window-relative ones are ignored.
std::optional<RawPointer> query(::Display* display) {
  if (!display) return std::nullopt;
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y,
                     &window_x, &window_y, &mask)) {
    return std::nullopt;
  }
  return RawPointer{root_x, root_y, mask};
}

}  // namespace

std::optional<PointerState> PointerReader::state() {
  std::lock_guard guard(lock_);
  // Opened under the lock at first use; if the display cannot be opened, connection_ keeps a null
  // display and every later query returns nullopt without trying again.
  if (!connection_) connection_ = std::make_unique<Connection>();
  const auto state = query(connection_->display);
  if (!state) return std::nullopt;
  // Button1Mask is the left button's bit in the mask: a mask of 0x100 gives left_button true.
  return PointerState{{static_cast<double>(state->x), static_cast<double>(state->y)},
                      (state->mask & Button1Mask) != 0};
}

std::optional<PointerPosition> PointerReader::position() {
  // position and left_button_down each make their own query; state gives both from a single one.
  const auto read = state();
  if (!read) return std::nullopt;
  return read->position;
}

bool PointerReader::left_button_down() {
  const auto read = state();
  return read && read->left_button;
}

}  // namespace orvane
