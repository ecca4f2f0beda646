#pragma once

namespace orvane {

// The island window in logical pixels: 720 x 320 while not collapsed, where
// the page draws the island and reports it, and the 240 x 6 strip while
// collapsed, which it is also created as. The island page uses the same sizes.
inline constexpr double ISLAND_WINDOW_WIDTH = 720;
inline constexpr double ISLAND_WINDOW_HEIGHT = 320;
inline constexpr double ISLAND_STRIP_WIDTH = 240;
inline constexpr double ISLAND_STRIP_HEIGHT = 6;

}  // namespace orvane
