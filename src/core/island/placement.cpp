/*
 * Picks the display for the island and sizes and centres its window there, using the logical
 * window constants scaled by the display's factor. Also keeps the shared island state: the active
 * flag under its lock with a wake-up for the watcher, and the reported rectangle, clamped into the
 * window before it is stored.
 */
#include "core/island/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/identity/identity.h"

namespace orvane {
namespace {

bool display_holds(const Display& d, const PointerPosition& p) {
  const double left = d.x;
  const double top = d.y;
  // Edges are summed in 64 bits so x + width cannot overflow; the right and bottom edges are
  // exclusive.
  const double right = static_cast<double>(static_cast<std::int64_t>(d.x) + d.width);
  const double bottom = static_cast<double>(static_cast<std::int64_t>(d.y) + d.height);
  return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

std::uint32_t scaled_side(double base, double scale) {
  // A side is at least one pixel. A product at or past the 32-bit maximum gives that maximum, and
  // so does NaN, which fails the comparison.
  const double rounded = std::max(std::round(base * scale), 1.0);
  if (!(rounded < 4294967295.0)) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

// The value clamped to [low, high]; NaN counts as low.
double within(double value, double low, double high) {
  return std::isnan(value) ? low : std::clamp(value, low, high);
}

}  // namespace

std::optional<Display> resolve_monitor(Shell& shell, std::string_view screen) {
  auto displays = shell.displays();
  if (!displays) return std::nullopt;
  if (screen == "cursor") {
    if (const auto pointer = shell.pointer_state()) {
      for (const auto& display : *displays) {
        if (display_holds(display, pointer->position)) return display;
      }
    }
  }
  // A "cursor" setting with no pointer, or with no display under it, falls through to the primary
  // display.
  if (auto primary = shell.primary_display()) return primary;
  if (displays->empty()) return std::nullopt;
  return displays->front();
}

PhysicalSize island_size(double scale, bool collapsed) {
  const double width = collapsed ? ISLAND_STRIP_WIDTH : ISLAND_WINDOW_WIDTH;
  const double height = collapsed ? ISLAND_STRIP_HEIGHT : ISLAND_WINDOW_HEIGHT;
  // Example at scale 1.5: 1080 x 480 open, 360 x 9 collapsed.
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

PhysicalPosition island_position(const Display& display, std::uint32_t width) {
  // Signed 32-bit arithmetic with the quotient truncated toward zero, so an
  // island wider than its display sticks out on both sides.
  const auto difference =
      static_cast<std::int32_t>(display.width) - static_cast<std::int32_t>(width);
  // Example: a 1080-wide window on a 1920-wide display at x 0 sits at x 420.
  return {display.x + difference / 2, display.y};
}

void place_island(Shell& shell, std::string_view screen, bool collapsed) {
  if (!shell.has_window(ISLAND_LABEL)) return;
  const auto display = resolve_monitor(shell, screen);
  if (!display) return;
  const PhysicalSize size = island_size(display->scale, collapsed);
  const PhysicalPosition position = island_position(*display, size.width);
  // Size, position, then size again: some window managers clamp a resize to
  // the old position's display.
  (void)shell.set_size(ISLAND_LABEL, size);
  (void)shell.set_position(ISLAND_LABEL, position);
  (void)shell.set_size(ISLAND_LABEL, size);
  (void)shell.set_always_on_top(ISLAND_LABEL, true);
}

void set_island_active(IslandControl& control, bool active) {
  std::lock_guard guard(control.active_lock);
  control.active = active;
  control.wake.notify_all();
}

IslandRect island_rect_in_window(const IslandRect& reported) {
  const double left = within(reported.x, 0, ISLAND_WINDOW_WIDTH);
  const double top = within(reported.y, 0, ISLAND_WINDOW_HEIGHT);
  // The right and bottom are clamped from the left and top, so the width and height never go
  // negative. Example: x -10, y 5, width 800, height 20 gives 0, 5, 720, 20.
  const double right = within(reported.x + reported.width, left, ISLAND_WINDOW_WIDTH);
  const double bottom = within(reported.y + reported.height, top, ISLAND_WINDOW_HEIGHT);
  return {left, top, right - left, bottom - top};
}

void store_island_rect(IslandControl& control, double x, double y, double width, double height) {
  const IslandRect kept = island_rect_in_window({x, y, width, height});
  std::lock_guard guard(control.rect_lock);
  control.rect = kept;
}

}  // namespace orvane
