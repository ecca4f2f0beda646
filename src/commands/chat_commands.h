#pragma once

#include "commands/command_context.h"

namespace orvane {

// Forgets the conversation of every provider, so that each agent starts a
// fresh one. Main thread.
void chat_reset(CommandContext& context);

}  // namespace orvane
