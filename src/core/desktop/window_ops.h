#pragma once

#include <string_view>

#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// "tray" with the text as a JSON string, to the island only.
Status emit_tray(Shell& shell, std::string_view text);

// Un-minimises, shows and focuses the window, each failure ignored; a missing
// window writes "{label} window missing". Main thread.
void show_window(Shell& shell, std::string_view label);
void show_settings_window(Shell& shell);

}  // namespace orvane
