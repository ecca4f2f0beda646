#pragma once

#include <string>

#include "agents/provider.h"

namespace orvane {

// Tells the agent who it speaks for: the identity text naming the provider's
// engine, the provider's own part and the closing text on formatting.
std::string system_prompt(Provider provider);

// Whether the agent of the provider gets the system prompt at the head of a
// new conversation's prompt text: ChatGPT, Cursor and Copilot do; Claude Code
// ("claude" and "search") gets it as a program argument on every run instead.
bool takes_system_prompt_in_text(Provider provider);

}  // namespace orvane
