#pragma once

namespace orvane {

class WebWindow;

// With tracing on, for a window just shown: traces the window's first exposure on the screen
// ("island exposed") and its page's first load ("island page loaded").
void trace_island_start(WebWindow& island);

}  // namespace orvane
