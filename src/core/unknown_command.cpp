/*
 * Words the not-found reply for a command name, and makes a handler that sends it for every call.
 */
#include "core/unknown_command.h"

namespace orvane {

CommandResult command_not_found(std::string_view name) {
  return std::unexpected<std::string>("Command " + std::string(name) + " not found");
}

CommandHandler answer_every_call_not_found() {
  return [](CommandCall call, ReplyFn reply) { reply(command_not_found(call.name)); };
}

}  // namespace orvane
