/*
 * Runs the Codex CLI "exec" command as a hidden child in a read-only sandbox and turns its
 * JSON-lines events into an Answer, SessionLost or Failed. The command is built first, the prompt
 * is sent on standard input through run_cli, then the events are scanned for the thread id, the
 * agent's message and any error message. An answer needs both a non-empty message and exit code 0.
 */
#include "agents/agent_json.h"
#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/cli_runner.h"
#include "agents/image_files.h"
#include "agents/locate.h"
#include "agents/setup_system.h"
#include "core/text/ascii.h"
#include "core/text/path_text.h"
#include "core/text/white_space.h"

namespace orvane {

AgentOutcome run_codex(ProcessRunner& runner, const AgentRequest& request) {
  const auto program = find_npm_cli("codex");
  if (!program) {
    return Failed{codex_missing_text()};
  }
  const bool resuming = request.session_id.has_value();
  ChildCommand command{*program, {"exec"}, request.working_dir, {}};
  std::vector<std::string>& args = command.args;
  if (resuming) args.push_back("resume");
  // Only image attachments are passed, each with "-i". Other attachments are not given to this
  // program.
  for (const auto& path : request.attachments) {
    if (!is_image(path)) continue;
    args.push_back("-i");
    args.push_back(path_to_utf8(path));
  }
  args.insert(args.end(), {"--skip-git-repo-check", "--json"});
  // A resumed run sets the sandbox through "-c sandbox_mode=read-only". A fresh run uses the
  // --sandbox and --color options. The session id and then "-" always come last.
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

  auto output = run_cli(runner, command, AGENT_TIMEOUT, "ChatGPT(Codex)", request.prompt);
  if (!output) return Failed{output.error()};

  std::string answer;
  std::optional<std::string> session_id;
  std::optional<std::string> error_message;
  for_each_typed_object(output->stdout_text,
                        [&](const std::string& type, const nlohmann::ordered_json& value) {
                          // Later events overwrite earlier ones: the last agent_message gives the
                          // answer, and the last error event gives the message. A "turn.failed"
                          // event without an "error" object clears the message.
                          if (type == "thread.started") {
                            session_id = text_member(value, "thread_id");
                          } else if (type == "item.completed") {
                            const nlohmann::ordered_json* item = object_member(value, "item");
                            if (item && text_member(*item, "type") == "agent_message") {
                              if (const auto text = text_member(*item, "text"))
                                answer = trim_white_space(*text);
                            }
                          } else if (type == "turn.failed") {
                            const nlohmann::ordered_json* error = object_member(value, "error");
                            error_message = error ? text_member(*error, "message") : std::nullopt;
                          } else if (type == "error") {
                            error_message = text_member(value, "message");
                          }
                        });
  // With no error event, stderr is the error text. The "no rollout found" test ignores case and
  // runs before the answer is checked, even when no session id was sent.
  const std::string error_text = error_message.value_or(output->stderr_text);
  if (ascii_lower(error_text).find("no rollout found") != std::string::npos) return SessionLost{};
  if (!answer.empty() && output->success) return Answer{answer, session_id};
  return Failed{cli_failure_text(AgentProgram::Codex, error_text)};
}

}  // namespace orvane
