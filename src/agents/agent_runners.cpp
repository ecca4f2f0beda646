/*
 * Sends one request to the runner of its provider. Claude and Search share run_claude, told apart
 * by the search flag, and only they receive the model setting.
 */
#include "agents/agent_runners.h"

namespace orvane {

AgentOutcome run_agent(ProcessRunner& runner, Provider provider, const AgentRequest& request,
                       std::string_view model) {
  switch (provider) {
    case Provider::Claude:
      return run_claude(runner, request, model, false);
    case Provider::Search:
      return run_claude(runner, request, model, true);
    case Provider::ChatGpt:
      return run_codex(runner, request);
    case Provider::Cursor:
      return run_cursor(runner, request);
    case Provider::Copilot:
      return run_copilot(runner, request);
  }
  // Reached only for a value outside the enum, as the switch has no default.
  return Failed{"unknown provider"};
}

}  // namespace orvane
