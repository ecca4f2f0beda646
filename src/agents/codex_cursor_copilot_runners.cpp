/*
 * Runs the Codex, Cursor agent and Copilot CLI programs as hidden children with read-only options,
 * each under the same 180-second bound, and reads their JSON output into an Answer, SessionLost or
 * Failed. Each runner first locates its program, builds a ChildCommand, calls run_cli, then scans
 * stdout with the helpers here. text_field and object_field read JSON members without throwing.
 * for_each_typed_object walks JSON-lines output. An answer is returned only when it is non-empty
 * and the child exited with 0. Otherwise a failure text comes from cli_failure_text.
 */
#include <chrono>

#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/ai.h"
#include "agents/cli_runner.h"
#include "agents/locate.h"
#include "agents/system_prompt.h"
#include "core/windows_rules/command_line.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// This one bound is shared by all three runners in this file.
constexpr std::chrono::seconds TIMEOUT = 180s;

// Returns nothing for a non-object, a missing key or a non-string value. A default, null record
// therefore reads as absent rather than throwing.
std::optional<std::string> text_field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The returned pointer points into `object` and is valid only while that value lives.
const nlohmann::json* object_field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_object()) return nullptr;
  return &*found;
}

// Each folder from attachment_dirs adds the pair "--add-dir" and the folder path.
void add_dirs(std::vector<std::string>& args, const std::vector<std::filesystem::path>& paths) {
  for (const auto& folder : attachment_dirs(paths)) {
    args.push_back("--add-dir");
    args.push_back(path_text(folder));
  }
}

// The objects of a JSON-lines output that carry a text "type".
template <typename Visit>
void for_each_typed_object(std::string_view output, Visit visit) {
  // Lines that fail to parse, are not objects or lack a string "type" are skipped without any
  // error.
  for (const std::string_view line : output_lines(output)) {
    const auto value = parse_json_line(line);
    if (!value || !value->is_object()) continue;
    if (const auto type = text_field(*value, "type")) visit(*type, *value);
  }
}

}  // namespace

// Argument order: "exec", then "resume" when a session is kept, then the images, the flags and the
// disabled features, then the session id, then "-" last. The prompt goes on standard input. A
// resumed run sets the sandbox through "-c sandbox_mode=read-only" instead of the --sandbox and
// --color options.
AgentOutcome run_codex(ProcessRunner& runner, const AgentRequest& request) {
  const auto program = find_npm_cli("codex");
  if (!program) {
    return Failed{
        "ChatGPT(Codex CLI)를 찾을 수 없어요. npm i -g @openai/codex 로 설치한 뒤 터미널에서 "
        "codex 를 한 번 실행해 로그인해 주세요."};
  }
  const bool resuming = request.session_id.has_value();
  ChildCommand command{*program, {"exec"}, request.working_dir, {}};
  std::vector<std::string>& args = command.args;
  if (resuming) args.push_back("resume");
  for (const auto& path : request.attachments) {
    // Only image attachments are passed, each with "-i". Other files are dropped for this program.
    if (!is_image(path)) continue;
    args.push_back("-i");
    args.push_back(path_text(path));
  }
  args.insert(args.end(), {"--skip-git-repo-check", "--json"});
  if (resuming) {
    args.insert(args.end(), {"-c", "sandbox_mode=read-only"});
  } else {
    args.insert(args.end(), {"--sandbox", "read-only", "--color", "never"});
  }
  for (const std::string_view feature : CODEX_DISABLED_FEATURES) {
    args.push_back("--disable");
    args.push_back(std::string(feature));
  }
  if (resuming) args.push_back(*request.session_id);
  args.push_back("-");

  auto output = run_cli(runner, command, TIMEOUT, "ChatGPT(Codex)", request.prompt);
  if (!output) return Failed{output.error()};

  std::string answer;
  std::optional<std::string> session_id;
  std::optional<std::string> error_message;
  for_each_typed_object(output->stdout_text,
                        [&](const std::string& type, const nlohmann::json& value) {
                          // Later events overwrite earlier ones, so the last agent_message and the
                          // last error event win.
                          if (type == "thread.started") {
                            session_id = text_field(value, "thread_id");
                          } else if (type == "item.completed") {
                            const nlohmann::json* item = object_field(value, "item");
                            if (item && text_field(*item, "type") == "agent_message") {
                              if (const auto text = text_field(*item, "text"))
                                answer = trim_text(*text);
                            }
                          } else if (type == "turn.failed") {
                            const nlohmann::json* error = object_field(value, "error");
                            // A "turn.failed" event without an "error" object resets any earlier
                            // message to nothing.
                            error_message = error ? text_field(*error, "message") : std::nullopt;
                          } else if (type == "error") {
                            error_message = text_field(value, "message");
                          }
                        });
  // With no error event, stderr serves as the error text.
  const std::string error_text = error_message.value_or(output->stderr_text);
  // The case-insensitive "no rollout found" test runs before the answer is looked at, even when no
  // session id was sent.
  if (lower_text(error_text).find("no rollout found") != std::string::npos) return SessionLost{};
  if (!answer.empty() && output->success) return Answer{answer, session_id};
  return Failed{cli_failure_text(CliRunner::Codex, error_text)};
}

