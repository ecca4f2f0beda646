#include "shell/pointer_reader.h"
#include "shell/x11_display.h"

// Xlib last: its macros clash with our own names.
#include <X11/Xlib.h>

#undef None
#undef Bool
#undef Status

namespace orvane {

struct PointerReader::Connection : OwnedDisplay {};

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
  if (!connection_) connection_ = std::make_unique<Connection>();
  const auto state = query(connection_->display);
  if (!state) return std::nullopt;
  return PointerState{{static_cast<double>(state->x), static_cast<double>(state->y)},
                      (state->mask & Button1Mask) != 0};
}

}  // namespace orvane
