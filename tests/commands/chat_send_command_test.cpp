/*
 * Tests chat_send end to end through the builtin dispatch with a fake process runner. The tests
 * cover which agent program and timeout each provider uses, that two runs can overlap, and that
 * malformed or repeated argument keys are refused before any program starts. Replies are captured
 * through a promise because chat_send answers from its own thread, and wait bounds each wait at
 * ten seconds. The ChatCommand fixture puts empty agent files on a temporary PATH and makes every
 * fake run return a transcript that all runners parse as the answer hi.
 */
#include <chrono>
#include <condition_variable>
#include <future>

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/text/json_repeats.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CommandFixture;
using testing::Json;

// An output that each of the four runners reads as the answer "hi": Codex
// takes the thread id T, the others the session id S.
constexpr std::string_view EVERY_RUNNERS_ANSWER =
    "{\"type\":\"thread.started\",\"thread_id\":\"T\"}\n"
    "{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"hi\"}}\n"
    "{\"type\":\"assistant.message\",\"data\":{\"content\":\"hi\",\"phase\":\"final_answer\"}}\n"
    "{\"type\":\"result\",\"result\":\"hi\",\"session_id\":\"S\",\"sessionId\":\"S\"}\n";

// Builds the full argument object chat_send reads. Keys in extra overwrite or add to the defaults,
// so a test can break one field at a time; for example, question("claude", {{"query", nullptr}})
// leaves every other key valid.
Json question(std::string provider, Json extra = Json::object()) {
  Json args = {{"provider", std::move(provider)},
               {"query", "hello"},
               {"context", nullptr},
               {"files", Json::array()},
               {"history", Json::array()}};
  for (auto& [key, value] : extra.items()) args[key] = value;
  return args;
}

// Sends "chat_send" through the dispatch; the reply comes from its own thread.
std::future<CommandResult> send(CommandContext& context, Json args) {
  // The promise is shared so the reply callback can outlive this function and fulfil it from
  // whichever thread answers.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto reply = promise->get_future();
  const bool found = dispatch_command(builtin_command_table(), context,
                                      CommandCall{"island", "chat_send", std::move(args)},
                                      [promise](CommandResult r) { promise->set_value(r); });
  EXPECT_TRUE(found);
  return reply;
}

CommandResult wait(std::future<CommandResult> reply) {
  // A reply that never comes becomes an error result rather than a hang, so the test's comparison
  // fails instead.
  if (reply.wait_for(10s) != std::future_status::ready) {
    return std::unexpected(std::string("no reply within 10 s"));
  }
  return reply.get();
}

// A machine whose PATH holds the four agent programs (empty files: the fake
// process runner starts nothing).
class ChatCommand : public CommandFixture {
 protected:
  ChatCommand() {
    fs::create_directories(bin.path());
    // The files only need to exist and be executable for the program lookup, since the fake runner
    // never executes them.
    for (const char* name : {"claude", "codex", "cursor-agent", "copilot"}) {
      testing::write_file(bin.path() / name, "");
      fs::permissions(bin.path() / name, fs::perms::owner_all);
    }
    env.set("PATH", bin.path().string());
    // HOME points inside the temporary directory and the npm prefix variables are cleared, so the
    // test does not depend on the machine's own home or npm settings.
    env.set("HOME", (bin.path() / "home").string());
    env.unset("NPM_CONFIG_PREFIX");
    env.unset("npm_config_prefix");
    // Every fake run exits 0 with the shared transcript, so each provider's parser finds its
    // answer.
    processes.result = ChildExit{0, std::string(EVERY_RUNNERS_ANSWER), ""};
  }
  testing::TempDir bin;
  testing::ScopedEnv env;
};