// The located program may bring leading arguments of its own. The fixed options follow them, then
// the folders and the resume pair.
AgentOutcome run_cursor(ProcessRunner& runner, const AgentRequest& request) {
  const auto located = find_cursor_agent();
  if (!located) {
    return Failed{"Cursor CLI(cursor-agent)를 찾을 수 없어요. PowerShell에서 irm '" +
                  std::string(CURSOR_INSTALL_SCRIPT) +
                  "' | iex 로 설치한 뒤 cursor-agent login 으로 로그인해 주세요."};
  }
  ChildCommand command{located->program, located->args, request.working_dir, {}};
  command.args.insert(command.args.end(), {"-p", "--output-format", "json", "--model", "auto",
                                           "--mode", "ask", "--trust"});
  add_dirs(command.args, request.attachments);
  if (request.session_id) {
    command.args.push_back("--resume");
    command.args.push_back(*request.session_id);
  }

  auto output = run_cli(runner, command, TIMEOUT, "Cursor", request.prompt);
  if (!output) return Failed{output.error()};

  // The record is the last line that is JSON of any kind.
  nlohmann::json record;
  // Each line that parses replaces the record, even one that is no object. With no JSON line at
  // all the record stays null, which leaves the result empty.
  for (const std::string_view line : output_lines(output->stdout_text)) {
    if (auto value = parse_json_line(line)) record = std::move(*value);
  }
  const std::string result(trim_text(text_field(record, "result").value_or("")));
  bool is_error = false;
  if (record.is_object()) {
    const auto flag = record.find("is_error");
    // Only a boolean true counts as an error. A string "true" or a number does not.
    is_error = flag != record.end() && flag->is_boolean() && flag->get<bool>();
  }
  // An error record with text reports that text. An empty result, or a non-zero exit without an
  // error flag, falls back to the text chosen from both outputs.
  if (is_error && !result.empty()) return Failed{cli_failure_text(CliRunner::Cursor, result)};
  if (!is_error && !result.empty() && output->success) {
    return Answer{result, text_field(record, "session_id")};
  }
  return Failed{cli_failure_text(CliRunner::Cursor,
                                 fallback_error_text(output->stdout_text, output->stderr_text))};
}

// A program that is not a batch file runs directly and may take the prompt as an argument. For a
// batch file, node is looked for beside it as node.exe, then on PATH, and the npm loader script is
// run with it. When either is missing, or the file has no parent folder, the batch file runs with
// prompt_as_argument false, so the prompt goes on standard input.
CopilotProgram copilot_program(const std::filesystem::path& found) {
  if (!is_batch_file(found)) return {found, {}, true};
  const std::filesystem::path folder = found.parent_path();
  if (folder.empty()) return {found, {}, false};
  const auto loader = folder / "node_modules" / "@github" / "copilot" / "npm-loader.js";
  std::optional<std::filesystem::path> node = folder / "node.exe";
  if (!is_file_entry(*node)) node = find_on_path("node");
  if (node && is_file_entry(loader)) return {*node, {path_text(loader)}, true};
  return {found, {}, false};
}

