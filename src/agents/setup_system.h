#pragma once

#include <expected>
#include <string>

#include "agents/ai.h"
#include "agents/locate.h"
#include "agents/setup_login.h"
#include "core/ports/launcher.h"
#include "core/ports/process_runner.h"

// How this system installs an agent, refreshes PATH after an install and
// opens the login console: one implementation per system, picked by the build.
namespace orvane {

// The runners' texts when the agent is not found, with this system's
// install command.
std::string codex_missing_text();
std::string cursor_missing_text();
std::string copilot_missing_text();

// The agent's install run, or why none can be prepared.
std::expected<ChildCommand, std::string> install_command(Ai ai);

// After an install: puts the folders that installs add programs to at the
// front of the process's PATH. A failure leaves PATH as it was. Blocks its
// thread while it asks the system (up to 20 s).
void refresh_path_after_install(ProcessRunner& runner);

// The console window in which the user logs in to the located agent, placed
// in the room where the system lets the program choose, or why none can be
// opened.
std::expected<ConsoleCommand, std::string> login_console(Ai ai, const LocatedCli& cli,
                                                         const std::optional<ConsoleRoom>& room);

}  // namespace orvane
