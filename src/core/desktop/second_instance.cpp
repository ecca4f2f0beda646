/*
 * Routes a second start to the running instance's tray handling, and holds a first start's own
 * tray item back until the island page has booted.
 */
#include "core/desktop/second_instance.h"

#include "core/desktop/launch_args.h"
#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"

namespace orvane {

void on_second_instance(Shell& shell, const std::optional<std::string>& tray_item,
                        const TrayMenuHandler& click) {
  // An unknown item, or no handler, falls through to the same "open" as a plain start.
  if (tray_item && is_launch_tray_item(*tray_item) && click) {
    click(*tray_item);
    return;
  }
  (void)emit_tray(shell, "open");
}

std::optional<std::string> StartTrayClick::take_after(const CommandCall& call) {
  if (!item_ || call.window != ISLAND_LABEL || call.name != "boot") return std::nullopt;
  // Clears the item, so it is handed out once only.
  return std::exchange(item_, std::nullopt);
}

}  // namespace orvane
