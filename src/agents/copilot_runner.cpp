/*
 * Runs the GitHub Copilot CLI once as a hidden child with read-only tools and JSON output, and
 * turns its event lines into an Answer, SessionLost or Failed. copilot_program decides what to
 * start for the file that was found: the file itself, or node with the npm loader script when the
 * file is a batch file. That choice also decides whether the prompt may travel as a "-p" argument.
 * A prompt that is too long, or a command line the runner says would not fit, sends the prompt on
 * standard input instead.
 */
#include "agents/agent_json.h"
#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/cli_runner.h"
#include "agents/locate.h"
#include "agents/setup_system.h"
#include "core/text/ascii.h"
#include "core/text/path_text.h"
#include "core/text/white_space.h"
#include "core/windows_rules/command_line.h"

namespace orvane {
// A file that is not a batch file runs directly and may take the prompt as an argument. For a
// batch file, node.exe beside it is tried first, then node on PATH, and the loader script is
// passed to it. When node or the loader is missing, or the path has no parent folder, the batch
// file itself runs and the prompt goes on standard input.
CopilotProgram copilot_program(const std::filesystem::path& found) {
  if (!is_batch_file(found)) return {found, {}, true};
  const std::filesystem::path folder = found.parent_path();
  if (folder.empty()) return {found, {}, false};
  const auto loader = folder / "node_modules" / "@github" / "copilot" / "npm-loader.js";
  std::optional<std::filesystem::path> node = folder / "node.exe";
  if (!is_file_entry(*node)) node = find_on_path("node");
  if (node && is_file_entry(loader)) return {*node, {path_to_utf8(loader)}, true};
  return {found, {}, false};
}

AgentOutcome run_copilot(ProcessRunner& runner, const AgentRequest& request) {
  const auto shim_or_program = find_npm_cli("copilot");
  if (!shim_or_program) {
    return Failed{copilot_missing_text()};
  }

  const CopilotProgram start = copilot_program(*shim_or_program);
  ChildCommand command{start.program, start.args, request.working_dir, {}};
  const bool prompt_as_argument = start.prompt_as_argument;
  // This is the index of the inserted "-p" right after the start arguments. The erase below
  // removes the two entries from here.
  const std::size_t leading = command.args.size();
  // Example: a prompt longer than COPILOT_PROMPT_ARGUMENT_LIMIT is never put on the command line,
  // even when the start allows it.
  const bool use_p = prompt_as_argument && request.prompt.size() <= COPILOT_PROMPT_ARGUMENT_LIMIT;
  if (use_p) command.args.insert(command.args.end(), {"-p", request.prompt});
  command.args.insert(
      command.args.end(),
      {"--model", "auto", "--output-format", "json", "--no-ask-user", "--no-custom-instructions",
       "--no-auto-update", "--disable-builtin-mcps", "--disallow-temp-dir", "--available-tools",
       "view", "glob", "grep", "--deny-tool", "shell", "--deny-tool", "write"});
  add_dir_args(command.args, request.attachments);
  if (request.session_id) command.args.push_back("--resume=" + *request.session_id);

  // A command line the system would refuse takes the prompt on standard input.
  std::optional<std::string> input;
  if (!use_p) {
    input = request.prompt;
  } else if (!runner.fits_command_line(command)) {
    // This drops only the "-p" and prompt pair and keeps every other option, then sends the prompt
    // on standard input.
    command.args.erase(command.args.begin() + static_cast<std::ptrdiff_t>(leading),
                       command.args.begin() + static_cast<std::ptrdiff_t>(leading + 2));
    input = request.prompt;
  }

  auto output = run_cli(runner, command, AGENT_TIMEOUT, "Copilot", input);
  if (!output) return Failed{output.error()};

  std::string final_answer;
  std::string last_message;
  std::optional<std::string> session_id;
  for_each_typed_object(
      output->stdout_text, [&](const std::string& type, const nlohmann::ordered_json& value) {
        // A message in the "final_answer" phase wins. Otherwise the last non-empty message is
        // kept. Blank content is skipped, and the session id comes from the "result" event.
        if (type == "assistant.message") {
          const nlohmann::ordered_json* data = object_member(value, "data");
          if (!data) return;
          const std::string content(trim_white_space(text_member(*data, "content").value_or("")));
          if (content.empty()) return;
          if (text_member(*data, "phase") == "final_answer") {
            final_answer = content;
          } else {
            last_message = content;
          }
        } else if (type == "result") {
          session_id = text_member(value, "sessionId");
        }
      });
  const std::string answer = final_answer.empty() ? last_message : final_answer;
  const std::string error_text = fallback_error_text(output->stdout_text, output->stderr_text);
  // A lost session is assumed only when a session id was sent and no answer came, and the
  // lower-cased error text holds both "session" and "not found".
  if (request.session_id && answer.empty()) {
    const std::string lower = ascii_lower(error_text);
    if (lower.find("session") != std::string::npos &&
        lower.find("not found") != std::string::npos) {
      return SessionLost{};
    }
  }
  if (!answer.empty() && output->success) return Answer{answer, session_id};
  return Failed{cli_failure_text(AgentProgram::Copilot, error_text)};
}

}  // namespace orvane