AgentOutcome run_copilot(ProcessRunner& runner, const AgentRequest& request) {
  const auto shim_or_program = find_npm_cli("copilot");
  if (!shim_or_program) {
    return Failed{
        "GitHub Copilot CLI(copilot)를 찾을 수 없어요. npm i -g @github/copilot 로 설치한 뒤 "
        "터미널에서 copilot login 으로 로그인해 주세요."};
  }

  const CopilotProgram start = copilot_program(*shim_or_program);
  ChildCommand command{start.program, start.args, request.working_dir, {}};
  const bool prompt_as_argument = start.prompt_as_argument;
  // This is the index where "-p" and the prompt are inserted, right after the start arguments. The
  // erase below relies on it.
  const std::size_t leading = command.args.size();
  // The prompt goes on the command line only when the start allows it and its size is at most
  // COPILOT_PROMPT_ARGUMENT_LIMIT.
  const bool use_p = prompt_as_argument && request.prompt.size() <= COPILOT_PROMPT_ARGUMENT_LIMIT;
  if (use_p) command.args.insert(command.args.end(), {"-p", request.prompt});
  command.args.insert(
      command.args.end(),
      {"--model", "auto", "--output-format", "json", "--no-ask-user", "--no-custom-instructions",
       "--no-auto-update", "--disable-builtin-mcps", "--disallow-temp-dir", "--available-tools",
       "view", "glob", "grep", "--deny-tool", "shell", "--deny-tool", "write"});
  add_dirs(command.args, request.attachments);
  if (request.session_id) command.args.push_back("--resume=" + *request.session_id);

  // A command line the system would refuse takes the prompt on standard input.
  std::optional<std::string> input;
  if (!use_p) {
    input = request.prompt;
  } else if (!runner.fits_command_line(command)) {
    // This removes exactly the "-p" and prompt pair at leading and leading + 1; all other
    // arguments stay.
    command.args.erase(command.args.begin() + static_cast<std::ptrdiff_t>(leading),
                       command.args.begin() + static_cast<std::ptrdiff_t>(leading + 2));
    input = request.prompt;
  }

  auto output = run_cli(runner, command, TIMEOUT, "Copilot", input);
  if (!output) return Failed{output.error()};

  std::string final_answer;
  std::string last_message;
  std::optional<std::string> session_id;
  for_each_typed_object(
      output->stdout_text, [&](const std::string& type, const nlohmann::json& value) {
        if (type == "assistant.message") {
          const nlohmann::json* data = object_field(value, "data");
          if (!data) return;
          const std::string content(trim_text(text_field(*data, "content").value_or("")));
          if (content.empty()) return;
          // A message in the "final_answer" phase is preferred. Otherwise the last non-empty
          // message is used. Messages whose content is blank after trimming are ignored.
          if (text_field(*data, "phase") == "final_answer") {
            final_answer = content;
          } else {
            last_message = content;
          }
        } else if (type == "result") {
          session_id = text_field(value, "sessionId");
        }
      });
  const std::string answer = final_answer.empty() ? last_message : final_answer;
  const std::string error_text = fallback_error_text(output->stdout_text, output->stderr_text);
  // A lost session is recognized only when a session id was sent and no answer came. The
  // lower-cased error text must hold both "session" and "not found".
  if (request.session_id && answer.empty()) {
    const std::string lower = lower_text(error_text);
    if (lower.find("session") != std::string::npos &&
        lower.find("not found") != std::string::npos) {
      return SessionLost{};
    }
  }
  if (!answer.empty() && output->success) return Answer{answer, session_id};
  return Failed{cli_failure_text(CliRunner::Copilot, error_text)};
}

}  // namespace orvane
