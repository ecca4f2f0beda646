#include "core/island/watcher.h"

#include <chrono>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "core/island/island_shape.h"
#include "core/island/placement.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

using testing::FakeShell;

Display display(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                double scale = 1.0) {
  return Display{std::nullopt, x, y, w, h, scale};
}

// The island window at (600, 0) physical on a 1920 x 1080 display; the drawn
// island at (100, 10) 200 x 40 logical; the pointer far from it.
class Watcher : public ::testing::Test {
 protected:
  Watcher() {
    shell.display_list = {display(0, 0, 1920, 1080)};
    shell.primary = shell.display_list[0];
    shell.windows["island"].position = {600, 0};
    shell.windows["island"].size = {720, 320};
    point_at(500, 300);
    control.collapsed = false;
    set_island_active(control, true);
    store_island_rect(control, 100, 10, 200, 40);
  }

  // Puts the pointer at logical window coordinates.
  void point_at(double x, double y) {
    const auto& w = shell.windows["island"];
    shell.pointer = PointerPosition{w.position.x + x * w.scale, w.position.y + y * w.scale};
  }
  // Ticks, then runs what they posted to the main thread (the click-through
  // switches and the drop-target registrations).
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) watch_island_tick(watch, state, sleeper);
    shell.run_posted();
  }
  std::size_t count(const std::string& event) { return shell.events_named(event).size(); }
  void forget_events() { shell.events.clear(); }

  testing::DataFolders folders;
  FakeShell shell;
  IslandControl control;
  WatcherState state;
  int registrations = 0;
  int sleeps = 0;
  Sleeper sleeper = [this](std::chrono::milliseconds pause) {
    EXPECT_EQ(pause, std::chrono::milliseconds(16));
    ++sleeps;
  };
  IslandWatch watch{shell, control, nullptr, [this] { ++registrations; }};
};

