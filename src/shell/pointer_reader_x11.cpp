#include <vector>

#include "core/system/log.h"
#include "shell/pointer_reader.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

struct PointerReader::Connection : OwnedDisplay {
  int opcode = 0;
  bool counts_presses = false;

  // The raw button presses of every master pointer, selected on the root
  // window: the X server sends them to any client, whoever holds a grab and
  // whichever window is under the pointer.
  bool select_raw_presses() {
    if (!display) return false;
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    // Raw events reach clients without a grab from version 2.1 on.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
      return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    return true;
  }

  // Raw events carry the device's own button number: the pointer mapping
  // says which of them is the left (first) button, as it does for the button
  // state that XQueryPointer reports.
  std::uint64_t count_left(const std::vector<unsigned int>& buttons) {
    if (buttons.empty()) return 0;
    unsigned char map[256] = {};
    const int mapped = XGetPointerMapping(display, map, static_cast<int>(sizeof map));
    std::uint64_t left = 0;
    for (const unsigned int button : buttons) {
      const bool is_mapped = button >= 1 && static_cast<int>(button) <= mapped;
      left += (is_mapped ? map[button - 1] == 1 : button == 1) ? 1 : 0;
    }
    return left;
  }

  // The left presses among the events already read, without reading more:
  // every event the server sent before the last reply came in with it.
  std::uint64_t drain_queued() {
    std::vector<unsigned int> buttons;
    while (XEventsQueued(display, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode) continue;
      if (!XGetEventData(display, cookie)) continue;
      if (cookie->evtype == XI_RawButtonPress) {
        buttons.push_back(
            static_cast<unsigned int>(static_cast<XIRawEvent*>(cookie->data)->detail));
      }
      XFreeEventData(display, cookie);
    }
    return count_left(buttons);
  }
};

PointerReader::PointerReader() = default;

PointerReader::~PointerReader() = default;

namespace {

struct RawPointer {
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
};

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
  if (!connection_) {
    connection_ = std::make_unique<Connection>();
    connection_->counts_presses = connection_->select_raw_presses();
    if (connection_->display && !connection_->counts_presses) {
      write_log_str(
          "pointer: the X server reports no raw button presses; short clicks may be missed");
    }
  }
  const auto state = query(connection_->display);
  // The presses are read after the reply: a press the reply shows down was
  // sent before it, on this connection.
  std::optional<std::uint64_t> presses;
  if (connection_->counts_presses) {
    presses_ += connection_->drain_queued();
    presses = presses_;
  }
  if (!state) return std::nullopt;
  return PointerState{{static_cast<double>(state->x), static_cast<double>(state->y)},
                      (state->mask & Button1Mask) != 0,
                      presses};
}

}  // namespace orvane
