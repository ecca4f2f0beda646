/*
 * Checks system_prompt for each Provider and which providers get it inside the conversation text.
 * Every prompt must start with IDENTITY, hold the engine sentence followed by the provider's own
 * part, and end with CLOSING; the search provider is checked further for its search-first and
 * Sources rules.
 */
#include "agents/system_prompt.h"

#include <string_view>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The opening sentence shared by every provider's prompt.
constexpr std::string_view IDENTITY =
    "You are Orvane, a personal AI assistant living at the top of the user's screen.";
// The formatting rule every prompt ends with; the ChatGpt, Cursor and Copilot cases reach into it
// with "No markdown".
constexpr std::string_view CLOSING =
    "No markdown formatting (no **, no ##, no bullet dashes). Use plain text with line breaks.";

// Every prompt: the identity, the engine that answers, the provider's own
// part, and the closing rule on formatting.
TEST(SystemPrompt, NamesTheEngineThenTheProvidersPart) {
  // Each case is a piece of text that must appear in the prompt, so it pins the order of the
  // engine sentence and the provider's part.
  const struct {
    Provider provider;
    std::string_view engine_and_part;
  } cases[] = {
      {Provider::Claude,
       "with the Claude engine. Respond in the user's language. You have web search access and "
       "can help with absolutely anything \u2014 research"},
      {Provider::Search,
       "with the Claude engine. Respond in the user's language. You are in search mode."},
      {Provider::ChatGpt,
       "with the ChatGPT engine. Respond in the user's language. Be thorough and complete. No "
       "markdown"},
      {Provider::Cursor,
       "with the Cursor engine. Respond in the user's language. Be thorough and complete. No "
       "markdown"},
      {Provider::Copilot,
       "with the Copilot engine. Respond in the user's language. Be thorough and complete. No "
       "markdown"},
  };
  // Three checks per provider: the prefix, the middle piece anywhere, and the suffix.
  for (const auto& c : cases) {
    const std::string prompt = system_prompt(c.provider);
    EXPECT_TRUE(prompt.starts_with(IDENTITY)) << prompt;
    EXPECT_NE(prompt.find(c.engine_and_part), std::string::npos) << prompt;
    EXPECT_TRUE(prompt.ends_with(CLOSING)) << prompt;
  }
}

TEST(SystemPrompt, SearchModeSearchesFirstAndListsItsSources) {
  const std::string search = system_prompt(Provider::Search);
  EXPECT_NE(search.find("up-to-date information \u2014 never answer"), std::string::npos);
  EXPECT_NE(search.find("End every answer with a line \"Sources:\" followed by the links you "
                        "used, one URL per line. No markdown"),
            std::string::npos);
}

// Claude Code takes the prompt as a program argument on every run; the
// other agents find it at the head of a new conversation's text.
TEST(SystemPrompt, OnlyClaudeCodeGetsItOutsideThePromptText) {
  // Claude and Search both use the Claude engine, and neither takes the prompt in the text.
  EXPECT_FALSE(takes_system_prompt_in_text(Provider::Claude));
  EXPECT_FALSE(takes_system_prompt_in_text(Provider::Search));
  EXPECT_TRUE(takes_system_prompt_in_text(Provider::ChatGpt));
  EXPECT_TRUE(takes_system_prompt_in_text(Provider::Cursor));
  EXPECT_TRUE(takes_system_prompt_in_text(Provider::Copilot));
}

}  // namespace
}  // namespace orvane
