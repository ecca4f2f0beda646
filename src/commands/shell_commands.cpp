/*
 * Main-thread bodies for the shell's commands. Most read or replace the settings held in the
 * context's shared state, then act on the copy they hold: writing the settings file, switching
 * autostart, placing the island and emitting settings events. The island commands update the
 * shared island control's atomics before rebuilding its shape or input behaviour.
 */
#include "commands/shell_commands.h"

#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"
#include "core/island/island_shape.h"
#include "core/island/placement.h"
#include "core/system/log.h"

namespace orvane {

ScreenInfo screen_info(const std::optional<Display>& display) {
  if (!display) return ScreenInfo{};
  // Dividing by the scale gives logical pixels: a 3840 x 2160 display at scale 2 reports 1920 x
  // 1080.
  const double scale = display->scale;
  return ScreenInfo{display->x / scale, display->y / scale, display->width / scale,
                    display->height / scale, scale};
}

void to_json(nlohmann::ordered_json& out, const ScreenInfo& screen) {
  out = nlohmann::ordered_json::object();
  out["x"] = screen.x;
  out["y"] = screen.y;
  out["width"] = screen.width;
  out["height"] = screen.height;
  out["scale"] = screen.scale;
}

void to_json(nlohmann::ordered_json& out, const BootInfo& boot) {
  out = nlohmann::ordered_json::object();
  // The compact form keeps the record's key order and number forms.
  out["settings"] = nlohmann::ordered_json::parse(settings_to_compact(boot.settings));
  out["screen"] = boot.screen;
  out["version"] = boot.version;
  out["cursorPoll"] = boot.cursorPoll;
}

BootInfo boot(CommandContext& context) {
  // The reply and the monitor lookup work on a copy, not on the shared record.
  Settings copy = context.shared.settings_copy();
  const auto display = resolve_monitor(context.shell, copy.screen);
  return BootInfo{std::move(copy), screen_info(display), std::string(APP_VERSION), true};
}

void save_settings(CommandContext& context, Settings settings) {
  bool screen_changed = false;
  bool old_autostart = false;
  {
    // The change check, the old autostart value and the replacement come from the same record
    // under one lock.
    std::lock_guard guard(context.shared.settings_lock);
    screen_changed = settings.screen != context.shared.settings.screen;
    old_autostart = context.shared.settings.autostart;
    context.shared.settings = settings;
  }
  // Everything after the lock uses the local settings. A failed write is only logged, and the
  // shared settings keep the new value.
  if (auto written = write_settings(settings); !written) {
    write_log("could not save settings: " + written.error());
  }
  // Autostart is touched only when the flag flipped, so repeated saves do not register it again.
  if (settings.autostart != old_autostart) {
    const Status changed =
        settings.autostart ? context.autostart.enable() : context.autostart.disable();
    if (!changed) write_log("autostart: " + changed.error());
  }
  // The island moves only for a new screen, keeping its current collapsed state.
  if (screen_changed) {
    place_island(context.shell, settings.screen, context.shared.island->collapsed.load());
  }
  (void)emit_settings_changed(context.shell, settings);
}

void finish_setup(CommandContext& context, TextMap connections) {
  Settings copy;
  {
    std::lock_guard guard(context.shared.settings_lock);
    context.shared.settings.connections = std::move(connections);
    context.shared.settings.setupDone = true;
    // The copy is taken inside the lock, so the file and the event carry exactly the record just
    // changed.
    copy = context.shared.settings;
  }
  if (auto written = write_settings(copy); !written) {
    write_log("could not save settings: " + written.error());
  }
  (void)emit_settings_changed(context.shell, copy);
  // The setup window is hidden only when it exists; the tray then gets "open".
  if (context.shell.has_window(SETUP_LABEL)) (void)context.shell.hide(SETUP_LABEL);
  (void)emit_tray(context.shell, "open");
}

void set_collapsed(CommandContext& context, bool collapsed) {
  const std::string screen = context.shared.settings_copy().screen;
  IslandControl& island = *context.shared.island;
  island.collapsed.store(collapsed);
  place_island(context.shell, screen, collapsed);
  // Both flags are cleared after placement, so the input region is rebuilt from a known state.
  // That happens through the shape when the shell supports shapes, otherwise by turning off cursor
  // pass-through for the whole window.
  island.click_through.store(false);
  island.whole_window_input.store(false);
  if (context.shell.has_window_shapes()) {
    update_island_shape(context.shell, island);
  } else if (context.shell.has_window(ISLAND_LABEL)) {
    (void)context.shell.set_ignore_cursor_events(ISLAND_LABEL, false);
  }
  // The island counts as active only while expanded.
  set_island_active(island, !collapsed);
}

void set_island_rect(CommandContext& context, double x, double y, double width, double height) {
  store_island_rect(*context.shared.island, x, y, width, height);
  // The shape is rebuilt at once so it follows the stored rectangle.
  update_island_shape(context.shell, *context.shared.island);
}

void focus_window(CommandContext& context, bool focused) {
  if (!context.shell.has_window(ISLAND_LABEL)) return;
  // Only the no-activate style changes; with false the focus stays where it is.
  (void)context.shell.set_focusable(ISLAND_LABEL, focused);
  if (focused) (void)context.shell.set_focus(ISLAND_LABEL);
}

void reposition(CommandContext& context) {
  const std::string screen = context.shared.settings_copy().screen;
  // Uses the saved screen and the current collapsed state.
  place_island(context.shell, screen, context.shared.island->collapsed.load());
}

void quit_app(CommandContext& context) { context.shell.request_exit(0); }

// The "ui" prefix marks lines that came from the page.
void log_line(const std::string& message) { write_log("ui  " + message); }

// Only stores the flag; whatever reads paused acts on it.
void set_paused(CommandContext& context, bool paused) { context.shared.paused.store(paused); }

}  // namespace orvane
