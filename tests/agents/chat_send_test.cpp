/*
 * Checks chat_send, which runs an agent for a chat question and keeps one resumable session per
 * provider in a Chat. ScriptedAgent is the agent: each call records the provider, request and
 * model, then hands back the next queued outcome. A test queues outcomes with then() and inspects
 * runs() afterwards. The ChatSend fixture builds each question through ask() from its own context,
 * files and history fields, and session() reads what the Chat remembers for a provider. The tests
 * cover fresh and resumed runs, per-provider sessions, failures, empty answers, a lost session
 * retried once fresh, and a working folder that cannot be made.
 */
#include "agents/chat/chat_send.h"

#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "agents/chat/chat_prompt.h"
#include "agents/system_prompt.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Answers each run with the next prepared outcome and keeps what it was asked.
class ScriptedAgent {
 public:
  // One recorded call, held by value so later assertions see exactly what the agent was given.
  struct Run {
    Provider provider;
    AgentRequest request;
    std::string model;
  };

  // Outcomes are handed out in the order they are queued. lock_ guards both containers because the
  // test and the agent callable share them.
  void then(AgentOutcome outcome) {
    std::lock_guard guard(lock_);
    outcomes_.push_back(std::move(outcome));
  }
  ChatAgent agent() {
    // The lambda captures this, so the ScriptedAgent must outlive every use of the returned
    // ChatAgent.
    return [this](Provider provider, const AgentRequest& request, std::string_view model) {
      std::lock_guard guard(lock_);
      runs_.push_back({provider, request, std::string(model)});
      // An unexpected extra call is still recorded and then fails with a Failed outcome, so it
      // shows up as an error and not a crash.
      if (outcomes_.empty()) return AgentOutcome{Failed{"no outcome prepared"}};
      AgentOutcome next = std::move(outcomes_.front());
      outcomes_.pop_front();
      return next;
    };
  }
  // Returns a copy taken under the lock, so the caller can inspect it without holding lock_.
  std::vector<Run> runs() {
    std::lock_guard guard(lock_);
    return runs_;
  }

 private:
  std::mutex lock_;
  std::deque<AgentOutcome> outcomes_;
  std::vector<Run> runs_;
};

class ChatSend : public ::testing::Test {
 protected:
  // A distinct model name lets the tests check that the settings' model reaches the agent.
  ChatSend() { shared.settings.model = "claude-sonnet-9"; }

  // Each call reads the fixture's current fields, so a test that changes them first (for example
  // files.clear()) changes the request.
  std::expected<ChatReply, std::string> ask(Provider provider, std::string query = "how?") {
    ChatQuestion question{provider, std::move(query), context, files, history};
    return chat_send(script.agent(), shared, chat, question);
  }
  std::optional<std::string> session(Provider provider) { return chat.session(provider); }

  testing::DataFolders folders;
  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  Chat chat;
  ScriptedAgent script;
  std::optional<ChatContext> context = ChatContext{"Code", "main.rs", std::nullopt};
  std::vector<ChatFile> files = {{"a.txt", "/inbox/a.txt"}, {"b.png", "/inbox/b.png"}};
  // The assistant turn carries "Claude" as its speaker, which the retried prompt is expected to
  // render as "Claude: reply".
  std::vector<ChatTurn> history = {{"user", "earlier", std::nullopt, {}},
                                   {"assistant", "reply", "Claude", {}}};
};

TEST_F(ChatSend, AFreshAnswerIsRepliedAndItsSessionKept) {
  script.then(Answer{"the answer", "s-1"});
  EXPECT_EQ(ask(Provider::Cursor), ChatReply{"the answer"});
  EXPECT_EQ(session(Provider::Cursor), "s-1");

  const auto runs = script.runs();
  ASSERT_EQ(runs.size(), 1u);
  const AgentRequest& request = runs[0].request;
  EXPECT_EQ(runs[0].provider, Provider::Cursor);
  EXPECT_EQ(runs[0].model, "claude-sonnet-9");
  EXPECT_EQ(request.session_id, std::nullopt);
  // The expected prompt is recomputed with build_chat_prompt and prompt_files instead of fixed
  // text, so the test only pins that a fresh run sends the full prompt.
  EXPECT_EQ(request.prompt, build_chat_prompt(true, Provider::Cursor, context, history,
                                              prompt_files(Provider::Cursor, files), "how?"));
  EXPECT_EQ(request.attachments, (std::vector<fs::path>{"/inbox/a.txt", "/inbox/b.png"}));
  EXPECT_EQ(request.working_dir, folders.local() / "Orvane" / "chat");
  // The working folder must already exist by the time the agent runs.
  EXPECT_TRUE(fs::is_directory(request.working_dir));
}

TEST_F(ChatSend, TheNextQuestionResumesAndEveryAnswerReplacesTheSession) {
  script.then(Answer{"one", "s-1"});
  script.then(Answer{"two", "s-2"});
  script.then(Answer{"three", std::nullopt});
  files.clear();
  ASSERT_TRUE(ask(Provider::Claude));
  EXPECT_EQ(ask(Provider::Claude, "and then?"), ChatReply{"two"});
  EXPECT_EQ(session(Provider::Claude), "s-2");
  // An answer without an id leaves the conversation as it was.
  EXPECT_EQ(ask(Provider::Claude), ChatReply{"three"});
  EXPECT_EQ(session(Provider::Claude), "s-2");

  const auto runs = script.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].request.session_id, "s-1");
  EXPECT_EQ(runs[1].request.prompt, "and then?");  // the agent holds the rest
  EXPECT_EQ(runs[2].request.session_id, "s-2");
}

