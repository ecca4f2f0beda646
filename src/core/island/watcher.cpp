#include "core/island/watcher.h"

#include <bit>
#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/identity/identity.h"
#include "core/island/island_shape.h"
#include "core/island/island_target.h"
#include "core/island/placement.h"
#include "core/system/log.h"

namespace orvane {
namespace {

bool is_active(IslandControl& control) {
  std::lock_guard guard(control.active_lock);
  return control.active;
}

IslandRect island_rect(IslandControl& control) {
  std::lock_guard guard(control.rect_lock);
  return control.rect;
}

std::string screen_setting(const IslandWatch& watch) {
  return watch.screen_setting ? watch.screen_setting() : "primary";
}

bool same_display(const RememberedDisplay& a, const RememberedDisplay& b) {
  // The scale factor is compared bit for bit: a change of the last digit is a
  // change of layout.
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         std::bit_cast<std::uint64_t>(a.scale) == std::bit_cast<std::uint64_t>(b.scale);
}

void check_display(const IslandWatch& watch, WatcherState& state) {
  const std::string screen = screen_setting(watch);
  const auto display = resolve_monitor(watch.shell, screen);
  if (!display) return;
  const RememberedDisplay seen{display->x, display->y, display->width, display->height,
                               display->scale};
  if (!state.display) {
    state.display = seen;
    return;
  }
  if (same_display(*state.display, seen)) return;
  write_log_str("display layout changed — repositioning");
  (void)watch.shell.emit(island_target(), "screen-changed", "null");
  state.display = seen;
}

bool inside(const IslandRect& rect, double x, double y, double margin) {
  return rect.width > 0 && rect.x - margin <= x && x <= rect.x + rect.width + margin &&
         rect.y - margin <= y && y <= rect.y + rect.height + margin;
}

// A scale the shell reports as zero, negative or not a number would turn every
// coordinate into infinity; it counts as unavailable.
double usable_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

// The switch is made on the main thread, where "set_collapsed" folds the window,
// and only while it still stands: a tick that was under way when the island
// folded took the window's own move for the pointer's, and its decision must
// not make the folded strip let the pointer through.
void switch_click_through(Shell& shell, IslandControl& control, bool ignore) {
  shell.post_to_main([&shell, &control, ignore] {
    if (control.collapsed.load()) {
      control.click_through.store(false);
      return;
    }
    if (control.click_through.load() != ignore) return;
    (void)shell.set_ignore_cursor_events(ISLAND_LABEL, ignore);
  });
}

// Where the shell routes clicks by shape, the island's input shape follows the
// flag on the main thread; a fold in between has reset it.
void widen_input_shape(Shell& shell, IslandControl& control) {
  shell.post_to_main([&shell, &control] {
    if (control.collapsed.load()) return;
    update_island_shape(shell, control);
  });
}

// The island window's position, its scale and its logical size, from one
// query: nothing without the window.
struct WindowView {
  PhysicalPosition position;
  double scale = 1.0;
  double width = 0;
  double height = 0;
};

std::optional<WindowView> island_window(Shell& shell) {
  const auto geometry = shell.window_geometry(ISLAND_LABEL);
  if (!geometry) return std::nullopt;
  const double scale = usable_scale(geometry->scale);
  return WindowView{geometry->position, scale, geometry->size.width / scale,
                    geometry->size.height / scale};
}

// A press since the last click test. Where the shell counts presses, the
// count says it, so that a tap shorter than a tick is not lost; the sampled
// button alone sees only the presses still held when a tick reads it.
bool pressed_since_last_test(const WatcherState& state, const PointerState& pointer) {
  if (pointer.left_presses && state.presses_at_click_test) {
    return *pointer.left_presses != *state.presses_at_click_test;
  }
  return pointer.left_button && !state.button_at_click_test;
}

void watch_window(const IslandWatch& watch, WatcherState& state) {
  Shell& shell = watch.shell;
  IslandControl& control = watch.control;
  const auto window = island_window(shell);
  if (!window) return;
  // The pointer and the button in one query.
  const auto pointer = shell.pointer_state();
  if (!pointer) return;
  // Nothing moved and no button changed: no press edge and no movement, so
  // the tick would do nothing.
  const TickInputs inputs{*pointer, window->position, window->scale, window->width, window->height};
  if (state.inputs == inputs) return;
  state.inputs = inputs;
  const double scale = window->scale;
  const double width = window->width;
  const double height = window->height;
  const double x = (pointer->position.x - window->position.x) / scale;
  const double y = (pointer->position.y - window->position.y) / scale;

  // Outside click: once for the presses since the last test, never while
  // collapsed.
  const bool down_at_click = pointer->left_button;
  if (pressed_since_last_test(state, *pointer) && !control.collapsed.load()) {
    const IslandRect rect = island_rect(control);
    if (rect.width > 0 && !inside(rect, x, y, 0.0)) {
      (void)shell.emit(EventTarget::all_windows(), "outside-click", "null");
    }
  }
  state.button_at_click_test = down_at_click;
  state.presses_at_click_test = pointer->left_presses;

  if (std::abs(x - state.last.x) < 1.0 && std::abs(y - state.last.y) < 1.0) return;

  bool hover = inside(island_rect(control), x, y, HOVER_MARGIN);
  const bool down_at_move = pointer->left_button;
  bool held_over_window = false;
  if (down_at_move) {
    if (!state.button_at_movement && watch.register_drop_target) {
      shell.post_to_main(watch.register_drop_target);
    }
    // While the button is held (a drag from another program, say) the whole
    // window catches the mouse, so that the drop can land on it.
    held_over_window = 0 <= x && x <= width && 0 <= y && y <= height;
    if (held_over_window) hover = true;
  }

  if (shell.has_window_shapes()) {
    // The input shape routes each click already; only a held drag widens it.
    if (control.whole_window_input.exchange(held_over_window) != held_over_window) {
      widen_input_shape(shell, control);
    }
  } else if (control.click_through.load() == hover) {
    control.click_through.store(!hover);
    switch_click_through(shell, control, !hover);
  }

  (void)shell.emit(EventTarget::all_windows(), "cursor", cursor_payload_json({x, y}));
  state.button_at_movement = down_at_move;
  state.last = {x, y};
}

}  // namespace

std::string cursor_payload_json(const CursorPayload& payload) {
  nlohmann::ordered_json value;
  value["x"] = payload.x;
  value["y"] = payload.y;
  return value.dump();
}

bool wait_until_active(IslandControl& control, std::stop_token stop) {
  // A stop request wakes the waiter the same way set_island_active does.
  std::stop_callback wake_on_stop(stop, [&control] {
    std::lock_guard guard(control.active_lock);
    control.wake.notify_all();
  });
  std::unique_lock held(control.active_lock);
  control.wake.wait(held, [&] { return control.active || stop.stop_requested(); });
  return control.active && !stop.stop_requested();
}

TickResult watch_island_tick(const IslandWatch& watch, WatcherState& state, const Sleeper& sleep) {
  ++state.ticks;
  if (!is_active(watch.control)) return TickResult::Paused;
  sleep(WATCH_TICK);
  if (state.ticks % DISPLAY_CHECK_EVERY == 0) check_display(watch, state);
  watch_window(watch, state);
  return TickResult::Ran;
}

void watch_island(const IslandWatch& watch, std::stop_token stop, const Sleeper& sleep) {
  WatcherState state;
  while (wait_until_active(watch.control, stop)) {
    state.resume();
    while (!stop.stop_requested() && watch_island_tick(watch, state, sleep) == TickResult::Ran) {
    }
  }
}

void island_thread_main(IslandWatch watch, std::stop_token stop) {
  watch_island(watch, stop,
               [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
}

std::jthread start_island_watcher(Shell& shell, std::shared_ptr<IslandControl> control,
                                  std::function<std::string()> screen_setting,
                                  std::function<void()> register_drop_target) {
  return std::jthread([&shell, control = std::move(control), screen = std::move(screen_setting),
                       task = std::move(register_drop_target)](std::stop_token stop) mutable {
    island_thread_main(IslandWatch{shell, *control, std::move(screen), std::move(task)}, stop);
  });
}

}  // namespace orvane
