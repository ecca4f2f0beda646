/*
 * Checks that link_command_argument quotes a link with blanks as one argument, and refuses a link
 * that holds a quote or a control character.
 */
#include "core/windows_rules/link_argument.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(LinkArgument, QuotesBlanksAndRefusesWhatCouldSplit) {
  struct Case {
    std::string link;
    std::optional<std::string> argument;
  };
  // A tab is refused rather than quoted, and a trailing backslash inside the quotes is doubled.
  const Case cases[] = {
      {"https://orvane.app/donate", "https://orvane.app/donate"},
      {"http://", "http://"},
      {"https://x.example/a b", "\"https://x.example/a b\""},
      {"C:\\my files\\", "\"C:\\my files\\\\\""},
      {"", "\"\""},
      {"https://x.example/\" --evil", std::nullopt},
      {"https://x.example/\r\ncalc", std::nullopt},
      {"https://x.example/\tx", std::nullopt},
      {std::string("https://x.example/\x7f"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(link_command_argument(c.link), c.argument) << c.link;
}

}  // namespace
}  // namespace orvane