TEST_F(ChatSend, ClaudeAndSearchKeepSeparateConversations) {
  script.then(Answer{"web", "search-1"});
  script.then(Answer{"chat", "claude-1"});
  ASSERT_TRUE(ask(Provider::Search));
  ASSERT_TRUE(ask(Provider::Claude));
  EXPECT_EQ(session(Provider::Search), "search-1");
  EXPECT_EQ(session(Provider::Claude), "claude-1");
  // Claude gets no session id even though Search just received one, because sessions are kept per
  // provider.
  EXPECT_EQ(script.runs()[1].request.session_id, std::nullopt);
}

TEST_F(ChatSend, AFailureIsPassedOnAndKeepsTheSession) {
  // remember seeds a session as if an earlier run had stored it.
  chat.remember(Provider::ChatGpt, "kept");
  script.then(Failed{"ChatGPT(Codex) 오류: boom"});
  EXPECT_EQ(ask(Provider::ChatGpt), std::unexpected(std::string("ChatGPT(Codex) 오류: boom")));
  EXPECT_EQ(session(Provider::ChatGpt), "kept");
}

// An empty answer text is reported as an error, yet its id is still stored, so the next question
// resumes "s-empty".
TEST_F(ChatSend, AnEmptyAnswerFailsButItsSessionIsResumedNext) {
  script.then(Answer{"", "s-empty"});
  script.then(Answer{"now", "s-empty"});
  EXPECT_EQ(ask(Provider::Search),
            std::unexpected(std::string("검색 답이 비어 있어요. 다시 시도해 주세요.")));
  EXPECT_EQ(session(Provider::Search), "s-empty");
  EXPECT_EQ(ask(Provider::Search), ChatReply{"now"});
  EXPECT_EQ(script.runs()[1].request.session_id, "s-empty");
}

TEST_F(ChatSend, ALostSessionIsForgottenAndAskedOnceMoreFresh) {
  chat.remember(Provider::Copilot, "old");
  script.then(SessionLost{});
  script.then(Answer{"fresh answer", "new"});
  EXPECT_EQ(ask(Provider::Copilot), ChatReply{"fresh answer"});
  EXPECT_EQ(session(Provider::Copilot), "new");

  const auto runs = script.runs();
  ASSERT_EQ(runs.size(), 2u);
  // The first run resumes "old" and gets SessionLost. The retry goes out without a session and
  // with the full prompt.
  EXPECT_EQ(runs[0].request.session_id, "old");
  EXPECT_EQ(runs[1].request.session_id, std::nullopt);
  // The retry carries the system prompt, the context and the history again.
  const std::string& retry = runs[1].request.prompt;
  EXPECT_TRUE(retry.starts_with(system_prompt(Provider::Copilot)));
  EXPECT_NE(retry.find("Context \u2014 App: Code, Window: main.rs"), std::string::npos);
  EXPECT_NE(retry.find("User: earlier\nClaude: reply\n"), std::string::npos);
  EXPECT_TRUE(retry.ends_with("how?"));
}

// Whatever a retry returns other than an answer ends the question. A Failed passes its text on,
// and a second SessionLost gives the provider's start error. Either way exactly two runs happen
// and no session remains.
TEST_F(ChatSend, TheRetryOfALostSessionEndsTheQuestion) {
  const struct {
    AgentOutcome retry;
    std::string error;
  } cases[] = {
      {Failed{"Copilot 오류: quota"}, "Copilot 오류: quota"},
      {SessionLost{}, "Copilot 대화를 시작하지 못했어요. 다시 시도해 주세요."},
  };
  for (const auto& c : cases) {
    chat.remember(Provider::Copilot, "old");
    // Each case gets its own ScriptedAgent so its queue and runs start empty. The fixture's chat
    // is shared, so remember seeds it again on each pass.
    ScriptedAgent local;
    local.then(SessionLost{});
    local.then(c.retry);
    const ChatQuestion question{Provider::Copilot, "q", std::nullopt, {}, {}};
    EXPECT_EQ(chat_send(local.agent(), shared, chat, question), std::unexpected(c.error));
    EXPECT_EQ(local.runs().size(), 2u) << c.error;
    EXPECT_EQ(session(Provider::Copilot), std::nullopt) << c.error;
  }
}

// A SessionLost on a run that had no session is not retried. Only one run happens, and other
// providers' sessions stay untouched.
TEST_F(ChatSend, ALostSessionOnAFreshRunIsNotRetried) {
  chat.remember(Provider::Claude, "other provider's");
  script.then(SessionLost{});
  EXPECT_EQ(ask(Provider::Cursor),
            std::unexpected(std::string("Cursor 대화를 시작하지 못했어요. 다시 시도해 주세요.")));
  EXPECT_EQ(script.runs().size(), 1u);
  EXPECT_EQ(session(Provider::Cursor), std::nullopt);
  EXPECT_EQ(session(Provider::Claude), "other provider's");
}

TEST_F(ChatSend, AWorkingFolderThatCannotBeMadeStartsNoAgent) {
  // The local data folder is a file, so nothing can be made inside it.
  testing::write_file(folders.local() / "Orvane", "in the way");
  chat.remember(Provider::Claude, "kept");
  // Making the folder fails before any agent run, and the existing session is left as it was.
  const auto reply = ask(Provider::Claude);
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("채팅 폴더를 만들 수 없어요: ")) << reply.error();
  // The message must carry a reason after its prefix, not only the prefix.
  EXPECT_GT(reply.error().size(), std::string("채팅 폴더를 만들 수 없어요: ").size());
  EXPECT_TRUE(script.runs().empty());
  EXPECT_EQ(session(Provider::Claude), "kept");
}

}  // namespace
}  // namespace orvane
