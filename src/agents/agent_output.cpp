/*
 * Turns what agent programs print into lines, folder arguments and user-facing failure texts.
 * cli_failure_text picks the program's texts and tests a lower-cased copy of the error against the
 * quota markers, then the login markers; fallback_error_text supplies that error from standard
 * error and standard output when no JSON answer came.
 */
#include "agents/agent_output.h"

#include <algorithm>

#include "core/text/ascii.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"
#include "core/text/white_space.h"

namespace orvane {
namespace {

// Counted in Unicode scalar values by first_scalars, not in bytes.
constexpr std::size_t SNIPPET_LENGTH = 300;

struct RunnerTexts {
  std::string_view usage_limit;
  std::string_view login;
  std::string_view error_prefix;
  std::string_view no_answer;
};

// Copilot leaves the switch for the return after it, so a value outside the enum also gets
// Copilot's texts.
RunnerTexts texts_of(AgentProgram program) {
  switch (program) {
    case AgentProgram::Codex:
      return {"ChatGPT 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\n",
              "ChatGPT(Codex)에 로그인되어 있지 않아요. 터미널에서 codex login 으로 로그인해 "
              "주세요.",
              "ChatGPT(Codex) 오류: ", "ChatGPT(Codex)가 응답 없이 종료됐어요."};
    case AgentProgram::Cursor:
      return {"Cursor 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\n",
              "Cursor에 로그인되어 있지 않아요. 터미널에서 cursor-agent login 으로 로그인해 "
              "주세요.",
              "Cursor 오류: ", "Cursor가 응답 없이 종료됐어요."};
    case AgentProgram::Copilot:
      break;
  }
  return {"Copilot 이번 달 한도 초과예요. 다음 달에 다시 쓸 수 있어요.\n",
          "Copilot에 로그인되어 있지 않아요. 터미널에서 copilot login 으로 로그인해 주세요.",
          "Copilot 오류: ", "Copilot이 응답 없이 종료됐어요."};
}

// A plain substring test on text that must already be lower-cased, so a marker also matches inside
// a longer word, e.g. "login" in "logins".
template <std::size_t N>
bool holds_any(std::string_view lower, const std::array<std::string_view, N>& markers) {
  return std::ranges::any_of(markers, [&](std::string_view marker) {
    return lower.find(marker) != std::string_view::npos;
  });
}

}  // namespace

std::vector<std::filesystem::path> attachment_dirs(
    const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> folders;
  for (const std::filesystem::path& path : paths) {
    // A root alone ("/", "C:\\") has no parent folder, though parent_path()
    // gives the root itself; a bare name's parent is empty.
    if (!path.has_relative_path()) continue;
    // For /a/x.txt, /a/y.txt and /b/z.txt the folders are /a and /b, in that order.
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) continue;
    // A linear search keeps the first-seen order.
    if (std::ranges::find(folders, parent) == folders.end()) folders.push_back(std::move(parent));
  }
  return folders;
}

void add_dir_args(std::vector<std::string>& args, const std::vector<std::filesystem::path>& paths) {
  for (const auto& folder : attachment_dirs(paths)) {
    args.push_back("--add-dir");
    // Converted through path_to_utf8, so that a folder name outside ASCII reaches the argument
    // list as UTF-8.
    args.push_back(path_to_utf8(folder));
  }
}

std::string error_snippet(std::string_view text) {
  return first_scalars(trim_white_space(text), SNIPPET_LENGTH);
}

// For "a\r\n\nb" the lines are "a", "" and "b"; for "a\n" only "a", since the text is empty once
// the last line feed is consumed.
std::vector<std::string_view> output_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    // The last line without a line feed is taken as it stands, with no carriage return removed.
    if (feed == std::string_view::npos) {
      lines.push_back(line);
      break;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(feed + 1);
  }
  return lines;
}

std::string fallback_error_text(std::string_view stdout_text, std::string_view stderr_text) {
  // The line feed is added even when standard error is empty.
  std::string text(trim_white_space(stderr_text));
  text += '\n';
  bool first = true;
  for (const std::string_view line : output_lines(stdout_text)) {
    // A line counts as JSON when it starts with "{" after leading white space.
    if (trim_white_space_start(line).starts_with('{')) continue;
    if (!first) text += '\n';
    text += line;
    first = false;
  }
  return text;
}

std::string cli_failure_text(AgentProgram program, std::string_view error_text) {
  const RunnerTexts texts = texts_of(program);
  const std::string lower = ascii_lower(error_text);
  // Quota comes first, so a text holding both "429" and "login" gets the usage-limit text.
  if (holds_any(lower, QUOTA_MARKERS)) {
    // The usage-limit text ends in a line feed, so the snippet follows on its own line.
    return std::string(texts.usage_limit) + error_snippet(error_text);
  }
  // The login text carries no snippet.
  if (holds_any(lower, LOGIN_MARKERS)) return std::string(texts.login);
  if (!trim_white_space(error_text).empty()) {
    return std::string(texts.error_prefix) + error_snippet(error_text);
  }
  return std::string(texts.no_answer);
}

}  // namespace orvane
