#pragma once

#include <string_view>

#include "core/ports/command_bridge.h"

namespace orvane {

// The shell's answer to a command name nobody handles.
CommandResult command_not_found(std::string_view name);

// A handler that answers every call with command_not_found: what the pages
// get where no command dispatch is wired.
CommandHandler answer_every_call_not_found();

}  // namespace orvane
