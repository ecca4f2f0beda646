/*
 * Checks where the island window goes, how big it is, and what it keeps of the page's report.
 * island_size and island_position turn a display into physical pixels, and resolve_monitor picks
 * that display from the screen setting and the pointer. place_island applies both through the
 * shell in a fixed call order. IslandControl carries the active flag, its wake condition and the
 * stored rectangle, which store_island_rect clamps just as island_rect_in_window does.
 */
#include "core/island/placement.h"

#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "core/island/island_shape.h"
#include "fakes/fake_shell.h"

namespace orvane {
namespace {

using testing::FakeShell;

// A display with no name at the given physical origin, size and scale.
Display display(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                double scale = 1.0) {
  return Display{std::nullopt, x, y, w, h, scale};
}

// The window is 720 x 320 logical, or 240 x 6 collapsed, times the scale, with halves rounded away
// from zero: 1.25 x 6 = 7.5 gives 8. Each side is at least 1 (scale 0) and at most the largest
// 32-bit value.
TEST(IslandSize, RoundsHalvesAwayAndClamps) {
  const struct {
    double scale;
    bool collapsed;
    PhysicalSize expected;
  } cases[] = {
      {1.0, false, {720, 320}},
      {1.0, true, {240, 6}},
      {1.5, false, {1080, 480}},
      {1.5, true, {360, 9}},
      {1.25, true, {300, 8}},
      {0.0, true, {1, 1}},
      {1e12, false, {4294967295u, 4294967295u}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(island_size(c.scale, c.collapsed), c.expected) << c.scale << " " << c.collapsed;
  }
}

// x is the display's x plus (display width − window width) / 2, truncated toward zero, and y is
// the display's top. For example, (717 − 720) / 2 = −1.5 gives −1, and 100 + 281 / 2 gives 240.
TEST(IslandPosition, CentredOnTheFullWidthTruncatedTowardZero) {
  EXPECT_EQ(island_position(display(-1920, 0, 1920, 1080), 720), (PhysicalPosition{-1320, 0}));
  EXPECT_EQ(island_position(display(0, 40, 717, 500), 720), (PhysicalPosition{-1, 40}));
  EXPECT_EQ(island_position(display(100, 0, 1001, 500), 720), (PhysicalPosition{240, 0}));
}

class ResolveMonitor : public ::testing::Test {
 protected:
  ResolveMonitor() {
    // A 1920-wide display left of the origin and a primary at scale 1.5, so the chosen display
    // shows in its x.
    shell.display_list = {display(-1920, 0, 1920, 1080), display(0, 0, 2560, 1440, 1.5)};
    shell.primary = shell.display_list[1];
  }
  FakeShell shell;
};

// Only the exact setting "cursor" follows the pointer, into the display whose half-open bounds
// hold it. A pointer outside every display, an unknown pointer, a differently cased setting or any
// other setting all give the primary.
TEST_F(ResolveMonitor, TableOfPointerPositions) {
  const struct {
    const char* screen;
    std::optional<PointerPosition> pointer;
    std::int32_t expected_x;
  } cases[] = {
      {"cursor", PointerPosition{-1.0, 10}, -1920},
      {"cursor", PointerPosition{0.0, 10}, 0},       // right edge of the left display
      {"cursor", PointerPosition{-1920, 0}, -1920},  // left and top edges are inside
      {"cursor", PointerPosition{-100, 1080}, 0},    // below every display: primary
      {"cursor", std::nullopt, 0},
      {"Cursor", PointerPosition{-1.0, 10}, 0},
      {"primary", PointerPosition{-1.0, 10}, 0},
      {"", PointerPosition{-1.0, 10}, 0},
  };
  for (const auto& c : cases) {
    shell.pointer = c.pointer;
    const auto found = resolve_monitor(shell, c.screen);
    ASSERT_TRUE(found) << c.screen;
    EXPECT_EQ(found->x, c.expected_x) << c.screen;
  }
}

// Without a primary the first listed display is used. With no displays, or a failing display
// query, there is none even if a primary is known.
TEST_F(ResolveMonitor, FallsBackToTheFirstDisplayThenNone) {
  shell.primary.reset();
  EXPECT_EQ(resolve_monitor(shell, "primary")->x, -1920);
  shell.display_list.clear();
  EXPECT_FALSE(resolve_monitor(shell, "primary"));
  shell.primary = display(0, 0, 10, 10);
  shell.displays_fail = true;
  EXPECT_FALSE(resolve_monitor(shell, "primary"));
}

// On 2560 pixels at scale 1.5 the window is 1080 x 480 and sits at (2560 − 1080) / 2 = 740. The
// size is set both before and after the move.
TEST(PlaceIsland, SizePositionSizeOnTopInThatOrder) {
  FakeShell shell;
  shell.display_list = {display(0, 0, 2560, 1440, 1.5)};
  shell.primary = shell.display_list[0];
  shell.windows["island"] = {};
  place_island(shell, "primary", false);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{
                             "island set_size 1080x480", "island set_position 740,0",
                             "island set_size 1080x480", "island set_always_on_top true"}));
  shell.calls.clear();
  place_island(shell, "primary", true);
  EXPECT_EQ(shell.calls.front(), "island set_size 360x9");
}

// A missing window or a missing display ends place_island before any call on the window.
TEST(PlaceIsland, NoWindowOrNoDisplayLeavesEverythingAlone) {
  FakeShell shell;
  shell.display_list = {display(0, 0, 1920, 1080)};
  place_island(shell, "primary", false);  // no island window
  shell.windows["island"] = {};
  shell.display_list.clear();
  place_island(shell, "primary", false);  // no display
  EXPECT_TRUE(shell.calls.empty());
}

TEST(IslandControlState, ActiveWakesAWaiter) {
  IslandControl control;
  std::jthread waiter([&] {
    std::unique_lock held(control.active_lock);
    // The waiter blocks under active_lock until active is true. The join returns only if
    // set_island_active both sets the flag and notifies wake.
    control.wake.wait(held, [&] { return control.active; });
  });
  set_island_active(control, true);
  waiter.join();
  store_island_rect(control, 1, 2, 3, 4);
  EXPECT_EQ(control.rect, (IslandRect{1, 2, 3, 4}));
}

// What the page reports is kept to the part inside the 720 x 320 window.
TEST(IslandRectInWindow, ClampsToTheWindowAndDropsNonFiniteArea) {
  // x is kept within 0 to 720 and the width is cut to what remains, with negatives becoming 0. An
  // infinite width ends at the edge. Minus infinity with infinity gives no width, and NaN x and y
  // give an empty rect at the origin.
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    IslandRect reported;
    IslandRect kept;
  } cases[] = {
      {"inside: unchanged", {268, 0, 184, 32.5}, {268, 0, 184, 32.5}},
      {"the whole window", {0, 0, 720, 320}, {0, 0, 720, 320}},
      {"past the right edge", {40000, 0, 70000, 32}, {720, 0, 0, 32}},
      {"sticking out on both sides", {-100, -5, 1000, 400}, {0, 0, 720, 320}},
      {"cut at the right", {600, 10, 300, 20}, {600, 10, 120, 20}},
      {"negative width", {100, 0, -50, 32}, {100, 0, 0, 32}},
      {"negative height", {100, 0, 50, -32}, {100, 0, 50, 0}},
      {"infinite width", {100, 0, inf, 32}, {100, 0, 620, 32}},
      {"infinite x", {inf, 0, 100, 32}, {720, 0, 0, 32}},
      {"minus infinity and infinity", {-inf, 0, inf, 32}, {0, 0, 0, 32}},
      {"NaN width", {100, 0, nan, 32}, {100, 0, 0, 32}},
      {"NaN x", {nan, nan, 100, 32}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(island_rect_in_window(c.reported), c.kept);
    IslandControl control;
    // store_island_rect keeps the same clamped rectangle that island_rect_in_window returns.
    store_island_rect(control, c.reported.x, c.reported.y, c.reported.width, c.reported.height);
    EXPECT_EQ(control.rect, c.kept);
  }
}

// Whatever the page reports, the window's shapes stay inside the window.
TEST(IslandRectInWindow, ShapesStayInsideTheWindow) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Far-out, huge, infinite and edge-crossing reports, plus one ordinary island.
  const IslandRect reports[] = {{40000, 0, 70000, 32}, {-1e300, -1e300, 1e301, 1e301},
                                {0, 0, inf, inf},      {700, 300, 100, 100},
                                {-30, 0, 60, 20},      {268, 0, 184, 32}};
  for (const double scale : {1.0, 1.5, 2.0}) {
    const PhysicalSize window = island_size(scale, false);
    for (const IslandRect& reported : reports) {
      IslandControl control;
      store_island_rect(control, reported.x, reported.y, reported.width, reported.height);
      const WindowShape shape = island_window_shape(control.rect, false, false, scale);
      for (const auto& rects : {shape.visible, shape.input}) {
        // With the dragging flag off both lists are set, so value() does not throw.
        for (const ShapeRect& r : rects.value()) {
          SCOPED_TRACE(::testing::Message() << "scale " << scale << " rect at " << r.x << "," << r.y
                                            << " " << r.width << "x" << r.height);
          EXPECT_GE(r.x, 0);
          EXPECT_GE(r.y, 0);
          // Summed in 64 bits so that a large x plus width cannot wrap before the comparison.
          EXPECT_LE(static_cast<std::int64_t>(r.x) + r.width, window.width);
          EXPECT_LE(static_cast<std::int64_t>(r.y) + r.height, window.height);
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane
