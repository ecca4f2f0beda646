#pragma once

namespace orvane {

// Moves a settings.json left by the program's former name into the roaming
// folder, unless one is there already. Silent but for its one log line.
void migrate_settings_file();

}  // namespace orvane
