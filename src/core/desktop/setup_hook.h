#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/island/island_control.h"
#include "core/ports/autostart.h"
#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// The values start-up hands to the setup hook, taken once.
struct SetupStart {
  std::string screen;
  std::shared_ptr<IslandControl> island;
  bool autostart = false;
  bool setup_done = false;
};

// What the setup hook starts besides the windows.
struct SetupHooks {
  TrayMenuHandler on_tray_menu;
  // Starts the island watcher thread with the island control; nothing while unset.
  std::function<void(std::shared_ptr<IslandControl>)> start_island_watcher;
  // Starts the seven integration poll tasks, before the update check; nothing
  // while unset.
  std::function<void()> start_integration_pollers;
  // Starts the daily update check on the async runtime; nothing while unset.
  std::function<void()> start_update_loop;
};

// The three hidden secondary windows, in the order they are built.
std::vector<WindowSpec> secondary_windows();

// Builds the tray, the secondary windows and the island's first placement,
// starts the watcher, writes the start line and starts the background work.
// A tray that cannot be built ends it with that error before any window is
// built. Main thread.
Status setup_app(Shell& shell, Autostart& autostart, const SetupStart& start,
                 const SetupHooks& hooks);

}  // namespace orvane
