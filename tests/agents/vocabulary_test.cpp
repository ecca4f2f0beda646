/*
 * Covers the shared wording of system_prompt, is_image's extension check and the parse_provider,
 * provider_id and provider_label mappings. The prompt checks pin the search rules, the Cursor
 * prompt's exact ending and each engine's name; parse_provider is checked to round-trip every id
 * from ALL_PROVIDERS and to refuse anything else.
 */
#include <gtest/gtest.h>

#include "agents/provider.h"
#include "agents/system_prompt.h"

namespace orvane {
namespace {

TEST(SystemPrompt, NamesTheEngineAndHoldsTheProvidersPart) {
  const std::string search = system_prompt(Provider::Search);
  EXPECT_NE(search.find("answering with the Claude engine. Respond in the user's language. You "
                        "are in search mode."),
            std::string::npos);
  EXPECT_NE(search.find("End every answer with a line \"Sources:\" followed by the links you "
                        "used, one URL per line. No markdown"),
            std::string::npos);
  EXPECT_NE(search.find("up-to-date information \u2014 never answer"), std::string::npos);

  const std::string cursor = system_prompt(Provider::Cursor);
  EXPECT_TRUE(
      cursor.starts_with("You are Orvane, a personal AI assistant living at the top of "
                         "the user's screen."));
  // Cursor's part runs straight into the closing rule, so its prompt ends with the engine
  // sentence, the thoroughness rule and the formatting rule.
  EXPECT_TRUE(
      cursor.ends_with("with the Cursor engine. Respond in the user's language. Be "
                       "thorough and complete. No markdown formatting (no **, no ##, no "
                       "bullet dashes). Use plain text with line breaks."));

  const std::string claude = system_prompt(Provider::Claude);
  EXPECT_NE(claude.find("Claude engine. Respond in the user's language. You have web search "
                        "access and can help with absolutely anything \u2014 research"),
            std::string::npos);
  EXPECT_NE(system_prompt(Provider::ChatGpt).find("the ChatGPT engine."), std::string::npos);
  EXPECT_NE(system_prompt(Provider::Copilot).find("the Copilot engine."), std::string::npos);
}

// Only the text after the final dot of the last path part counts, compared case-insensitively; no
// dot, nothing after it, or an extension on a folder name all fail.
TEST(IsImage, ChecksTheLowerCasedExtension) {
  EXPECT_TRUE(is_image("photo.PNG"));
  EXPECT_TRUE(is_image("/in/report.webp"));
  EXPECT_TRUE(is_image("a.JpEg"));
  EXPECT_FALSE(is_image("notes.txt"));
  EXPECT_FALSE(is_image("png"));
  EXPECT_FALSE(is_image("picture."));
  EXPECT_FALSE(is_image("/in/photo.png/notes"));
}

// parse_provider accepts only the exact lower-case ids, so a capital, a trailing space or empty
// text is refused, and every id from provider_id parses back to its provider.
TEST(Provider, IdsAndLabels) {
  EXPECT_EQ(parse_provider("search"), Provider::Search);
  EXPECT_EQ(parse_provider("copilot"), Provider::Copilot);
  for (const Provider provider : ALL_PROVIDERS) {
    EXPECT_EQ(parse_provider(provider_id(provider)), provider);
  }
  for (const char* refused : {"Claude", "gemini", "", "claude "}) {
    EXPECT_FALSE(parse_provider(refused)) << refused;
  }
  // Labels differ from ids: Search has a Korean label while ChatGpt keeps its own name.
  EXPECT_EQ(provider_label(Provider::Search), "검색");
  EXPECT_EQ(provider_label(Provider::ChatGpt), "ChatGPT");
}

}  // namespace
}  // namespace orvane
