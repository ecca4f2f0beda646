/*
 * Checks that parse_provider reads back exactly the id provider_id gives for each of
 * ALL_PROVIDERS, refusing other casing, unknown names, empty text and trailing spaces, and that
 * provider_label returns the names shown to users.
 */
#include "agents/provider.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(Provider, IdsReadBackExactly) {
  EXPECT_EQ(parse_provider("search"), Provider::Search);
  EXPECT_EQ(parse_provider("copilot"), Provider::Copilot);
  for (const Provider provider : ALL_PROVIDERS) {
    EXPECT_EQ(parse_provider(provider_id(provider)), provider);
  }
  for (const char* refused : {"Claude", "gemini", "", "claude "}) {
    EXPECT_FALSE(parse_provider(refused)) << refused;
  }
}

TEST(Provider, LabelsAreTheShownNames) {
  EXPECT_EQ(provider_label(Provider::Search), "검색");
  EXPECT_EQ(provider_label(Provider::ChatGpt), "ChatGPT");
}

}  // namespace
}  // namespace orvane
