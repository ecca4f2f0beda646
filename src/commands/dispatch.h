#pragma once

#include "commands/command_context.h"
#include "commands/command_table.h"
#include "core/ports/command_bridge.h"

namespace orvane {

// "Command {cmd} not found"
std::string command_not_found_text(std::string_view name);
// The answer to a task command whose thread could not be started.
std::string no_thread_text(std::string_view name);

// Answers one page call through the table. A main-thread command is read and
// run inline and replied to before this returns; a task command is moved as a
// whole onto the async runtime and read, run and replied to there. Returns
// false for a name that is not in the table, after replying "Command {cmd} not
// found". The reply is called exactly once in every case, a task command whose
// thread cannot be started included (an error). Main thread.
bool dispatch_command(const CommandTable& table, CommandContext& context, CommandCall call,
                      ReplyFn reply);

// The handler the page bridge calls for every call; the context and the table
// must outlive it and every task it starts.
CommandHandler make_command_handler(CommandContext& context, const CommandTable& table);

}  // namespace orvane
