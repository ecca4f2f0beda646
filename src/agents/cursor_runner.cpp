/*
 * Runs the Cursor agent once in ask mode with JSON output and reads its last JSON line as the
 * result record. The answer is returned only when the record is not flagged as an error, its
 * result text is non-empty and the child exited with 0.
 */
#include "agents/agent_json.h"
#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/ai.h"
#include "agents/cli_runner.h"
#include "agents/locate.h"
#include "agents/setup_system.h"
#include "core/text/white_space.h"

namespace orvane {

AgentOutcome run_cursor(ProcessRunner& runner, const AgentRequest& request) {
  const auto located = find_cursor_agent();
  if (!located) {
    return Failed{cursor_missing_text()};
  }
  ChildCommand command{located->program, located->args, request.working_dir, {}};
  command.args.insert(command.args.end(), {"-p", "--output-format", "json", "--model", "auto",
                                           "--mode", "ask", "--trust"});
  add_dir_args(command.args, request.attachments);
  if (request.session_id) {
    command.args.push_back("--resume");
    command.args.push_back(*request.session_id);
  }

  auto output = run_cli(runner, command, AGENT_TIMEOUT, "Cursor", request.prompt);
  if (!output) return Failed{output.error()};

  // The record is the last line that is JSON of any kind.
  nlohmann::ordered_json record;
  // Each parseable line replaces the record, even one that is no object. With none, the record
  // stays null and the result reads as empty.
  for (const std::string_view line : output_lines(output->stdout_text)) {
    if (auto value = parse_json_line(line)) record = std::move(*value);
  }
  const std::string result(trim_white_space(text_member(record, "result").value_or("")));
  // Only a member that is true marks an error. A record without the member does not.
  const bool is_error = member_is_true(record, "is_error");
  // An error with text reports that text. Every other failure takes its text from both outputs
  // through fallback_error_text.
  if (is_error && !result.empty()) return Failed{cli_failure_text(AgentProgram::Cursor, result)};
  if (!is_error && !result.empty() && output->success) {
    return Answer{result, text_member(record, "session_id")};
  }
  return Failed{cli_failure_text(AgentProgram::Cursor,
                                 fallback_error_text(output->stdout_text, output->stderr_text))};
}

}  // namespace orvane
