/*
 * Lets the page reset the chat by forgetting every stored conversation in the chat state.
 */
#include "commands/chat_commands.h"

namespace orvane {

void chat_reset(CommandContext& context) { context.chat.forget_all(); }

}  // namespace orvane