TEST_F(ChatCommand, EachProviderRunsItsOwnAgentProgram) {
  // search runs the same claude program with a longer 240 s timeout. chatgpt runs codex and keeps
  // the thread id T, while the rest keep the session id S.
  const struct {
    const char* provider;
    const char* program;
    std::chrono::milliseconds timeout;
    const char* session;
  } cases[] = {
      {"claude", "claude", 180s, "S"},   {"search", "claude", 240s, "S"},
      {"chatgpt", "codex", 180s, "T"},   {"cursor", "cursor-agent", 180s, "S"},
      {"copilot", "copilot", 180s, "S"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const CommandResult reply = wait(send(context, question(c.provider)));
    ASSERT_TRUE(reply) << c.provider << ": " << reply.error();
    EXPECT_EQ(*reply, Json({{"text", "hi"}})) << c.provider;

    // The recorded calls accumulate across iterations, so after case i there are i + 1 runs and
    // the newest one is this case's.
    const auto calls = processes.calls();
    ASSERT_EQ(calls.size(), i + 1);
    EXPECT_EQ(calls.back().command.program, bin.path() / c.program) << c.provider;
    EXPECT_EQ(calls.back().timeout, c.timeout) << c.provider;
    // Every agent runs in the chat folder under the local data folder.
    EXPECT_EQ(calls.back().command.working_dir, folders.local() / "Orvane" / "chat");
    EXPECT_EQ(chat.session(*parse_provider(c.provider)), c.session) << c.provider;
  }
  // The model setting reaches Claude Code.
  const auto claude_args = processes.calls()[0].command.args;
  EXPECT_NE(std::find(claude_args.begin(), claude_args.end(), "opus"), claude_args.end());
}

TEST_F(ChatCommand, TwoQuestionsRunAtTheSameTime) {
  // Each run waits until the other has started too.
  class MeetingRunner final : public ProcessRunner {
   public:
    // Each run counts itself in, then waits up to 5 s for a second run. If the dispatch ran the
    // two questions one after another, the first would time out and answer with a Wait failure.
    std::expected<ChildExit, ChildFailure> run(const ChildCommand&,
                                               const std::optional<std::string>&,
                                               std::chrono::milliseconds) override {
      std::unique_lock guard(lock_);
      ++started_;
      met_.notify_all();
      if (!met_.wait_for(guard, 5s, [this] { return started_ >= 2; })) {
        return std::unexpected(ChildFailure{ChildFault::Wait, "ran alone"});
      }
      return ChildExit{0, std::string(EVERY_RUNNERS_ANSWER), ""};
    }
    // Always fits, so no question is refused for command-line length.
    bool fits_command_line(const ChildCommand&) const override { return true; }

   private:
    std::mutex lock_;
    std::condition_variable met_;
    int started_ = 0;
  } meeting;
  // Same collaborators as the fixture's context, except that the meeting runner takes the place of
  // the fake process runner.
  CommandContext meeting_context{shell,    shared, chat,         latest,  credentials, autostart,
                                 launcher, http,   integrations, runtime, meeting,     update};

  // Both sends are made before waiting on either, so the two runs must be in flight together for
  // both to answer hi.
  auto first = send(meeting_context, question("claude"));
  auto second = send(meeting_context, question("cursor"));
  EXPECT_EQ(wait(std::move(first)), Json({{"text", "hi"}}));
  EXPECT_EQ(wait(std::move(second)), Json({{"text", "hi"}}));
}

TEST_F(ChatCommand, BadArgumentsAreRefusedBeforeAnyAgentRuns) {
  // Builds one history turn with a valid role and content, then overrides keys from extra.
  const auto turn = [](Json extra) {
    Json value = {{"role", "user"}, {"content", "x"}};
    for (auto& [key, item] : extra.items()) value[key] = item;
    return value;
  };
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {question("gemini"),
       "invalid args `provider` for command `chat_send`: unknown variant `gemini`, expected one "
       "of `claude`, `search`, `chatgpt`, `cursor`, `copilot`"},
      {question("Claude"),
       "invalid args `provider` for command `chat_send`: unknown variant `Claude`, expected one "
       "of `claude`, `search`, `chatgpt`, `cursor`, `copilot`"},
      {question("claude", {{"query", nullptr}}),
       "invalid args `query` for command `chat_send`: invalid type: null, expected a string"},
      {question("claude", {{"context", {{"kind", "tab"}, {"app_name", "a"}, {"title", "t"}}}}),
       "invalid args `context` for command `chat_send`: unknown variant `tab`, expected `window`"},
      {question("claude", {{"context", {{"app_name", "a"}, {"title", "t"}}}}),
       "invalid args `context` for command `chat_send`: missing field `kind`"},
      {question("claude", {{"context", {{"kind", "window"}, {"app_name", "a"}}}}),
       "invalid args `context` for command `chat_send`: missing field `title`"},
      {question("claude", {{"files", {{{"name", "a.txt"}}}}}),
       "invalid args `files` for command `chat_send`: missing field `path`"},
      {question("claude", {{"files", {{"name", "a.txt"}, {"path", "/a"}}}}),
       "invalid args `files` for command `chat_send`: invalid type: map, expected a sequence"},
      {question("claude", {{"history", {{{"content", "x"}}}}}),
       "invalid args `history` for command `chat_send`: missing field `role`"},
      {question("claude", {{"history", {{{"role", "user"}}}}}),
       "invalid args `history` for command `chat_send`: missing field `content`"},
      {question("claude", {{"history", {turn({{"files", "a.txt"}})}}}),
       "invalid args `history` for command `chat_send`: invalid type: string \"a.txt\", expected "
       "a sequence"},
      {question("claude", {{"history", {turn({{"provider", 3}})}}}),
       "invalid args `history` for command `chat_send`: invalid type: integer `3`, expected a "
       "string"},
  };
  // Each malformed argument is answered with its exact error text.
  for (const auto& c : cases) {
    EXPECT_EQ(wait(send(context, c.args)), std::unexpected(c.error)) << c.args.dump();
  }
  // The missing "context" key and the empty object are refused like any other.
  Json without_context = question("claude");
  without_context.erase("context");
  EXPECT_EQ(wait(send(context, without_context)),
            std::unexpected(std::string(
                "invalid args `context` for command `chat_send`: missing field `context`")));
  // The refused calls started no agent and stored no session.
  EXPECT_TRUE(processes.calls().empty());
  EXPECT_TRUE(chat.sessions.empty());
}

