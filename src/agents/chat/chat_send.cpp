/*
 * Answers one chat question. It copies the model setting under its lock, makes the working folder,
 * builds the prompt from the question and any remembered session, then calls the agent. An answer
 * updates the remembered session; a lost session is forgotten and the question is sent once more
 * as a fresh run with the full prompt.
 */
#include "agents/chat/chat_send.h"

#include <system_error>
#include <variant>

#include "agents/chat/chat_prompt.h"
#include "core/system/folders.h"
#include "core/system/trace.h"
#include "core/text/path_text.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The setting is copied under the lock, so the lock is not held during the agent's long run.
std::string model_setting(Shared& shared) {
  std::lock_guard guard(shared.settings_lock);
  return shared.settings.model;
}

std::error_code make_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return error;
  // A path that exists but is not a folder gives not_a_directory; an error from the check itself
  // is returned as is.
  if (!fs::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  return error;
}

std::string with_label(Provider provider, std::string_view text) {
  return std::string(provider_label(provider)) + std::string(text);
}

}  // namespace

ChatAgent agent_programs(ProcessRunner& processes) {
  // The runner is captured by reference and must outlive the returned agent.
  return [&processes](Provider provider, const AgentRequest& request, std::string_view model) {
    return run_agent(processes, provider, request, model);
  };
}

fs::path chat_dir() { return local_data_dir() / "chat"; }

std::expected<ChatReply, std::string> chat_send(const ChatAgent& agent, Shared& shared, Chat& chat,
                                                const ChatQuestion& question) {
  trace_point("chat started");
  const Provider provider = question.provider;
  const std::string model = model_setting(shared);

  // The working folder, made before anything else happens.
  const fs::path folder = chat_dir();
  if (const std::error_code error = make_folder(folder)) {
    return std::unexpected("채팅 폴더를 만들 수 없어요: " + error.message());
  }

  std::vector<fs::path> attachments;
  attachments.reserve(question.files.size());
  // The paths keep the question's order, for the agent's folder arguments.
  for (const ChatFile& file : question.files) attachments.push_back(path_from_utf8(file.path));
  const std::vector<PromptFile> files = prompt_files(provider, question.files);

  // The loop runs at most twice: a resumed run, then one fresh run after SessionLost.
  std::optional<std::string> session = chat.session(provider);
  while (true) {
    // Whether a session is held decides which blocks the prompt carries.
    const bool fresh = !session;
    const AgentRequest request{build_chat_prompt(fresh, provider, question.context,
                                                 question.history, files, question.query),
                               session, attachments, folder};
    trace_point("chat prompt ready");
    const AgentOutcome outcome = agent(provider, request, model);
    trace_point("chat parsed");

    if (const auto* answer = std::get_if<Answer>(&outcome)) {
      // Kept also for an empty answer, so that the next question resumes it.
      if (answer->session_id) chat.remember(provider, *answer->session_id);
      if (answer->text.empty()) {
        return std::unexpected(with_label(provider, " 답이 비어 있어요. 다시 시도해 주세요."));
      }
      return ChatReply{answer->text};
    }
    if (const auto* failed = std::get_if<Failed>(&outcome)) {
      return std::unexpected(failed->message);
    }
    // The agent lost the conversation. A fresh run cannot be retried; a
    // resumed one starts over fresh, which can happen only once.
    if (fresh) {
      return std::unexpected(
          with_label(provider, " 대화를 시작하지 못했어요. 다시 시도해 주세요."));
    }
    chat.forget(provider);
    // The next pass builds a fresh prompt with context and history and sends no session id.
    session.reset();
  }
}

}  // namespace orvane
