/*
 * Checks argument quoting for batch files run through cmd.exe and for programs that split their
 * line by the usual runtime rules, and the refusal of what neither can carry.
 */
#include "core/windows_rules/command_line.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(BatchArguments, EachArrivesUnchangedAndNoVariableExpands) {
  struct Case {
    std::string arg;
    std::string written;
  };
  // Anything but a plain word is quoted, and an "=" alone is enough. Inner quotes are doubled, and
  // backslashes before a quote or the closing quote are doubled. Each percent sign becomes
  // %%cd:~,%, so that no %NAME% is left to expand.
  const Case cases[] = {
      {"plain", "plain"},
      {"C:\\in\\a.txt", "C:\\in\\a.txt"},
      {"--resume=abc-123", "\"--resume=abc-123\""},
      {"--add-dir", "--add-dir"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\\\"b", "\"a\\\\\"\"b\""},
      {"fish & chips", "\"fish & chips\""},
      {"x^y|z<w>v", "\"x^y|z<w>v\""},
      {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
      {"!x!", "\"!x!\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"한글", "\"한글\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_batch_argument(c.arg), c.written) << c.arg;
}

TEST(BatchArguments, TheWholeLineGoesThroughTheSystemInterpreter) {
  // With /v:OFF, !x! stays as written. With /s, cmd.exe strips the outermost pair of quotes, which
  // is why the whole command is wrapped in one more pair.
  const auto line = batch_command_line("C:\\npm\\codex.cmd", {"exec", "a b", "%x%"});
  ASSERT_TRUE(line);
  EXPECT_EQ(*line,
            "cmd.exe /d /e:ON /v:OFF /s /c \"\"C:\\npm\\codex.cmd\" exec \"a b\" "
            "\"%%cd:~,%x%%cd:~,%\"\"");
}

TEST(BatchArguments, LineBreaksAndNulsAreRefused) {
  for (const std::string& arg :
       {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(batch_command_line("C:\\npm\\codex.cmd", {"ok", arg}));
  }
  // A script path that holds a quote, or that ends in a backslash, is refused as well.
  EXPECT_FALSE(batch_command_line("C:\\odd\"name.cmd", {}));
  EXPECT_FALSE(batch_command_line("C:\\dir\\", {}));
  EXPECT_TRUE(is_batch_file("C:/npm/copilot.CMD"));
  EXPECT_TRUE(is_batch_file("x.bat"));
  EXPECT_FALSE(is_batch_file("codex.exe"));
  EXPECT_FALSE(is_batch_file("cmd"));
}

TEST(WindowsArguments, QuotedForTheRuntimeParser) {
  struct Case {
    std::string arg;
    std::string written;
  };
  // Here an inner quote is escaped with a backslash, and backslashes are doubled only before a
  // quote. The two before the quote in the last case become four, plus the one that escapes it.
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_windows_argument(c.arg), c.written) << c.arg;
  EXPECT_EQ(windows_command_line("C:\\Program Files\\node.exe", {"x", "a b"}).value(),
            "\"C:\\Program Files\\node.exe\" x \"a b\"");
  EXPECT_FALSE(windows_command_line("node.exe", {std::string("a\0b", 3)}));
}

}  // namespace
}  // namespace orvane
