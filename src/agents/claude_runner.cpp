/*
 * Runs Claude Code once as a hidden child in print mode with JSON output, a fixed tool policy and
 * the system prompt for chat or search, and turns what it printed into an Answer, SessionLost or
 * Failed. run_claude builds the command, hands the prompt to run_cli on standard input, then
 * find_record picks the result record out of the output. claude_model_argument keeps the model
 * text from being passed on as an option. claude_error_text maps the output to one user-facing
 * message by looking for keywords.
 */
#include <chrono>

#include "agents/agent_json.h"
#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/cli_runner.h"
#include "agents/locate.h"
#include "agents/system_prompt.h"
#include "core/text/ascii.h"
#include "core/text/json_parse.h"
#include "core/text/white_space.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view NOT_FOUND =
    "Claude Code(claude)를 찾을 수 없어요. 설치한 뒤 터미널에서 claude 를 한 번 실행해 로그인해 "
    "주세요.";

// The allowed list is passed both as the tool set (--tools) and as the pre-approved tools
// (--allowedTools). The denied list goes to --disallowedTools. The timeout bounds the whole child
// run.
struct ToolPolicy {
  std::string_view allowed;
  std::string_view denied;
  std::chrono::seconds timeout;
};

constexpr ToolPolicy CHAT_TOOLS{"Read,Glob,Grep,WebSearch",
                                "Bash,PowerShell,Edit,Write,NotebookEdit,WebFetch,Agent,Task",
                                AGENT_TIMEOUT};
// Search mode adds WebFetch to the allowed tools, takes it out of the denied ones and gets a fixed
// 240-second bound in place of AGENT_TIMEOUT.
constexpr ToolPolicy SEARCH_TOOLS{"Read,Glob,Grep,WebSearch,WebFetch",
                                  "Bash,PowerShell,Edit,Write,NotebookEdit,Agent,Task", 240s};

// This is a plain case-sensitive substring test, so callers pass lower-cased text. An empty list
// gives false.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// The result record: the whole output as one object, else the first line
// that is an object of the type "result". A whole output that is JSON but no
// object is an empty answer.
struct Record {
  bool found = false;
  bool empty_answer = false;
  nlohmann::ordered_json value;
};

// The whole trimmed output is tried first. For example, "[1,2]" parses but is no object, so it
// counts as an empty answer. Only when the whole text is not JSON are the lines scanned, and the
// first object whose "type" is the string "result" wins. With nothing found, both flags stay
// false.
Record find_record(std::string_view output) {
  if (auto value = parse_json(trim_white_space(output))) {
    if (value->is_object()) return {true, false, std::move(*value)};
    return {false, true, {}};
  }
  for (const std::string_view line : output_lines(output)) {
    auto parsed = parse_json_line(line);
    if (parsed && parsed->is_object()) {
      const auto type = parsed->find("type");
      if (type != parsed->end() && type->is_string() && *type == "result") {
        return {true, false, std::move(*parsed)};
      }
    }
  }
  return {};
}

}  // namespace

// Any name holding a family word becomes that bare word, and the test ignores case, so
// "Claude-Sonnet-4" gives "sonnet". The families are tried in the order opus, sonnet, haiku, and
// the first match wins. Any other text comes back unchanged, in its original case.
std::string claude_model_argument(std::string_view model) {
  const std::string lower = ascii_lower(model);
  for (const std::string_view family : {"opus", "sonnet", "haiku"}) {
    if (lower.find(family) != std::string::npos) return std::string(family);
  }
  return std::string(model);
}

// The checks run in order: login and credit words first, then limit words, then empty text. A text
// naming both login and a rate limit therefore gets the login message. Only the limit case and the
// generic case append error_snippet of the original text.
std::string claude_error_text(std::string_view text) {
  const std::string lower = ascii_lower(text);
  if (contains_any(lower,
                   {"login", "logged in", "authenticat", "oauth", "credit balance", "api key"})) {
    return "Claude Code에 로그인되어 있지 않아요. 터미널에서 claude 를 실행하고 /login 으로 Pro "
           "계정에 로그인해 주세요.";
  }
  if (contains_any(lower, {"usage limit", "rate limit", "limit reached"})) {
    return "Pro 사용량 한도에 도달했어요. 잠시 후 다시 시도해 주세요.\n" + error_snippet(text);
  }
  if (text.empty()) return "Claude Code가 응답 없이 종료됐어요.";
  return "Claude Code 오류: " + error_snippet(text);
}

AgentOutcome run_claude(ProcessRunner& runner, const AgentRequest& request, std::string_view model,
                        bool search) {
  // Locate the program afresh.
  const auto program = find_claude();
  // The program is looked up again on every run, so one that was installed meanwhile is found
  // without a restart.
  if (!program) return Failed{std::string(NOT_FOUND)};

  // The system prompt and the model; a model text that the program would
  // read as an option is never passed on.
  const std::string prompt = system_prompt(search ? Provider::Search : Provider::Claude);
  const std::string model_argument = claude_model_argument(model);
  // A text such as "--help" holds no family word, comes back as is, and is refused here rather
  // than being read as an option.
  if (model_argument.starts_with('-')) {
    return Failed{"Claude Code 모델 이름이 올바르지 않아요: " + model_argument};
  }
  const ToolPolicy& tools = search ? SEARCH_TOOLS : CHAT_TOOLS;

  // The command, without the API keys, so that the program uses its own login.
  ChildCommand command{
      *program, {}, request.working_dir, {"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN"}};
  // clang-format off
  command.args = {"-p",
                  "--output-format", "json",
                  "--model", model_argument,
                  "--append-system-prompt", prompt,
                  "--restricted",
                  "--strict-mcp-config",
                  "--tools", std::string(tools.allowed),
                  "--allowedTools", std::string(tools.allowed),
                  "--disallowedTools", std::string(tools.denied),
                  "--permission-mode", "dontAsk",
                  "--permission-prompts", "none"};
  // clang-format on
  add_dir_args(command.args, request.attachments);
  // Without a kept session id each run starts a new conversation.
  if (request.session_id) {
    command.args.push_back("--resume");
    command.args.push_back(*request.session_id);
  }

  // The prompt reaches the program on standard input, not on the command line.
  auto output = run_cli(runner, command, tools.timeout, "Claude Code", request.prompt);
  if (!output) return Failed{output.error()};

  // The exit code is not looked at.
  const Record record = find_record(output->stdout_text);
  // A JSON output that is not an object yields an Answer with default members: no text and no
  // session id.
  if (record.empty_answer) return Answer{};
  if (!record.found) {
    // With no result record, stderr is preferred as the error text and stdout is used only when
    // stderr is blank.
    const std::string_view err = trim_white_space(output->stderr_text);
    return Failed{claude_error_text(err.empty() ? trim_white_space(output->stdout_text) : err)};
  }

  const std::string answer(trim_white_space(text_member(record.value, "result").value_or("")));
  // The "No conversation found" text counts as a lost session only when a session id was sent. It
  // then lets the caller forget the kept id and ask again fresh. Other errors prefer the result
  // text, else stderr.
  if (member_is_true(record.value, "is_error")) {
    if (request.session_id && answer.find("No conversation found") != std::string::npos) {
      return SessionLost{};
    }
    return Failed{
        claude_error_text(answer.empty() ? trim_white_space(output->stderr_text) : answer)};
  }
  // The session id is optional: a record without a "session_id" string gives an answer with no id
  // to keep.
  return Answer{answer, text_member(record.value, "session_id")};
}

}  // namespace orvane
