#include <vector>

#include "core/system/log.h"
#include "shell/button_presses.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

// The raw button presses of every master pointer, selected on the root
// window: the X server sends them to any client, whoever holds a grab and
// whichever window is under the pointer.
struct ButtonPresses::Connection : OwnedDisplay {
  int opcode = 0;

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

  // Reads the events that have arrived, without waiting; the left presses
  // among them.
  std::uint64_t drain() {
    std::vector<unsigned int> buttons;
    while (XPending(display) > 0) {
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

ButtonPresses::ButtonPresses() = default;

ButtonPresses::~ButtonPresses() = default;

std::optional<std::uint64_t> ButtonPresses::left_presses() {
  std::lock_guard guard(lock_);
  if (unavailable_) return std::nullopt;
  if (!connection_) {
    connection_ = std::make_unique<Connection>();
    if (!connection_->select_raw_presses()) {
      connection_.reset();
      unavailable_ = true;
      write_log_str(
          "pointer: the X server reports no raw button presses; short clicks may be missed");
      return std::nullopt;
    }
  }
  count_ += connection_->drain();
  return count_;
}

}  // namespace orvane
