/*
 * Tests the text helpers behind agent runs: attachment folders, error snippets, output line
 * splitting and fallback errors, and the failure messages for the CLI agents and Claude, each
 * checked against exact strings.
 */
#include "agents/agent_output.h"

#include <gtest/gtest.h>

#include "agents/agent_json.h"
#include "agents/agent_runners.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(AttachmentDirs, EachParentOnceInOrder) {
  // "bare.txt" has no parent folder and adds nothing; /in, given three times, appears once, where
  // it was first seen.
  EXPECT_EQ(attachment_dirs({"/in/a.txt", "/in/b.txt", "/x/c.png", "/in/d.txt", "bare.txt"}),
            (std::vector<fs::path>{"/in", "/x"}));
  EXPECT_TRUE(attachment_dirs({}).empty());
  // A root has no parent folder: it never grants the agent the whole disk.
  EXPECT_EQ(attachment_dirs({"/", "/in/a.txt"}), (std::vector<fs::path>{"/in"}));
  // Paths that differ only in case stay apart.
  EXPECT_EQ(attachment_dirs({"/In/a", "/in/b"}), (std::vector<fs::path>{"/In", "/in"}));
}

TEST(ErrorSnippet, TrimmedAndCutAfter300Characters) {
  EXPECT_EQ(error_snippet("  \n boom \t"), "boom");
  const std::string korean_1000 = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "오";
    return text;
  }();
  // Each 오 is three UTF-8 bytes, so 300 characters give 900 bytes: the cut counts characters.
  EXPECT_EQ(error_snippet(korean_1000).size(), 300u * 3);
  EXPECT_EQ(error_snippet(std::string(1000, 'e')), std::string(300, 'e'));
  // Ideographic and no-break spaces are trimmed too, not only ASCII blanks.
  EXPECT_EQ(error_snippet("\u3000wide spaces\u00A0"), "wide spaces");
}

TEST(OutputLines, SplitAtLineFeeds) {
  // The \r before a line feed is dropped, an empty middle line is kept, and a final line feed adds
  // no empty line.
  EXPECT_EQ(output_lines("a\r\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(output_lines("a\nb"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(output_lines("").empty());
  // Trace: stderr trims to err and comes first; stdout keeps warn, the empty line and last, but
  // drops the line holding a JSON object.
  EXPECT_EQ(fallback_error_text("warn\n {\"x\":1}\n\nlast\n", "  err \n"), "err\nwarn\n\nlast");
  // Two empty inputs are still joined by a line feed.
  EXPECT_EQ(fallback_error_text("", ""), "\n");
  EXPECT_EQ(parse_json_line("  [1, 2] \r"), nlohmann::ordered_json::array({1, 2}));
  EXPECT_FALSE(parse_json_line("not json"));
  EXPECT_FALSE(parse_json_line(""));
}

TEST(CliFailureText, UsageLimitThenLoginThenErrorThenNoAnswer) {
  struct Case {
    AgentProgram program;
    std::string error;
    std::string text;
  };
  // Usage limits are checked before login, so "please log in" still gets the limit text; the raw
  // error follows it, trimmed, after a line feed.
  const Case cases[] = {
      {AgentProgram::Codex, "Quota exceeded, please log in",
       "ChatGPT 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\nQuota exceeded, please "
       "log in"},
      {AgentProgram::Cursor, "  error 4290 ",
       "Cursor 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\nerror 4290"},
      {AgentProgram::Copilot, "Premium request limit",
       "Copilot 이번 달 한도 초과예요. 다음 달에 다시 쓸 수 있어요.\nPremium request limit"},
      {AgentProgram::Codex, "401 Unauthorized",
       "ChatGPT(Codex)에 로그인되어 있지 않아요. 터미널에서 codex login 으로 로그인해 주세요."},
      {AgentProgram::Cursor, "Please Sign In first",
       "Cursor에 로그인되어 있지 않아요. 터미널에서 cursor-agent login 으로 로그인해 주세요."},
      {AgentProgram::Copilot, "You are not logged in",
       "Copilot에 로그인되어 있지 않아요. 터미널에서 copilot login 으로 로그인해 주세요."},
      {AgentProgram::Codex, " something broke \n", "ChatGPT(Codex) 오류: something broke"},
      {AgentProgram::Cursor, "bad", "Cursor 오류: bad"},
      {AgentProgram::Copilot, "bad", "Copilot 오류: bad"},
      {AgentProgram::Codex, " \n\t", "ChatGPT(Codex)가 응답 없이 종료됐어요."},
      {AgentProgram::Cursor, "\n", "Cursor가 응답 없이 종료됐어요."},
      {AgentProgram::Copilot, "", "Copilot이 응답 없이 종료됐어요."},
  };
  for (const Case& c : cases) EXPECT_EQ(cli_failure_text(c.program, c.error), c.text) << c.error;
}

TEST(ClaudeTexts, ModelAndErrorClasses) {
  EXPECT_EQ(claude_model_argument("claude-opus-5"), "opus");
  EXPECT_EQ(claude_model_argument("Claude-Sonnet-5"), "sonnet");
  EXPECT_EQ(claude_model_argument("claude-haiku-4-5"), "haiku");
  // A name holding both opus and haiku gives opus; a name with neither passes through unchanged.
  EXPECT_EQ(claude_model_argument("haiku-or-opus"), "opus");
  EXPECT_EQ(claude_model_argument("My-Model"), "My-Model");

  EXPECT_EQ(claude_error_text("Invalid API key"),
            "Claude Code에 로그인되어 있지 않아요. 터미널에서 claude 를 실행하고 /login 으로 Pro "
            "계정에 로그인해 주세요.");
  // For Claude the login text wins even when the error also mentions a usage limit.
  EXPECT_EQ(claude_error_text("Usage limit reached, or login"),
            "Claude Code에 로그인되어 있지 않아요. 터미널에서 claude 를 실행하고 /login 으로 Pro "
            "계정에 로그인해 주세요.");
  EXPECT_EQ(claude_error_text("Rate limit hit"),
            "Pro 사용량 한도에 도달했어요. 잠시 후 다시 시도해 주세요.\nRate limit hit");
  EXPECT_EQ(claude_error_text(""), "Claude Code가 응답 없이 종료됐어요.");
  // The raw error is cut to 300 characters.
  EXPECT_EQ(claude_error_text(std::string(1000, 'z')),
            "Claude Code 오류: " + std::string(300, 'z'));
}

}  // namespace
}  // namespace orvane
