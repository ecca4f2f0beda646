#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/identity/identity.h"
#include "core/island/island_control.h"
#include "core/island/window_sizes.h"
#include "core/ports/shell.h"

namespace orvane {

// The display the "screen" setting names: the one under the pointer for
// exactly "cursor", else the primary display, else the first one.
std::optional<Display> resolve_monitor(Shell& shell, std::string_view screen);

// The island window's physical size on a display of the given scale: 720 x 320
// logical while not collapsed, 240 x 6 while collapsed.
PhysicalSize island_size(double scale, bool collapsed);

// The part of a reported island rectangle that lies inside the window while
// not collapsed: edges clamped to it, a NaN edge taken as the left or top
// one, so that a negative, non-finite or outside rectangle keeps no area (and
// no width, which turns the watcher's tests off).
IslandRect island_rect_in_window(const IslandRect& reported);

// The top-centre position of a window of the given width on the display.
PhysicalPosition island_position(const Display& display, std::uint32_t width);

// Sizes and positions the island window on the chosen display. Main thread.
void place_island(Shell& shell, std::string_view screen, bool collapsed);

// Stores the flag and wakes the watcher while the lock is still held.
void set_island_active(IslandControl& control, bool active);

// Stores the reported rectangle as island_rect_in_window keeps it, so that
// every reader gets a rectangle inside the window.
void store_island_rect(IslandControl& control, double x, double y, double width, double height);

}  // namespace orvane
