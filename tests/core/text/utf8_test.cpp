/*
 * Checks that to_valid_utf8 turns invalid bytes into U+FFFD, and that lengths and prefixes count
 * UTF-16 units and scalars rather than bytes.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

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
  // The a is one UTF-16 unit, the emoji a surrogate pair of two and 한 one, which makes 4.
  EXPECT_EQ(utf16_length("a\U0001F600한"), 4u);
  // The count is in scalars, not bytes, so three takes 한, 글 and a.
  EXPECT_EQ(first_scalars("한글abc", 3), "한글a");
}

}  // namespace
}  // namespace orvane