TEST_F(ChatCommand, RecordsIgnoreOtherKeysAndRefuseARepeatedOne) {
  // Parses with a reader that keeps repeated keys, so it is the dispatch that decides what a
  // repeat means.
  const auto parsed = [](std::string_view text) { return *parse_json_keeping_repeats(text); };
  const std::string head =
      R"({"provider":"claude","query":"q","files":[],)"
      R"("context":{"kind":"window","app_name":"A","title":"T","url":null,"zoom":2},)";
  // Unknown keys such as url, zoom and id are ignored, and a history turn with a null provider and
  // a files list is accepted. This is the one call in the test that reaches the runner.
  EXPECT_TRUE(wait(send(context, parsed(head + R"("history":[{"role":"user","content":"x",)"
                                               R"("provider":null,"id":7,"files":["/f"]}]})"))));

  const struct {
    std::string text;
    std::string error;
  } repeats[] = {
      {head + R"("history":[{"role":"user","content":"x","role":"assistant"}]})",
       "invalid args `history` for command `chat_send`: duplicate field `role`"},
      {R"({"provider":"claude","query":"q","history":[],"files":[{"name":"a","path":"/a",)"
       R"("path":"/b"}],"context":null})",
       "invalid args `files` for command `chat_send`: duplicate field `path`"},
      {R"({"provider":"claude","query":"q","history":[],"files":[],)"
       R"("context":{"kind":"window","kind":"window","app_name":"A","title":"T"}})",
       "invalid args `context` for command `chat_send`: duplicate field `kind`"},
  };
  for (const auto& c : repeats) {
    EXPECT_EQ(wait(send(context, parsed(c.text))), std::unexpected(c.error)) << c.text;
  }
  // Only the first, valid call ran an agent, because the three repeats were refused first.
  EXPECT_EQ(processes.calls().size(), 1u);
}

}  // namespace
}  // namespace orvane
