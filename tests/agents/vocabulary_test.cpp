#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agents/provider.h"
#include "agents/system_prompt.h"
#include "core/text/utf8.h"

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

TEST(IsImage, ChecksTheLowerCasedExtension) {
  EXPECT_TRUE(is_image("photo.PNG"));
  EXPECT_TRUE(is_image("/in/report.webp"));
  EXPECT_TRUE(is_image("a.JpEg"));
  EXPECT_FALSE(is_image("notes.txt"));
  EXPECT_FALSE(is_image("png"));
  EXPECT_FALSE(is_image("picture."));
  EXPECT_FALSE(is_image("/in/photo.png/notes"));
}

TEST(Provider, ReaderTakesTheFiveStringsOnly) {
  EXPECT_EQ(read_provider("search"), Provider::Search);
  EXPECT_EQ(read_provider("copilot"), Provider::Copilot);
  for (const nlohmann::json& refused : {nlohmann::json("Claude"), nlohmann::json("gemini"),
                                        nlohmann::json(2), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(read_provider(refused)) << refused.dump();
  }
  EXPECT_EQ(provider_label(Provider::Search), "검색");
  EXPECT_EQ(provider_label(Provider::ChatGpt), "ChatGPT");
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"abc\xFF"
       "def",
       "abc\uFFFD"
       "def"},
      {"plain 한글 \u2014", "plain 한글 \u2014"},
      {"\xE2\x80", "\uFFFD"},  // a cut-short sequence is one replacement
      {"\xE2\x80x", "\uFFFDx"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong form
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(to_valid_utf8(c.bytes), c.text);
  EXPECT_EQ(utf16_length("a\U0001F600한"), 4u);
  EXPECT_EQ(first_scalars("한글abc", 3), "한글a");
}

}  // namespace
}  // namespace orvane
