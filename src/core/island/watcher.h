#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/island/island_control.h"
#include "core/ports/shell.h"

namespace orvane {

// One watcher tick: the pause between two pointer polls.
inline constexpr std::chrono::milliseconds WATCH_TICK{16};
// The display layout is checked on every 30th tick.
inline constexpr std::uint64_t DISPLAY_CHECK_EVERY = 30;
// Logical pixels around the drawn island that still catch the mouse; the
// island page hovers by the same margin.
inline constexpr double HOVER_MARGIN = 14.0;

// The payload of "cursor": the pointer in logical pixels relative to the
// island window's outer top-left corner.
struct CursorPayload {
  double x = 0;
  double y = 0;
};

// {"x": .., "y": ..}, in that key order.
std::string cursor_payload_json(const CursorPayload& payload);

// The chosen display as the last display check saw it.
struct RememberedDisplay {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;
};

// What a tick reads: the pointer and the button, and the island window's
// position, scale and logical size. While none of it changes, a tick has
// nothing to do.
struct TickInputs {
  PointerState pointer;
  PhysicalPosition window;
  double scale = 1.0;
  double width = 0;
  double height = 0;
  bool operator==(const TickInputs&) const = default;
};

// The watcher's own state, private to its thread.
struct WatcherState {
  static constexpr double FAR_AWAY = std::numeric_limits<double>::lowest();

  std::uint64_t ticks = 0;
  PointerPosition last{FAR_AWAY, FAR_AWAY};
  std::optional<RememberedDisplay> display;
  bool button_at_click_test = false;
  // The shell's press count at the last click test, where it keeps one.
  std::optional<std::uint64_t> presses_at_click_test;
  bool button_at_movement = false;
  std::optional<TickInputs> inputs;  // of the last tick that read the window

  // Watching (re)starts: the first display check comes 30 ticks later and the
  // first tick that reads the window counts as a movement. The display and
  // the button memories survive a pause; the presses made during it were no
  // clicks beside the open island, so the count is taken afresh.
  void resume() {
    ticks = 0;
    last = {FAR_AWAY, FAR_AWAY};
    inputs.reset();
    presses_at_click_test.reset();
  }
};

// What the watcher works on. `screen_setting` gives the live "screen" setting
// ("primary" while it is empty).
struct IslandWatch {
  Shell& shell;
  IslandControl& control;
  std::function<std::string()> screen_setting;
  // Posted to the main thread at the start of each left-button press.
  // Only a Windows shell needs it (platform/windows/drop_target_windows.h).
  std::function<void()> register_drop_target;
};

using Sleeper = std::function<void(std::chrono::milliseconds)>;

enum class TickResult { Ran, Paused };

// Blocks on `control.wake` until the island is active or a stop is requested;
// true when it is active.
bool wait_until_active(IslandControl& control, std::stop_token stop);

// One tick after the wait: counts it, goes back to waiting when the island is
// no longer active, sleeps one tick, then the display check, the pointer, the
// outside click, hover and click-through, the drop-target registration and
// "cursor". Watcher thread.
TickResult watch_island_tick(const IslandWatch& watch, WatcherState& state, const Sleeper& sleep);

// The watcher's loop: waits while the island window is collapsed and ticks
// while it is not (the pill and the panel alike), until a stop is requested.
// Watcher thread.
void watch_island(const IslandWatch& watch, std::stop_token stop, const Sleeper& sleep);

// The thread entry: `watch_island` with real sleeps.
void island_thread_main(IslandWatch watch, std::stop_token stop);

// Starts the watcher thread. The thread holds a reference to the control; the
// shell and the shared state must outlive the returned thread, whose
// destruction stops and joins it (at the latest within one tick).
std::jthread start_island_watcher(Shell& shell, std::shared_ptr<IslandControl> control,
                                  std::function<std::string()> screen_setting,
                                  std::function<void()> register_drop_target);

}  // namespace orvane