TEST_F(Watcher, OutsideClickOnlyOnAPressOutsideTheClosedRectangle) {
  const struct {
    const char* name;
    double x, y;
    IslandRect rect;
    bool collapsed;
    bool expected;
  } cases[] = {
      {"right edge", 300, 30, {100, 10, 200, 40}, false, false},
      {"bottom-left corner", 100, 50, {100, 10, 200, 40}, false, false},
      {"just right of it", 300.01, 30, {100, 10, 200, 40}, false, true},
      {"above it", 150, 9.5, {100, 10, 200, 40}, false, true},
      {"outside the window", -50, -50, {100, 10, 200, 40}, false, true},
      {"no rectangle yet", 500, 300, {0, 0, 0, 0}, false, false},
      {"collapsed", 500, 300, {100, 10, 200, 40}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    forget_events();
    store_island_rect(control, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    control.collapsed = c.collapsed;
    point_at(c.x, c.y);
    tick();
    shell.button_down = true;
    tick(3);
    EXPECT_EQ(count("outside-click"), c.expected ? 1u : 0u);
    if (c.expected) {
      const auto click = shell.events_named("outside-click").front();
      EXPECT_EQ(click.target, EventTarget::all_windows());
      EXPECT_EQ(click.payload, "null");
    }
    shell.button_down = false;
  }
}

TEST_F(Watcher, HoverMarginAndTheHeldButton) {
  const struct {
    const char* name;
    double x, y;
    IslandRect rect;
    bool button;
    bool hover;
  } cases[] = {
      {"14 left of it", 86, 30, {100, 10, 200, 40}, false, true},
      {"14.01 left of it", 85.99, 30, {100, 10, 200, 40}, false, false},
      {"14 right of it", 314, 30, {100, 10, 200, 40}, false, true},
      {"14 above it", 150, -4, {100, 10, 200, 40}, false, true},
      {"14.01 below it", 150, 64.01, {100, 10, 200, 40}, false, false},
      {"no rectangle", 100, 10, {0, 0, 0, 0}, false, false},
      {"no rectangle, held inside", 700, 300, {0, 0, 0, 0}, true, true},
      {"no rectangle, held on the far corner", 720, 320, {0, 0, 0, 0}, true, true},
      {"no rectangle, held outside", 720.5, 300, {0, 0, 0, 0}, true, false},
      {"held outside the margin", 500, 300, {100, 10, 200, 40}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    control.click_through = false;
    shell.windows["island"].ignore_cursor = false;
    store_island_rect(control, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    shell.button_down = c.button;
    point_at(c.x, c.y);
    tick();
    EXPECT_EQ(control.click_through.load(), !c.hover);
    EXPECT_EQ(shell.windows["island"].ignore_cursor, !c.hover);
  }
}

TEST_F(Watcher, ClickThroughIsSwitchedOnlyWhenItMustChange) {
  const auto switches = [&] {
    return std::count_if(shell.calls.begin(), shell.calls.end(), [](const std::string& call) {
      return call.starts_with("island set_ignore_cursor_events");
    });
  };
  for (double x : {500.0, 510.0, 520.0}) point_at(x, 300), tick();
  EXPECT_EQ(switches(), 1);
  for (double x : {150.0, 160.0}) point_at(x, 30), tick();
  EXPECT_EQ(switches(), 2);
  EXPECT_FALSE(shell.windows["island"].ignore_cursor);
}

// "set_collapsed" (true) arriving while a tick sleeps: the tick then reads the
// window at the strip's place, takes that move for the pointer's and decides
// on click-through. The strip must still take the pointer, so that touching it
// wakes the island; a switch decided before the fold and run after a new
// unfold is dropped as well.
TEST_F(Watcher, AFoldDuringATickLeavesTheStripTakingThePointer) {
  store_island_rect(control, 268, 0, 184, 0);  // the hidden island
  point_at(100, 300);
  tick();
  ASSERT_TRUE(shell.windows["island"].ignore_cursor);
  point_at(360, 10);
  tick();
  ASSERT_FALSE(shell.windows["island"].ignore_cursor);

  const auto fold = [this](bool collapsed) {
    // The body of "set_collapsed" on the main thread.
    control.collapsed = collapsed;
    place_island(shell, "primary", collapsed);
    (void)shell.set_ignore_cursor_events("island", false);
    control.click_through = false;
    set_island_active(control, !collapsed);
  };
  Sleeper folding = [&](std::chrono::milliseconds) { fold(true); };
  point_at(360, 10);  // the pointer stays where it is on the screen
  EXPECT_EQ(watch_island_tick(watch, state, folding), TickResult::Ran);
  ASSERT_EQ(shell.windows["island"].position.x, 840);
  ASSERT_EQ(count("cursor"), 3u);  // the move was taken for the pointer's
  shell.run_posted();
  EXPECT_FALSE(shell.windows["island"].ignore_cursor);
  EXPECT_FALSE(control.click_through.load());
  EXPECT_EQ(watch_island_tick(watch, state, sleeper), TickResult::Paused);

  // A switch decided before a fold and an unfold that both run first.
  fold(false);
  state.resume();
  point_at(360, 10);
  tick();
  point_at(100, 300);
  watch_island_tick(watch, state, sleeper);
  fold(true);
  fold(false);
  shell.run_posted();
  EXPECT_FALSE(shell.windows["island"].ignore_cursor);
  point_at(101, 300);  // the next movement decides again
  tick();
  EXPECT_TRUE(shell.windows["island"].ignore_cursor);
}

// Where the window system routes clicks by the input shape, hover never
// switches click-through: the shape already takes the zone and lets the rest
// through. Only a drag held over the window widens the input to all of it,
// and a fold in between leaves the strip's own shape alone.
TEST_F(Watcher, WithWindowShapesOnlyAHeldDragWidensTheInput) {
  shell.window_shapes = true;
  const auto input = [&] { return shell.windows["island"].shape.value_or(WindowShape{}).input; };
  for (const auto& [x, y] : {std::pair{500.0, 300.0}, {150.0, 30.0}, {500.0, 300.0}}) {
    point_at(x, y);
    tick();
  }
  EXPECT_EQ(count("cursor"), 3u);
  EXPECT_FALSE(shell.windows["island"].shape.has_value());
  EXPECT_FALSE(control.click_through.load());
  for (const std::string& call : shell.calls) EXPECT_FALSE(call.contains("ignore_cursor"));

  shell.button_down = true;
  point_at(600, 200);
  tick();
  ASSERT_TRUE(shell.windows["island"].shape.has_value());
  EXPECT_EQ(input(), std::nullopt);
  EXPECT_TRUE(control.whole_window_input.load());
  const auto shapes_set = [&] {
    return std::count(shell.calls.begin(), shell.calls.end(), "island set_window_shape");
  };
  EXPECT_EQ(shapes_set(), 1);
  point_at(610, 200);  // still held: nothing changes
  tick();
  EXPECT_EQ(shapes_set(), 1);

  shell.button_down = false;
  point_at(620, 200);
  tick();
  EXPECT_EQ(input(), island_hover_rects({100, 10, 200, 40}, 1));

  // A drag decided before a fold runs after it: the strip keeps its shape.
  shell.button_down = true;
  point_at(630, 200);
  watch_island_tick(watch, state, sleeper);
  shell.windows["island"].shape.reset();
  control.collapsed = true;
  shell.run_posted();
  EXPECT_FALSE(shell.windows["island"].shape.has_value());
}

TEST_F(Watcher, CursorOnlyAfterAMoveOfOneLogicalPixel) {
  shell.windows["island"].scale = 2.0;
  shell.windows["island"].size = {1440, 640};
  shell.pointer = PointerPosition{625, 6};  // (12.5, 3) logical
  tick();
  shell.pointer = PointerPosition{626.9, 7.9};  // 0.95 and 0.95 logical further
  tick();
  shell.pointer = PointerPosition{627, 6};  // exactly 1 logical on x
  tick();
  shell.pointer = PointerPosition{500, -20};  // outside the window: negative values
  tick();
  const auto cursors = shell.events_named("cursor");
  ASSERT_EQ(cursors.size(), 3u);
  EXPECT_EQ(cursors[0].payload, R"({"x":12.5,"y":3.0})");
  EXPECT_EQ(cursors[1].payload, R"({"x":13.5,"y":3.0})");
  EXPECT_EQ(cursors[2].payload, R"({"x":-50.0,"y":-10.0})");
  EXPECT_EQ(cursors[0].target, EventTarget::all_windows());
  EXPECT_EQ(sleeps, 4);
}

// At rest a tick asks the window system once, for the pointer and the button
// together; a window that moves under a still pointer is still a movement.
TEST_F(Watcher, AtRestATickIsOnePointerQuery) {
  tick();
  ASSERT_EQ(count("cursor"), 1u);
  shell.pointer_queries = 0;
  tick(10);
  EXPECT_EQ(shell.pointer_queries, 10);
  EXPECT_EQ(count("cursor"), 1u);

  shell.windows["island"].position = {580, 0};  // the pointer 20 logical further right
  tick();
  ASSERT_EQ(count("cursor"), 2u);
  EXPECT_EQ(shell.events_named("cursor").back().payload, R"({"x":520.0,"y":300.0})");
  shell.button_down = true;  // a press with nothing moving
  tick();
  EXPECT_EQ(count("outside-click"), 1u);
}

TEST_F(Watcher, PressAndMoveSendsOneOutsideClickAndPostsOneRegistration) {
  point_at(500, 300);
  tick();
  shell.button_down = true;
  tick();  // the press, pointer still: the outside click, no movement yet
  EXPECT_EQ(count("outside-click"), 1u);
  EXPECT_EQ(registrations, 0);
  for (double x : {510.0, 520.0, 530.0}) point_at(x, 300), tick();
  EXPECT_EQ(count("outside-click"), 1u);
  EXPECT_EQ(registrations, 1);

  shell.button_down = false;
  point_at(540, 300), tick();
  shell.button_down = true;
  point_at(550, 300), tick();  // a second press
  EXPECT_EQ(count("outside-click"), 2u);
  EXPECT_EQ(registrations, 2);
}

// A tap, pressed and released between two ticks, is seen by the press count
// alone: where the shell keeps one, a tap outside the open island is an
// outside click like a held press; the sampled button never sees it.
TEST_F(Watcher, ATapBetweenTwoTicksCountsWhereTheShellCountsPresses) {
  const struct {
    const char* name;
    bool counts;
    double x, y;
    int taps;
    bool collapsed;
    std::size_t expected;
  } cases[] = {
      {"outside", true, 500, 300, 1, false, 1},
      {"two taps in one tick", true, 500, 300, 2, false, 1},
      {"on the island", true, 150, 30, 1, false, 0},
      {"collapsed", true, 500, 300, 1, true, 0},
      {"sampled button only", false, 500, 300, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    forget_events();
    shell.counts_presses = c.counts;
    control.collapsed = c.collapsed;
    point_at(c.x, c.y);
    tick();
    for (int i = 0; i < c.taps; ++i) shell.click();
    tick(2);
    EXPECT_EQ(count("outside-click"), c.expected);
  }
}

// Taps made while the watcher waited were no clicks beside the open island.
TEST_F(Watcher, TapsDuringAPauseAreNoOutsideClicks) {
  tick();
  set_island_active(control, false);
  EXPECT_EQ(watch_island_tick(watch, state, sleeper), TickResult::Paused);
  shell.click();
  shell.click();
  set_island_active(control, true);
  state.resume();
  tick(2);
  EXPECT_EQ(count("outside-click"), 0u);
  shell.click();
  tick();
  EXPECT_EQ(count("outside-click"), 1u);
}

TEST_F(Watcher, NoRegistrationTaskPostsNothing) {
  IslandWatch without{shell, control, nullptr, {}};
  shell.button_down = true;
  watch_island_tick(without, state, sleeper);
  EXPECT_TRUE(shell.posted.empty());
  EXPECT_EQ(count("cursor"), 1u);
}

TEST_F(Watcher, DisplayCheckRemembersFirstThenReportsChangesToTheIslandOnly) {
  const auto log = folders.local() / "Orvane" / "orvane.log";
  tick(30);  // the first check only remembers
  EXPECT_EQ(count("screen-changed"), 0u);
  EXPECT_FALSE(std::filesystem::exists(log));

  shell.primary->scale = 1.25;  // same position and size
  tick(29);
  EXPECT_EQ(count("screen-changed"), 0u);
  tick();
  const auto changed = shell.events_named("screen-changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].target, EventTarget::window("island"));
  EXPECT_EQ(changed[0].payload, "null");
  EXPECT_NE(testing::read_file(log).find(" display layout changed — repositioning\n"),
            std::string::npos);

  tick(30);  // unchanged
  shell.displays_fail = true;
  tick(30);  // no display: the remembered one stays
  shell.displays_fail = false;
  tick(30);
  EXPECT_EQ(count("screen-changed"), 1u);
}

TEST_F(Watcher, DisplayCheckFollowsTheLiveScreenSetting) {
  std::string screen = "primary";
  watch.screen_setting = [&screen] { return screen; };
  shell.display_list.push_back(display(1920, 0, 2560, 1440, 1.5));
  shell.pointer = PointerPosition{2000, 100};  // on the second display
  tick(30);
  screen = "cursor";
  tick(30);
  EXPECT_EQ(count("screen-changed"), 1u);
}

TEST_F(Watcher, ResumingResetsTheTickCountAndTheLastPosition) {
  tick(40);  // the display is remembered at tick 30
  // The pointer stood still.
  EXPECT_EQ(count("cursor"), 1u);

  set_island_active(control, false);
  EXPECT_EQ(watch_island_tick(watch, state, sleeper), TickResult::Paused);
  EXPECT_EQ(sleeps, 40);  // a paused tick neither sleeps nor polls
  EXPECT_EQ(count("cursor"), 1u);

  set_island_active(control, true);
  state.resume();
  tick();
  EXPECT_EQ(count("cursor"), 2u);  // the first tick after resuming, pointer still

  // The next check comes 30 ticks after the resumption (not at tick 60 of the
  // old count) and compares with the display remembered before the pause.
  shell.primary->x = 10;
  tick(28);
  EXPECT_EQ(count("screen-changed"), 0u);
  tick();
  EXPECT_EQ(count("screen-changed"), 1u);
}

TEST_F(Watcher, FailingWindowQueries) {
  // No window: the display checks go on, nothing else happens.
  shell.windows.erase("island");
  tick(30);
  shell.primary->width = 2560;
  tick(30);
  EXPECT_EQ(count("screen-changed"), 1u);
  EXPECT_EQ(count("cursor"), 0u);

  // No geometry or no pointer: the tick ends before the button memories.
  shell.windows["island"].position = {600, 0};
  shell.failing_queries = {"window_geometry"};
  shell.button_down = true;
  tick();
  shell.failing_queries.clear();
  shell.pointer.reset();
  tick();
  point_at(500, 300);
  tick();
  EXPECT_EQ(count("outside-click"), 1u);  // the press is still new here
  EXPECT_EQ(count("cursor"), 1u);
  shell.run_posted();
  EXPECT_EQ(registrations, 1);
}

TEST_F(Watcher, AnUnusableScaleCountsAsOne) {
  store_island_rect(control, 0, 0, 0, 0);
  shell.button_down = true;
  shell.pointer = PointerPosition{600 + 700, 300};  // (700, 300) at scale 1.0
  for (const double scale : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(scale);
    state = {};
    control.click_through = false;
    shell.windows["island"].scale = scale;
    tick();
    EXPECT_FALSE(control.click_through.load());  // held inside 720 x 320
    EXPECT_EQ(shell.events_named("cursor").back().payload, R"({"x":700.0,"y":300.0})");
  }
}

// The real thread: pausing stops its events and resuming brings them back.
TEST(WatcherThread, PausesWhileCollapsedAndResumes) {
  testing::DataFolders folders;
  FakeShell shell;
  shell.display_list = {display(0, 0, 1920, 1080)};
  shell.primary = shell.display_list[0];
  shell.windows["island"].position = {600, 0};
  shell.pointer = PointerPosition{700, 100};
  auto control = std::make_shared<IslandControl>();
  control->collapsed = false;
  set_island_active(*control, true);

  const auto cursors = [&] { return shell.events_named("cursor").size(); };
  const auto wait_for = [](auto condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  };
  const auto move_pointer = [&](double x) {
    std::lock_guard guard(shell.lock());
    shell.pointer = PointerPosition{x, 100};
  };

  std::jthread watcher = start_island_watcher(shell, control, nullptr, {});
  ASSERT_TRUE(wait_for([&] { return cursors() == 1; }));
  move_pointer(720);
  ASSERT_TRUE(wait_for([&] { return cursors() == 2; }));

  set_island_active(*control, false);
  // The tick under way may still report one move; after that, nothing.
  move_pointer(740);
  const auto quiet_since = [&] {
    const auto seen = cursors();
    for (int i = 0; i < 10; ++i) {
      move_pointer(760 + 20 * i);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cursors() == seen;
  };
  ASSERT_TRUE(wait_for(quiet_since));
  const auto paused_count = cursors();
  EXPECT_TRUE(quiet_since());
  EXPECT_EQ(cursors(), paused_count);

  set_island_active(*control, true);  // pointer still: a "cursor" all the same
  ASSERT_TRUE(wait_for([&] { return cursors() == paused_count + 1; }));

  set_island_active(*control, false);
  watcher = {};  // a stop request wakes the waiting thread, which ends
}

}  // namespace
}  // namespace orvane
