/*
 * Turns the island rectangle the page reports into the window's shape in physical pixels. The
 * drawn region has rounded bottom corners built from runs of rows, and the input region is the
 * island grown by HOVER_MARGIN and cut at the window's edges. island_window_shape picks between
 * them by the collapsed and drag flags. update_island_shape copies the shared rectangle under its
 * lock, adds the flags and the window's scale, and hands the shape to the shell, logging a
 * refusal.
 */
#include "core/island/island_shape.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/identity/identity.h"
#include "core/island/placement.h"
#include "core/island/watcher.h"
#include "core/system/log.h"

namespace orvane {
namespace {

constexpr double SMALL_RADIUS = 14;
constexpr double EXPANDED_RADIUS = 22;
constexpr double COMPACT_WIDTH = 288;
constexpr double EXPANDED_WIDTH = 640;

// Physical pixel edges of a logical span, rounded to the nearest pixel.
std::int32_t edge(double logical, double scale) {
  return static_cast<std::int32_t>(std::lround(logical * scale));
}

ShapeRect span(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  // Widths and heights below zero become zero, so a reversed span is empty.
  return {left, top, static_cast<std::uint32_t>(std::max(right - left, 0)),
          static_cast<std::uint32_t>(std::max(bottom - top, 0))};
}

double usable(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

}  // namespace

double island_corner_radius(const IslandRect& rect) {
  // Example: width 464 gives (464 - 288) / 352 = 0.5 and a radius of 18. Width 200 and height 10
  // give 0, then a radius of 14 cut to 10.
  const double grown =
      std::clamp((rect.width - COMPACT_WIDTH) / (EXPANDED_WIDTH - COMPACT_WIDTH), 0.0, 1.0);
  const double radius = SMALL_RADIUS + (EXPANDED_RADIUS - SMALL_RADIUS) * grown;
  return std::max(0.0, std::min({radius, rect.height, rect.width / 2}));
}

std::vector<ShapeRect> island_visible_rects(const IslandRect& rect, double scale) {
  scale = usable(scale);
  const std::int32_t left = edge(rect.x, scale);
  const std::int32_t top = edge(rect.y, scale);
  const std::int32_t right = edge(rect.x + rect.width, scale);
  const std::int32_t bottom = edge(rect.y + rect.height, scale);
  if (right <= left || bottom <= top) return {};
  const double radius = island_corner_radius(rect) * scale;
  // Example at scale 1 for x 216, width 288, height 36: the edges run from 216 to 504 and from 0
  // to 36, and the radius is 14. Rows 0 to 21 form one full-width rectangle and rows 22 to 35 are
  // the corner rows.
  const auto corner_rows = std::min(static_cast<std::int32_t>(std::ceil(radius)), bottom - top);
  std::vector<ShapeRect> rects;
  if (bottom - corner_rows > top) rects.push_back(span(left, top, right, bottom - corner_rows));
  // Each row of the corners: a pixel is in when its centre is inside the
  // corner's circle; rows of one width make one rectangle.
  const double centre_y = bottom - radius;
  for (std::int32_t row = bottom - corner_rows; row < bottom; ++row) {
    // Rows above the circle's centre count as full width. Row 35 of the example has dy 13.5, reach
    // 13.75 and inset 10.
    const double dy = std::max(row + 0.5 - centre_y, 0.0);
    const double reach = radius * radius - dy * dy;
    if (reach <= 0) break;
    const auto inset = static_cast<std::int32_t>(std::lround(radius - std::sqrt(reach)));
    if (left + inset >= right - inset) break;
    ShapeRect line = span(left + inset, row, right - inset, row + 1);
    // A row joins the last rectangle when it has the same x and width and starts right below it.
    if (!rects.empty() && rects.back().x == line.x && rects.back().width == line.width &&
        rects.back().y + static_cast<std::int32_t>(rects.back().height) == row) {
      ++rects.back().height;
    } else {
      rects.push_back(line);
    }
  }
  return rects;
}

std::vector<ShapeRect> island_hover_rects(const IslandRect& rect, double scale) {
  scale = usable(scale);
  if (rect.width <= 0) return {};
  // The pixels the watcher's hover test takes, its far edges included.
  const auto first = [scale](double logical) {
    return static_cast<std::int32_t>(std::max(std::ceil(logical * scale), 0.0));
  };
  const auto past = [scale](double logical) {
    return static_cast<std::int32_t>(std::floor(logical * scale)) + 1;
  };
  // At scale 1 with x 216 and width 288, the zone runs from ceil(202) = 202 to floor(518) + 1 =
  // 519. That is an exclusive end that takes in the far edge, which the hover test accepts with
  // <=.
  const std::int32_t left = first(rect.x - HOVER_MARGIN);
  const std::int32_t top = first(rect.y - HOVER_MARGIN);
  // The margin reaches past the window's far edges too, where no shape can.
  const PhysicalSize window = island_size(scale, false);
  const std::int32_t right =
      std::min(past(rect.x + rect.width + HOVER_MARGIN), static_cast<std::int32_t>(window.width));
  const std::int32_t bottom =
      std::min(past(rect.y + rect.height + HOVER_MARGIN), static_cast<std::int32_t>(window.height));
  if (right <= left || bottom <= top) return {};
  return {span(left, top, right, bottom)};
}

WindowShape island_window_shape(const IslandRect& rect, bool collapsed, bool whole_input,
                                double scale) {
  if (collapsed) return {};
  WindowShape shape;
  shape.visible = island_visible_rects(rect, scale);
  if (!whole_input) shape.input = island_hover_rects(rect, scale);
  return shape;
}

void update_island_shape(Shell& shell, IslandControl& control) {
  if (!shell.has_window_shapes() || !shell.has_window(ISLAND_LABEL)) return;
  IslandRect rect;
  {
    std::lock_guard guard(control.rect_lock);
    rect = control.rect;
  }
  const auto window = shell.window_geometry(ISLAND_LABEL);
  const WindowShape shape =
      island_window_shape(rect, control.collapsed.load(), control.whole_window_input.load(),
                          window ? window->scale : 1.0);
  if (auto set = shell.set_window_shape(ISLAND_LABEL, shape); !set) {
    write_log("island shape: " + set.error());
  }
}

}  // namespace orvane
