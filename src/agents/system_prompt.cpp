/*
 * Assembles the system prompt for an agent from fixed pieces chosen by provider: an identity
 * sentence with the engine's name spliced in, a provider-specific part and a closing rule against
 * markdown. It also says which providers take that prompt inside the conversation text rather than
 * as a program argument.
 */
#include "agents/system_prompt.h"

#include <string_view>

namespace orvane {
namespace {

constexpr std::string_view IDENTITY_START =
    "You are Orvane, a personal AI assistant living at the top of the user's screen. Your name is "
    "Orvane: when asked your name or asked to introduce yourself, introduce yourself as Orvane. "
    "Never call yourself by any other name. If asked which model or AI you are running on, say "
    "honestly that you are Orvane and that you are currently answering with the ";
constexpr std::string_view IDENTITY_END = " engine. Respond in the user's language. ";

constexpr std::string_view CLAUDE_PART =
    "You have web search access and can help with absolutely anything \u2014 research, coding, "
    "finding places, recommendations, tasks, questions. Be thorough and complete \u2014 use as "
    "much "
    "detail as the task requires. ";
constexpr std::string_view SEARCH_PART =
    "You are in search mode. For every message, ALWAYS search the web first with WebSearch (and "
    "read the most relevant pages with WebFetch) to find current, up-to-date information \u2014 "
    "never answer from memory alone. Answer based on what you found, and mention dates when they "
    "matter. End every answer with a line \"Sources:\" followed by the links you used, one URL per "
    "line. ";
constexpr std::string_view SHORT_PART = "Be thorough and complete. ";

constexpr std::string_view CLOSING =
    "No markdown formatting (no **, no ##, no bullet dashes). Use plain text with line breaks.";

// Provider::Search shares Provider::Claude's engine name, so the identity text names the same
// engine for both.
std::string_view engine_name(Provider provider) {
  switch (provider) {
    case Provider::Claude:
    case Provider::Search:
      return "Claude";
    case Provider::ChatGpt:
      return "ChatGPT";
    case Provider::Cursor:
      return "Cursor";
    case Provider::Copilot:
      return "Copilot";
  }
  return "Claude";
}

// Provider::Claude and Provider::Search each have a part of their own; every other provider falls
// through default to SHORT_PART.
std::string_view provider_part(Provider provider) {
  switch (provider) {
    case Provider::Claude:
      return CLAUDE_PART;
    case Provider::Search:
      return SEARCH_PART;
    default:
      return SHORT_PART;
  }
}

}  // namespace

// The order is fixed: IDENTITY_START ends mid-sentence on "the ", so the engine name must follow
// it directly, and IDENTITY_END closes that sentence before the provider part.
std::string system_prompt(Provider provider) {
  std::string prompt(IDENTITY_START);
  prompt += engine_name(provider);
  prompt += IDENTITY_END;
  prompt += provider_part(provider);
  prompt += CLOSING;
  return prompt;
}

bool takes_system_prompt_in_text(Provider provider) {
  switch (provider) {
    case Provider::Claude:
    case Provider::Search:
      return false;
    case Provider::ChatGpt:
    case Provider::Cursor:
    case Provider::Copilot:
      return true;
  }
  // A value outside the listed enumerators gets false.
  return false;
}

}  // namespace orvane
