/*
 * Runs the agent setup's two steps on the caller's process runner: installing an agent's program
 * and asking it a test question. Each step reports a Status, with a Korean message for the user on
 * failure. The install looks for the program first and returns early when it is found. The test
 * sends a fixed prompt through the same agent runners the chat uses.
 */
#include "agents/setup_commands.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <variant>

#include "agents/agent_output.h"
#include "agents/agent_runners.h"
#include "agents/chat/chat_send.h"
#include "agents/cli_runner.h"
#include "agents/locate.h"
#include "agents/setup_system.h"
#include "core/text/white_space.h"

namespace orvane {
namespace {

constexpr std::chrono::seconds INSTALL_TIMEOUT{600};
constexpr std::string_view TEST_PROMPT = "Reply with exactly one word: OK";

// The chat's provider that is the agent.
Provider provider_of(Ai ai) {
  switch (ai) {
    case Ai::Claude:
      return Provider::Claude;
    case Ai::ChatGpt:
      return Provider::ChatGpt;
    case Ai::Cursor:
      return Provider::Cursor;
    case Ai::Copilot:
      return Provider::Copilot;
  }
  // Reached only for a value outside the four cases, which falls back to Claude.
  return Provider::Claude;
}

}  // namespace

Status setup_install(ProcessRunner& runner, Ai ai) {
  if (cli_installed(ai)) return ok();
  const std::string label(ai_label(ai));

  auto command = install_command(ai);
  if (!command) return fail(label + "를 실행하지 못했어요: " + command.error());
  const auto installed = run_cli(runner, *command, INSTALL_TIMEOUT, label, std::nullopt);
  if (!installed) return fail(installed.error());

  // The new program's folder on PATH, then the only test that counts.
  refresh_path_after_install(runner);
  if (cli_installed(ai)) return ok();

  // The installer's stderr is shown when it holds anything but white space, else its stdout, cut
  // down by error_snippet.
  const std::string_view said = trim_white_space(installed->stderr_text).empty()
                                    ? installed->stdout_text
                                    : installed->stderr_text;
  return fail(label + " 설치를 마치지 못했어요.\n" + error_snippet(said));
}

Status setup_test(ProcessRunner& runner, Ai ai, const std::string& model) {
  const std::filesystem::path chat = chat_dir();
  std::error_code error;
  std::filesystem::create_directories(chat, error);
  if (error) return fail("채팅 폴더를 만들 수 없어요: " + error.message());

  const AgentRequest request{std::string(TEST_PROMPT), std::nullopt, {}, chat};
  const AgentOutcome outcome = agent_programs(runner)(provider_of(ai), request, model);
  if (const auto* failed = std::get_if<Failed>(&outcome)) return fail(failed->message);
  const auto* answer = std::get_if<Answer>(&outcome);
  // An answer that is only white space counts as no answer, as does an outcome that is neither
  // Failed nor Answer.
  if (answer && !trim_white_space(answer->text).empty()) return ok();
  return fail(std::string(ai_label(ai)) + "의 답을 받지 못했어요. 다시 확인해 주세요.");
}

}  // namespace orvane
