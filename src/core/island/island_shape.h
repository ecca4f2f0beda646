#pragma once

#include <vector>

#include "core/island/island_control.h"
#include "core/ports/shell.h"

namespace orvane {

// The radius of the island's bottom corners at its drawn width: 14 px while
// hidden or compact (at most 288 wide), 22 px expanded (640 wide), and in
// between while it grows, as the page's radius follows the same spring as its
// width. Never more than the height or half the width, as the page's border
// radius is scaled down.
double island_corner_radius(const IslandRect& rect);

// The drawn island in physical pixels: its rectangle with the rounded bottom
// corners, one rectangle per run of rows of the same width, top to bottom.
// Empty while the island has no area.
std::vector<ShapeRect> island_visible_rects(const IslandRect& rect, double scale);

// The hover zone in physical pixels: the island grown by HOVER_MARGIN on every
// side, its edges included, cut at the window's edges. Empty while
// the island has no width, as the watcher's hover test then never succeeds.
std::vector<ShapeRect> island_hover_rects(const IslandRect& rect, double scale);

// What the island window shows and where it takes clicks: the whole window
// while folded to the strip; else the drawn island and its hover zone, or the
// whole window as input while a drag is held over it.
WindowShape island_window_shape(const IslandRect& rect, bool collapsed, bool whole_input,
                                double scale);

// Gives the island window the shape of its current state, where the shell has
// window shapes. Main thread.
void update_island_shape(Shell& shell, IslandControl& control);

}  // namespace orvane
