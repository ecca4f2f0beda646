/*
 * Runs start-up's setup: the tray first, then the three hidden secondary windows, the setup window
 * on a first run, and the island's placement and showing. After that it starts the watcher,
 * autostart and the background work. The secondary windows share one builder: hidden, centred,
 * resizable, and hidden rather than closed. Only a tray failure stops setup; window and autostart
 * failures are logged and start-up goes on.
 */
#include "core/desktop/setup_hook.h"

#include "core/desktop/app_context.h"
#include "core/desktop/tray_menu.h"
#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"
#include "core/island/island_shape.h"
#include "core/island/placement.h"
#include "core/system/log.h"

namespace orvane {
namespace {

WindowSpec hidden_window(std::string label, std::string page, std::string title, double width,
                         double height, double min_width) {
  WindowSpec spec;
  spec.label = std::move(label);
  spec.page = std::move(page);
  spec.title = std::move(title);
  spec.width = width;
  spec.height = height;
  spec.min_width = min_width;
  // The same minimum height applies to every secondary window.
  spec.min_height = 480;
  spec.resizable = true;
  spec.visible = false;
  spec.centered = true;
  // Closing only hides, so show_window can bring the same window back later.
  spec.hide_on_close = true;
  return spec;
}

void build_hidden_window(Shell& shell, const WindowSpec& spec) {
  if (auto built = shell.create_window(spec); !built) {
    // A failed window is only logged; a later show_window then reports it missing.
    write_log(spec.label + " window failed: " + built.error());
  }
}

}  // namespace

std::vector<WindowSpec> secondary_windows() {
  WindowSpec webchat = hidden_window(std::string(WEBCHAT_LABEL), "about:blank",
                                     std::string(PRODUCT_NAME), 480, 780, 400);
  // The webchat window starts blank and is marked for an outside address, unlike the embedded
  // pages.
  webchat.outside_address = true;
  return {
      hidden_window(std::string(SETTINGS_LABEL), "settings.html", "Settings — Orvane", 560, 680,
                    460),
      hidden_window(std::string(SETUP_LABEL), "setup.html", "Orvane 시작하기", 600, 680, 400),
      webchat,
  };
}

Status setup_app(Shell& shell, Autostart& autostart, const SetupStart& start,
                 const SetupHooks& hooks) {
  // The tray first: without it nothing else is built.
  if (auto tray = shell.create_tray(TRAY_ID, TRAY_TOOLTIP, build_tray_menu(std::nullopt),
                                    hooks.on_tray_menu);
      !tray) {
    return tray;
  }
  for (const WindowSpec& spec : secondary_windows()) build_hidden_window(shell, spec);
  // The setup window was just built hidden, so a first run shows it here.
  if (!start.setup_done) show_window(shell, SETUP_LABEL);
  if (shell.has_window(ISLAND_LABEL)) {
    (void)shell.add_tool_window_style(ISLAND_LABEL);
    place_island(shell, start.screen, false);
    (void)shell.show(ISLAND_LABEL);
  }
  // The island starts expanded before its first shape is computed.
  start.island->collapsed.store(false);
  // Until the page reports its island, the window shows nothing and takes no click.
  update_island_shape(shell, *start.island);
  set_island_active(*start.island, true);
  if (hooks.start_island_watcher) hooks.start_island_watcher(start.island);
  write_log("--- " + std::string(PRODUCT_NAME) + " " + std::string(APP_VERSION) + " started ---");
  // Former entries are removed whatever the autostart setting is.
  if (autostart.remove_former_entries()) write_log_str("removed the old autostart entry");
  if (start.autostart) {
    if (auto enabled = autostart.enable(); !enabled) write_log("autostart: " + enabled.error());
  }
  // Nothing waits for the pollers or stops them.
  if (hooks.start_integration_pollers) hooks.start_integration_pollers();
  if (hooks.start_update_loop) hooks.start_update_loop();
  return ok();
}

}  // namespace orvane
