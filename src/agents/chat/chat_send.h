#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "agents/agent_runners.h"
#include "agents/chat/chat_records.h"
#include "agents/chat_state.h"
#include "core/desktop/shared_state.h"
#include "core/ports/process_runner.h"

namespace orvane {

// Runs one question on the provider's agent and returns what the run gave.
// Blocks its thread for the whole run.
using ChatAgent = std::function<AgentOutcome(Provider provider, const AgentRequest& request,
                                             std::string_view model)>;

// The real agent programs, started through `processes`: Claude Code for
// "claude" and "search" (in its search mode), then Codex, the Cursor agent
// and the Copilot CLI. `processes` must outlive the agent.
ChatAgent agent_programs(ProcessRunner& processes);

// The agents' working folder: the local data folder's "chat".
std::filesystem::path chat_dir();

// The body of "chat_send": builds the prompt, runs the provider's agent in
// the working folder (resuming the provider's conversation when one is kept)
// and keeps the session id of every answer. A resumed conversation the agent
// lost is forgotten and asked once more, fresh. Fails with the runner's text,
// "{label} 답이 비어 있어요. 다시 시도해 주세요.", "{label} 대화를 시작하지 못했어요.
// 다시 시도해 주세요." or "채팅 폴더를 만들 수 없어요: {error}". The locks are held
// only to copy, keep or forget one value, never while the agent runs.
// Blocks its thread for the whole run; several calls may run at once.
std::expected<ChatReply, std::string> chat_send(const ChatAgent& agent, Shared& shared, Chat& chat,
                                                const ChatQuestion& question);

}  // namespace orvane
