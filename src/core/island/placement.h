#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/desktop/identity.h"
#include "core/desktop/shared_state.h"
#include "core/ports/shell.h"

namespace orvane {

// The display the "screen" setting names: the one under the pointer for
// exactly "cursor", else the primary display, else the first one.
std::optional<Display> resolve_monitor(Shell& shell, std::string_view screen);

// The island window's physical size on a display of the given scale: 720 x 320
// logical while expanded, 240 x 6 while collapsed.
PhysicalSize island_size(double scale, bool collapsed);

// The top-centre position of a window of the given width on the display.
PhysicalPosition island_position(const Display& display, std::uint32_t width);

// Sizes and positions the island window on the chosen display. Main thread.
void place_island(Shell& shell, std::string_view screen, bool collapsed);

// Stores the flag and wakes the watcher while the lock is still held.
void set_island_active(IslandControl& control, bool active);

void store_island_rect(IslandControl& control, double x, double y, double width, double height);

}  // namespace orvane
