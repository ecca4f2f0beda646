/*
 * Checks how the island's reported rectangle becomes window shapes: a corner radius, rows of
 * visible pixels with rounded bottom corners, and a hover zone with a margin. It also checks which
 * of these each window state uses. Shapes are in physical pixels at several scales, and covers
 * turns the row lists back into point tests.
 */
#include "core/island/island_shape.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/island/placement.h"
#include "core/island/watcher.h"

namespace orvane {
namespace {

// Rectangles are half-open: one at x with width w covers pixels x through x + w − 1.
bool covers(const std::vector<ShapeRect>& rects, std::int32_t x, std::int32_t y) {
  for (const ShapeRect& r : rects) {
    if (r.x <= x && x < r.x + static_cast<std::int32_t>(r.width) && r.y <= y &&
        y < r.y + static_cast<std::int32_t>(r.height)) {
      return true;
    }
  }
  return false;
}

// The radius grows linearly with the width, from 14 at 288 to 22 at 640, so 464, half way, gives
// 18. It stays at 22 when a spring overshoots. The hidden (8) and narrow (5) cases show it cut
// down to fit a low or thin island, and it is zero with no height.
TEST(IslandShape, CornerRadiusFollowsTheWidthAndFitsTheIsland) {
  const struct {
    const char* name;
    IslandRect rect;
    double radius;
  } cases[] = {
      {"hidden: no height", {268, 0, 184, 0}, 0},
      {"hidden, opening", {268, 0, 184, 8}, 8},
      {"compact", {216, 0, 288, 32}, 14},
      {"expanded", {40, 0, 640, 160}, 22},
      {"half way to expanded", {128, 0, 464, 100}, 18},
      {"overshooting spring", {30, 0, 660, 170}, 22},
      {"narrow", {0, 0, 10, 40}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(island_corner_radius(c.rect), c.radius);
  }
}

TEST(IslandShape, VisibleRectsAreTheIslandWithRoundedBottomCorners) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    const IslandRect rect{40, 0, 640, 160};
    const auto rects = island_visible_rects(rect, scale);
    const auto at = [&](double x, double y) {
      return covers(rects, static_cast<std::int32_t>(std::floor(x * scale)),
                    static_cast<std::int32_t>(std::floor(y * scale)));
    };
    // Square top corners, the body, and nothing outside.
    EXPECT_TRUE(at(40, 0));
    EXPECT_TRUE(at(679.5, 0));
    EXPECT_TRUE(at(40, 137));
    EXPECT_TRUE(at(360, 159.5));
    EXPECT_FALSE(at(39.5, 10));
    EXPECT_FALSE(at(680, 10));
    EXPECT_FALSE(at(360, 160));
    // The bottom corners are cut on a 22 px circle, alike on both sides.
    EXPECT_FALSE(at(40.5, 159.5));
    EXPECT_FALSE(at(679.5, 159.5));
    EXPECT_FALSE(at(44, 155));
    EXPECT_TRUE(at(62, 159.2));
    EXPECT_TRUE(at(48, 152));
    EXPECT_TRUE(at(672, 152));
    // Rows top to bottom, never wider further down, without overlaps.
    double area = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      area += static_cast<double>(rects[i].width) * rects[i].height;
      if (i == 0) continue;
      EXPECT_EQ(rects[i].y, rects[i - 1].y + static_cast<std::int32_t>(rects[i - 1].height));
      EXPECT_LE(rects[i].width, rects[i - 1].width);
    }
    const double radius = 22 * scale;
    // Each rounded corner removes r² − πr²/4, so two remove (4 − π)r²/2. At scale 1 that is about
    // 208 of 102400 pixels, and the tolerance of 4r absorbs pixel rounding along the arcs.
    const double expected = 640 * 160 * scale * scale - (4 - M_PI) * radius * radius / 2;
    EXPECT_NEAR(area, expected, 4 * radius);
  }
}

TEST(IslandShape, NoAreaNoVisibleRects) {
  // With no height there are no rows. A single row cannot be rounded and stays one full-width
  // rect.
  EXPECT_TRUE(island_visible_rects({268, 0, 184, 0}, 1).empty());
  EXPECT_TRUE(island_visible_rects({0, 0, 0, 0}, 1).empty());
  EXPECT_EQ(island_visible_rects({268, 0, 184, 1}, 1), (std::vector<ShapeRect>{{268, 0, 184, 1}}));
}

// The hover zone takes exactly the pixels the watcher's hover test takes.
TEST(IslandShape, HoverRectsMatchTheWatchersHoverTest) {
  // The zone is the island grown by 14 logical pixels on each side, both edges included, cut at
  // the window's top and then scaled. At scale 1, x runs from 86 to 314 (229 pixels) and y from 0
  // to 64 (65 rows); at 1.5 that is 129 to 471 and 0 to 96. A zero width gives no zone, but a zero
  // height does not.
  const struct {
    const char* name;
    IslandRect rect;
    double scale;
    std::vector<ShapeRect> expected;
  } cases[] = {
      {"at scale 1", {100, 10, 200, 40}, 1, {{86, 0, 229, 65}}},
      {"at the window's top", {268, 0, 184, 0}, 1, {{254, 0, 213, 15}}},
      {"at scale 1.5", {100, 10, 200, 40}, 1.5, {{129, 0, 343, 97}}},
      {"no width", {100, 10, 0, 40}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(island_hover_rects(c.rect, c.scale), c.expected);
  }
}

// With the second flag set the shape is empty whatever the third is. The third flag keeps the
// visible rows but leaves input unset, so the whole window takes input. An empty rectangle gives
// empty lists rather than unset ones.
TEST(IslandShape, WindowShapePerState) {
  const IslandRect rect{40, 0, 640, 160};
  EXPECT_EQ(island_window_shape(rect, true, false, 1), WindowShape{});
  EXPECT_EQ(island_window_shape(rect, true, true, 1), WindowShape{});
  const WindowShape open = island_window_shape(rect, false, false, 1);
  EXPECT_EQ(open.visible, island_visible_rects(rect, 1));
  EXPECT_EQ(open.input, island_hover_rects(rect, 1));
  const WindowShape dragged = island_window_shape(rect, false, true, 1);
  EXPECT_EQ(dragged.visible, open.visible);
  EXPECT_EQ(dragged.input, std::nullopt);
  // Before the page reports anything: nothing seen, nothing taken.
  const WindowShape blank = island_window_shape({}, false, false, 1);
  EXPECT_EQ(blank.visible, std::vector<ShapeRect>{});
  EXPECT_EQ(blank.input, std::vector<ShapeRect>{});
}

}  // namespace
}  // namespace orvane
