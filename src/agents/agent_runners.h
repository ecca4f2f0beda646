#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_outcome.h"
#include "agents/provider.h"
#include "core/ports/process_runner.h"

namespace orvane {

// One question for an agent.
struct AgentRequest {
  std::string prompt;                              // the whole text for the agent
  std::optional<std::string> session_id;           // present: resume that conversation
  std::vector<std::filesystem::path> attachments;  // in the order of attachment
  std::filesystem::path working_dir;               // the agents' "chat" folder
};

// How long an agent's program may take over one answer; Claude Code's web
// search has longer.
inline constexpr std::chrono::seconds AGENT_TIMEOUT{180};

// Each runner locates its program afresh, runs it hidden through run_cli and
// reads its answer; every problem comes back as Failed with a finished text.
// They keep nothing between runs and are safe on several threads at once.
// Each blocks its thread for the whole run (up to a few minutes): call them
// from a thread meant for blocking work.

// Claude Code, for the providers "claude" and "search" (search true). The
// model text is the user's setting; one that would be read as an option is refused.
AgentOutcome run_claude(ProcessRunner& runner, const AgentRequest& request, std::string_view model,
                        bool search);
AgentOutcome run_codex(ProcessRunner& runner, const AgentRequest& request);
AgentOutcome run_cursor(ProcessRunner& runner, const AgentRequest& request);
AgentOutcome run_copilot(ProcessRunner& runner, const AgentRequest& request);

// The runner of the provider: Claude Code for "claude" and "search" (with the
// model setting), Codex for "chatgpt", and the Cursor and Copilot agents.
AgentOutcome run_agent(ProcessRunner& runner, Provider provider, const AgentRequest& request,
                       std::string_view model);

// The user-facing text for a failed Claude Code run.
std::string claude_error_text(std::string_view text);

// The model argument of Claude Code: "opus", "sonnet" or "haiku" when the
// lower-cased setting holds that word (in this order), else the setting as is.
std::string claude_model_argument(std::string_view model);

// The program that runs Copilot for the path its finder gave: an npm shim
// (a batch file) is replaced by node (its folder's node.exe, else node on
// PATH) with the package's npm-loader.js as the first argument when both are
// there; only then, or for any other path, may the prompt go as an argument.
struct CopilotProgram {
  std::filesystem::path program;
  std::vector<std::string> args;
  bool prompt_as_argument = true;
};
CopilotProgram copilot_program(const std::filesystem::path& found);

// Copilot's prompt goes as "-p" up to this many UTF-8 bytes.
inline constexpr std::size_t COPILOT_PROMPT_ARGUMENT_LIMIT = 24000;

inline constexpr std::array<std::string_view, 8> CODEX_DISABLED_FEATURES = {
    "shell_tool", "unified_exec", "computer_use", "browser_use",
    "apps",       "plugins",      "hooks",        "multi_agent"};

}  // namespace orvane
