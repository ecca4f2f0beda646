/*
 * Shell helpers that send tray events to the island and raise windows.
 */
#include "core/desktop/window_ops.h"

#include <nlohmann/json.hpp>

#include "core/identity/identity.h"
#include "core/island/island_target.h"
#include "core/system/log.h"

namespace orvane {

Status emit_tray(Shell& shell, std::string_view text) {
  // The text is JSON-encoded, so open is sent as "open" with its quotes and any escapes.
  return shell.emit(island_target(), "tray", nlohmann::json(std::string(text)).dump());
}

void show_window(Shell& shell, std::string_view label) {
  if (!shell.has_window(label)) {
    write_log(std::string(label) + " window missing");
    return;
  }
  (void)shell.unminimize(label);
  (void)shell.show(label);
  (void)shell.set_focus(label);
}

void show_settings_window(Shell& shell) { show_window(shell, SETTINGS_LABEL); }

}  // namespace orvane
