/*
 * Tests the command dispatch: which thread answers each builtin command, byte-exact name matching,
 * and reading arguments by key with the first bad one reported in a fixed error form. It also
 * covers repeated keys, and that every call gets exactly one reply whether its body succeeds,
 * throws or cannot get a thread. Several tests build a CommandTable of their own with command and
 * Arg to test the dispatch rules apart from the builtin rows, while others go through
 * builtin_command_table. The Replies helper collects answers arriving on other threads in arrival
 * order, so tests can assert the ordering between Blocking, Task, Files and Main commands.
 */
#include "commands/dispatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "command_fixture.h"
#include "commands/command_table.h"
#include "core/desktop/command_call.h"
#include "core/desktop/links.h"
#include "support/process_memory.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::Json;

// Where the program's commands answer: those that wait on the network or
// child processes hold a thread of their own, a dropped file's copy runs on
// the files' lane and the commands that call the keyring on the keys' lane,
// so they answer from off the calling thread; every other command answers on
// it, before the dispatch returns.
TEST_F(CommandFixture, CommandsThatWaitAnswerFromOffTheMainThread) {
  // Commands answered off the calling thread, in three groups whose Run kinds are checked at the
  // end.
  const std::set<std::string> waiting = {"check_update", "chat_send", "setup_install", "setup_test",
                                         "refresh_integration"};
  const std::set<std::string> keys = {"secret_present", "secret_set", "secret_clear", "open_n8n"};
  const std::set<std::string> off_main = [&] {
    auto names = waiting;
    names.insert(keys.begin(), keys.end());
    names.insert("ingest_file");
    return names;
  }();
  // Commands that must answer on the calling thread before dispatch_command returns.
  const std::set<std::string> on_main = {"boot",
                                         "save_settings",
                                         "finish_setup",
                                         "set_collapsed",
                                         "set_island_rect",
                                         "focus_window",
                                         "reposition",
                                         "quit_app",
                                         "log_line",
                                         "set_paused",
                                         "open_url",
                                         "open_settings_window",
                                         "open_setup_window",
                                         "donate_url",
                                         "open_donate_page",
                                         "update_info",
                                         "open_update",
                                         "chat_reset",
                                         "setup_installed",
                                         "setup_login",
                                         "open_web_chat"};
  const CommandTable& table = builtin_command_table();
  for (const auto* names : {&on_main, &off_main}) {
    for (const std::string& name : *names) {
      struct Reply {
        std::thread::id thread;
        bool before_return = false;
      };
      auto answer = std::make_shared<std::promise<Reply>>();
      auto reply = answer->get_future();
      // Set only after dispatch_command returns, so a reply that still sees it false was given
      // before the return.
      auto returned = std::make_shared<std::atomic<bool>>(false);
      // No arguments: a command that takes some answers with their error.
      ASSERT_TRUE(dispatch_command(table, context, CommandCall{"island", name, Json::object()},
                                   [answer, returned](CommandResult) {
                                     // Captures inside the callback the answering thread and
                                     // whether the dispatch had returned yet.
                                     answer->set_value({std::this_thread::get_id(), !*returned});
                                   }))
          << name;
      *returned = true;
      // Every command, even one that refuses the empty arguments, must reply within ten seconds.
      ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name;
      const Reply got = reply.get();
      if (names == &on_main) {
        EXPECT_EQ(got.thread, std::this_thread::get_id()) << name;
        EXPECT_TRUE(got.before_return) << name;
      } else {
        // For off-thread commands only the thread is checked, since their reply may come before or
        // after the return.
        EXPECT_NE(got.thread, std::this_thread::get_id()) << name;
      }
    }
  }
  // Copies one after another, key commands one after another, waiting
  // commands each on a thread of its own.
  EXPECT_EQ(table.find("ingest_file")->run, Run::Files);
  for (const std::string& name : keys) EXPECT_EQ(table.find(name)->run, Run::Keys) << name;
  for (const std::string& name : waiting) EXPECT_EQ(table.find(name)->run, Run::Blocking) << name;
}

// A table of the dispatch's own: a call reaches a row by its exact name only.
TEST_F(CommandFixture, NamesMatchByteForByte) {
  // Only set_paused exists here, and each probe misses it by letter case, a surrounding space,
  // emptiness or an extra letter.
  CommandTable table;
  int ran = 0;
  table.add(command("set_paused", Run::Main, [&ran](CommandContext&) { ++ran; }));
  for (const char* name : {"Set_Paused", " set_paused", "set_paused ", "", "set_pauseds"}) {
    std::vector<CommandResult> replies;
    EXPECT_FALSE(dispatch_command(table, context, CommandCall{"island", name, Json::object()},
                                  [&](CommandResult r) { replies.push_back(std::move(r)); }))
        << name;
    // An unknown name still gets exactly one reply, already given when dispatch_command returns
    // false.
    ASSERT_EQ(replies.size(), 1u) << name;
    EXPECT_EQ(replies[0].error(), "Command " + std::string(name) + " not found");
  }
  EXPECT_EQ(ran, 0);
}

// Each case: arguments, the exact error text (or none for success), for a
// table of the dispatch's own.
TEST_F(CommandFixture, ArgumentsAreReadByKeyInOrderAndTheFirstBadOneAnswers) {
  CommandTable table;
  table.add(command(
      "flag", Run::Main, [](CommandContext&, bool) {}, Arg<bool>{"paused"}));
  table.add(command(
      "rect", Run::Main, [](CommandContext&, double, double, double, double) {}, Arg<double>{"x"},
      Arg<double>{"y"}, Arg<double>{"width"}, Arg<double>{"height"}));
  table.add(command(
      "pair", Run::Main, [](CommandContext&, std::string, std::string) {}, Arg<std::string>{"key"},
      Arg<std::string>{"value"}));
  table.add(command(
      "texts", Run::Main, [](CommandContext&, TextMap) {}, Arg<TextMap>{"connections"}));
  table.add(command(
      "message", Run::Main, [](CommandContext&, std::string) {}, Arg<std::string>{"message"}));
  table.add(command("bare", Run::Main, [](CommandContext&) {}));
  // An array in place of the object counts as having no keys, and unknown extra keys are ignored.
  // Arguments are checked in declaration order: in rect, x is reported although y is also bad and
  // comes first in the object, and with width missing and height invalid, width is reported
  // because it is read first.
  const struct {
    const char* name;
    Json args;
    std::optional<std::string> error;
  } cases[] = {
      {"flag", Json::object(), "invalid args `paused` for command `flag`: missing field `paused`"},
      {"flag",
       {{"paused", "yes"}},
       "invalid args `paused` for command `flag`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"flag",
       {{"paused", 1}},
       "invalid args `paused` for command `flag`: invalid type: integer `1`, expected a boolean"},
      {"flag",
       {{"paused", nullptr}},
       "invalid args `paused` for command `flag`: invalid type: null, expected a boolean"},
      {"flag", Json::array({true}),
       "invalid args `paused` for command `flag`: missing field `paused`"},
      {"flag", {{"paused", false}, {"extra", {1, 2}}}, std::nullopt},
      {"rect",
       {{"y", "a"}, {"x", "b"}},
       "invalid args `x` for command `rect`: invalid type: string \"b\", expected f64"},
      {"rect",
       {{"x", 1}, {"y", 2.5}, {"height", true}},
       "invalid args `width` for command `rect`: missing field `width`"},
      {"rect", {{"x", 1}, {"y", 2.5}, {"width", -3}, {"height", 0}}, std::nullopt},
      {"pair", {{"value", 5}}, "invalid args `key` for command `pair`: missing field `key`"},
      {"texts",
       {{"connections", {{"claude", 1}}}},
       "invalid args `connections` for command `texts`: invalid type: integer `1`, expected a "
       "string"},
      {"texts",
       {{"connections", Json::array()}},
       "invalid args `connections` for command `texts`: invalid type: sequence, expected a map"},
      {"message",
       {{"message", {{"nested", "map"}}}},
       "invalid args `message` for command `message`: invalid type: map, expected a string"},
      {"bare", "not an object", std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<CommandResult> replies;
    EXPECT_TRUE(dispatch_command(table, context, CommandCall{"island", c.name, c.args},
                                 [&](CommandResult r) { replies.push_back(std::move(r)); }));
    // All rows here are Run::Main, so the single reply is already in the vector when the dispatch
    // returns.
    ASSERT_EQ(replies.size(), 1u) << c.name << " " << c.args.dump();
    const CommandResult& reply = replies[0];
    if (c.error) {
      ASSERT_FALSE(reply.has_value()) << c.name << " " << c.args.dump();
      EXPECT_EQ(reply.error(), *c.error);
    } else {
      EXPECT_TRUE(reply.has_value()) << c.name << " " << c.args.dump() << " " << reply.error();
    }
  }
}

// The program's commands read the keys and types the pages send, in the order
// the pages' calls expect.
TEST_F(CommandFixture, TheProgramsCommandsReadTheirDeclaredArguments) {
  // Applies the same error forms to the builtin rows, pinning their declared argument names and
  // order. For example, secret_set reads key before value, and save_settings requires soundEnabled
  // inside settings.
  const struct {
    const char* name;
    Json args;
    std::string error;
  } cases[] = {
      {"set_paused",
       {{"paused", "yes"}},
       "invalid args `paused` for command `set_paused`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"set_island_rect",
       {{"y", "a"}, {"x", "b"}},
       "invalid args `x` for command `set_island_rect`: invalid type: string \"b\", expected f64"},
      {"set_island_rect",
       {{"x", 1}, {"y", 2.5}, {"height", true}},
       "invalid args `width` for command `set_island_rect`: missing field `width`"},
      {"secret_set",
       {{"value", 5}},
       "invalid args `key` for command `secret_set`: missing field `key`"},
      {"finish_setup",
       {{"connections", {{"claude", 1}}}},
       "invalid args `connections` for command `finish_setup`: invalid type: integer `1`, expected "
       "a string"},
      {"save_settings",
       {{"settings", Json::object()}},
       "invalid args `settings` for command `save_settings`: missing field `soundEnabled`"},
      {"log_line",
       {{"message", {{"nested", "map"}}}},
       "invalid args `message` for command `log_line`: invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    const CommandResult reply = call(c.name, c.args);
    ASSERT_FALSE(reply.has_value()) << c.name << " " << c.args.dump();
    EXPECT_EQ(reply.error(), c.error);
  }
  EXPECT_TRUE(call("set_paused", {{"paused", false}, {"extra", {1, 2}}}).has_value());
  EXPECT_TRUE(call("set_island_rect", {{"x", 1}, {"y", 2.5}, {"width", -3}, {"height", 0}}));
  // boot takes no arguments, so even a non-object argument value is accepted.
  EXPECT_TRUE(call("boot", "not an object").has_value());
  EXPECT_EQ(call("Set_Paused", {{"paused", true}}).error(), "Command Set_Paused not found");
}

TEST_F(CommandFixture, ABadArgumentRunsNoBody) {
  // height is a string, so the rect body never runs and the island rect stays at its default.
  EXPECT_FALSE(
      call("set_island_rect", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", "4"}}).has_value());
  EXPECT_EQ(shared.island->rect, IslandRect{});
  EXPECT_FALSE(call("set_paused", {{"paused", "true"}}).has_value());
  // paused given as the string "true" is refused, leaving the flag false.
  EXPECT_FALSE(shared.paused.load());
  // The key is read first and passes; the missing value stops the call.
  EXPECT_EQ(call("secret_set", {{"key", "github-token"}}).error(),
            "invalid args `value` for command `secret_set`: missing field `value`");
  EXPECT_TRUE(credentials.items.empty());
}

TEST_F(CommandFixture, DispatchAnswersWhetherTheNameIsKnown) {
  int replies = 0;
  const auto count = [&](CommandResult) { ++replies; };
  // The return value reports whether the name was found, and the callback is called in both cases,
  // which gives two replies for two calls.
  EXPECT_TRUE(dispatch_command(builtin_command_table(), context,
                               CommandCall{"island", "donate_url", Json::object()}, count));
  EXPECT_FALSE(dispatch_command(builtin_command_table(), context,
                                CommandCall{"island", "DONATE_URL", Json::object()}, count));
  EXPECT_EQ(replies, 2);
}

// The page's argument text as the bridge hands it on, answered in the
// dispatch's order: the name first, then the command's first argument.
TEST_F(CommandFixture, ArgumentTextIsJudgedAfterTheName) {
  // 100000 nested arrays, far deeper than any reader limit.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string settings = settings_to_compact(default_settings());
  // The default settings with one extra key holding 200 nested arrays; settings.size() - 1 drops
  // the closing brace so the key can be appended. Although the outer argument text parses, the
  // settings reader's depth limit refuses it.
  const std::string nested_settings = settings.substr(0, settings.size() - 1) +
                                      ",\"deep\":" + std::string(200, '[') + std::string(200, ']') +
                                      "}";
  // The cases show the order of checks. An unknown name wins over unparseable text, and a command
  // without arguments ignores the text entirely. Only a command with arguments reports the parse
  // error, under its first argument's name.
  struct Case {
    const char* name;
    std::string command;
    std::string text;
    std::string error;  // empty: the call succeeds
  } cases[] = {
      {"unknown name, broken text", "Boot", "[1,", "Command Boot not found"},
      {"unknown name, lone surrogate", "nope", R"({"a":"\ud800"})", "Command nope not found"},
      {"no arguments, broken text", "boot", "{", ""},
      {"no arguments, a list", "donate_url", "[]", ""},
      {"first argument, broken text", "set_collapsed", "{\"collapsed\":",
       "invalid args `collapsed` for command `set_collapsed`: [json.exception.parse_error"},
      {"nesting without bound", "save_settings", "{\"settings\":" + deep + "}",
       "invalid args `settings` for command `save_settings`: recursion limit exceeded"},
      {"settings nested past the reader's limit", "save_settings",
       "{\"settings\":" + nested_settings + "}",
       "invalid args `settings` for command `save_settings`: recursion limit exceeded"},
      {"lone surrogate in a text", "log_line", R"({"message":"a\ud800b\udc00c\ud83d\ude00"})", ""},
  };
  for (const Case& c : cases) {
    // The parse outcome travels in args_error next to the args, and the dispatch decides whether
    // it matters.
    const CommandCall made = make_command_call("island", c.command, c.text);
    const auto result = call(made.name, made.args, made.args_error);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.name;
      // A prefix match, because the parser's own message follows the shown text.
      EXPECT_TRUE(result.error().starts_with(c.error)) << c.name << ": " << result.error();
    }
  }
  // Each lone half became U+FFFD; the pair stayed one character.
  EXPECT_NE(log_text().find("a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD"
                            "c\xF0\x9F\x98\x80"),
            std::string::npos)
      << log_text();
  // None of the refused save_settings calls changed the settings.
  EXPECT_EQ(shared.settings_copy(), default_settings());
}

// A key given twice: the last value counts, in the arguments as in a map
// argument, while a record (the settings) refuses a repeat of its own keys.
TEST_F(CommandFixture, AKeyGivenTwiceTakesItsLastValueUnlessARecordRefusesIt) {
  Settings connected = default_settings();
  // Settings with one connection, so the serialized text contains the claude key exactly once for
  // the replace below to find.
  connected.connections = {{"claude", "a"}};
  const std::string settings = settings_to_compact(connected);
  // Appends one more key before the closing brace of the serialized settings; for example, a
  // second screen key, which the record then refuses as a duplicate.
  const auto with = [&](std::string_view extra) {
    return settings.substr(0, settings.size() - 1) + "," + std::string(extra) + "}";
  };
  // Writes the claude key twice inside the connections map, first a then b.
  std::string repeated_connection = settings;
  const std::string_view once = R"("claude":"a")";
  repeated_connection.replace(repeated_connection.find(once), once.size(),
                              R"("claude":"a","claude":"b")");
  struct Case {
    const char* name;
    std::string command;
    std::string text;
    std::string error;  // empty: the call succeeds
  } cases[] = {
      {"an argument, the last valid", "log_line", R"({"message":1,"message":"last line"})", ""},
      {"an argument, the last invalid", "log_line", R"({"message":"a line","message":1})",
       "invalid args `message` for command `log_line`: invalid type: integer `1`"},
      {"a record argument, the last valid", "save_settings",
       R"({"settings":{},"settings":)" + repeated_connection + "}", ""},
      {"a key of the record itself", "save_settings",
       R"({"settings":)" + with(R"("screen":"primary")") + "}",
       "invalid args `settings` for command `save_settings`: duplicate field `screen`"},
  };
  for (const Case& c : cases) {
    const CommandCall made = make_command_call("island", c.command, c.text);
    const auto result = call(made.name, made.args, made.args_error);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_TRUE(result.error().starts_with(c.error)) << c.name << ": " << result.error();
    }
  }
  // Only the last message reached the log, and the first value of the repeated key was dropped.
  EXPECT_NE(log_text().find("last line"), std::string::npos) << log_text();
  EXPECT_EQ(log_text().find("a line"), std::string::npos) << log_text();
  // The later claude value in the map won.
  EXPECT_EQ(shared.settings_copy().connections.at("claude"), "b");
}

// Replies from tasks arrive on other threads, in any order.
class Replies {
 public:
  // Records the arrival order and files the result under its id, then wakes any waiter.
  void add(std::string id, CommandResult result) {
    std::lock_guard guard(lock_);
    order_.push_back(id);
    results_[std::move(id)].push_back(std::move(result));
    changed_.notify_all();
  }
  // True once at least count replies have arrived, false after ten seconds.
  bool wait_for(std::size_t count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(10),
                             [&] { return order_.size() >= count; });
  }
  std::vector<std::string> order() {
    std::lock_guard guard(lock_);
    return order_;
  }
  // Returns a copy. An id with no reply yields an empty list, because operator[] inserts it.
  std::vector<CommandResult> of(const std::string& id) {
    std::lock_guard guard(lock_);
    return results_[id];
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> order_;
  // One list per id, so a second reply under the same id would show up as a second element.
  std::map<std::string, std::vector<CommandResult>> results_;
};

TEST_F(CommandFixture, TaskCommandsReplyWhenTheyFinishInWhateverOrder) {
  std::promise<void> release_slow;
  std::shared_future<void> slow_may_finish = release_slow.get_future().share();
  CommandTable table;
  // slow blocks on its own thread until release_slow is set, while fast runs as a task, so fast
  // must reply first and alone.
  table.add(command(
      "slow", Run::Blocking,
      [slow_may_finish](CommandContext&, const std::string& text) {
        slow_may_finish.wait();
        return "slow " + text;
      },
      Arg<std::string>{"text"}));
  table.add(command(
      "fast", Run::Task, [](CommandContext&, double n) { return n * 2; }, Arg<double>{"n"}));

  Replies replies;
  const auto handler = make_command_handler(context, table);
  handler(CommandCall{"island", "slow", {{"text", "a"}}},
          [&](CommandResult r) { replies.add("slow", r); });
  handler(CommandCall{"island", "fast", {{"n", 21}}},
          [&](CommandResult r) { replies.add("fast", r); });
  // Only fast can have arrived while slow is still waiting.
  ASSERT_TRUE(replies.wait_for(1));
  EXPECT_EQ(replies.order(), std::vector<std::string>{"fast"});
  release_slow.set_value();
  ASSERT_TRUE(replies.wait_for(2));
  EXPECT_EQ(replies.order(), (std::vector<std::string>{"fast", "slow"}));
  // 21 read as a double and doubled gives 42.0.
  EXPECT_EQ(replies.of("fast").at(0).value(), Json(42.0));
  EXPECT_EQ(replies.of("slow").at(0).value(), Json("slow a"));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

TEST_F(CommandFixture, ABlockingCommandWhoseThreadCannotStartIsAnsweredWithAnError) {
  if (UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "a bounded address space starves the sanitizer";
  // The threadsafe style re-runs the test binary for the death test, so the child starts as a
  // fresh process instead of a fork of this multithreaded one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a child process: the address space is bounded there only.
  const auto dispatch_without_room = [this] {
    CommandTable table;
    std::atomic<bool> ran{false};
    table.add(command("slow", Run::Blocking, [&ran](CommandContext&) {
      ran = true;
      return std::string("done");
    }));
    // No room left for the stack of another thread.
    rlimit limit{};
    // The limit is the current virtual size plus 1 MiB (1u << 20), too little for a new thread's
    // stack, so starting the Blocking command's thread has to fail.
    limit.rlim_cur = testing::process_status_bytes("VmSize") + (1u << 20);
    limit.rlim_max = RLIM_INFINITY;
    // Exit code 2 tells a failed setrlimit apart from a wrong reply, which exits with 1.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    int replies = 0;
    std::string error;
    dispatch_command(table, context, CommandCall{"island", "slow", Json::object()},
                     [&](CommandResult r) {
                       ++replies;
                       if (!r) error = r.error();
                     });
    // Exit code 0 only if exactly one error reply came with the no-thread text and the body never
    // ran; _Exit leaves the constrained child without running destructors.
    std::_Exit(replies == 1 && error == no_thread_text("slow") && !ran ? 0 : 1);
  };
  EXPECT_EXIT(dispatch_without_room(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(no_thread_text("slow"), "command `slow` could not start: no thread available");
}

TEST_F(CommandFixture, SerialCommandsReplyInOrderWhileTheMainThreadKeepsAnswering) {
  std::promise<void> release_first;
  std::shared_future<void> first_may_finish = release_first.get_future().share();
  CommandTable table;
  // Files commands run one after another, so copies 2 and 3 wait behind copy 1, which blocks until
  // released.
  table.add(command(
      "copy", Run::Files,
      [first_may_finish](CommandContext&, double n) {
        if (n == 1) first_may_finish.wait();
        return n;
      },
      Arg<double>{"n"}));
  table.add(command("ping", Run::Main, [](CommandContext&) { return std::string("pong"); }));

  Replies replies;
  const auto handler = make_command_handler(context, table);
  for (const int n : {1, 2, 3}) {
    handler(CommandCall{"island", "copy", {{"n", n}}},
            [&, n](CommandResult r) { replies.add("copy " + std::to_string(n), r); });
  }
  // The first copy is still running: the main thread answers at once.
  handler(CommandCall{"island", "ping", Json::object()},
          [&](CommandResult r) { replies.add("ping", r); });
  // Checked before the release: no copy has replied yet, and ping has already answered on this
  // thread.
  EXPECT_EQ(replies.order(), std::vector<std::string>{"ping"});
  release_first.set_value();
  ASSERT_TRUE(replies.wait_for(4));
  EXPECT_EQ(replies.order(), (std::vector<std::string>{"ping", "copy 1", "copy 2", "copy 3"}));
  // Each copy returns its own n, read as a double.
  EXPECT_EQ(replies.of("copy 2").at(0).value(), Json(2.0));
}

TEST_F(CommandFixture, ATaskReadsItsArgumentsOnTheRuntimeAndReportsTheFirstBadOne) {
  bool ran = false;
  CommandTable table;
  // Both arguments are bad, but provider is declared first, so its error is the one reported and
  // the body never runs.
  table.add(command(
      "pick", Run::Task, [&ran](CommandContext&, Provider, bool) { ran = true; },
      Arg<Provider>{"provider"}, Arg<bool>{"flag"}));
  Replies replies;
  std::thread::id replied_on;
  const auto main_thread = std::this_thread::get_id();
  EXPECT_TRUE(dispatch_command(table, context,
                               CommandCall{"island", "pick", {{"flag", 3}, {"provider", "Claude"}}},
                               [&](CommandResult r) {
                                 replied_on = std::this_thread::get_id();
                                 replies.add("pick", r);
                               }));
  ASSERT_TRUE(replies.wait_for(1));
  // A Task reads its arguments on the runtime, so even an argument error is answered off the main
  // thread.
  EXPECT_NE(replied_on, main_thread);
  EXPECT_EQ(replies.of("pick").at(0).error(),
            "invalid args `provider` for command `pick`: unknown variant `Claude`, expected one of "
            "`claude`, `search`, `chatgpt`, `cursor`, `copilot`");
  EXPECT_FALSE(ran);
}

TEST_F(CommandFixture, ProviderArgumentsReadTheExactIds) {
  std::vector<Provider> seen;
  CommandTable table;
  table.add(command(
      "which", Run::Main, [&seen](CommandContext&, Provider p) { seen.push_back(p); },
      Arg<Provider>{"provider"}));
  const auto handler = make_command_handler(context, table);
  std::vector<CommandResult> results;
  // Only the five exact lower-case ids parse, while codex and the empty string are refused as
  // unknown variants.
  for (const char* id : {"claude", "search", "chatgpt", "cursor", "copilot", "codex", ""}) {
    handler(CommandCall{"island", "which", {{"provider", id}}},
            [&](CommandResult r) { results.push_back(r); });
  }
  EXPECT_EQ(seen, (std::vector<Provider>{Provider::Claude, Provider::Search, Provider::ChatGpt,
                                         Provider::Cursor, Provider::Copilot}));
  ASSERT_EQ(results.size(), 7u);
  // Index 4 is copilot, the last valid id, while 5 is codex and 6 the empty string.
  EXPECT_TRUE(results[4].has_value());
  EXPECT_EQ(results[5].error(),
            "invalid args `provider` for command `which`: unknown variant `codex`, expected one of "
            "`claude`, `search`, `chatgpt`, `cursor`, `copilot`");
  EXPECT_FALSE(results[6].has_value());
  // A number in place of the id is a type error, not an unknown variant.
  handler(CommandCall{"island", "which", {{"provider", 2}}},
          [&](CommandResult r) { results.push_back(r); });
  EXPECT_EQ(results.back().error(),
            "invalid args `provider` for command `which`: invalid type: integer `2`, expected a "
            "string");
}

TEST_F(CommandFixture, ABodyThatThrowsStillGetsOneErrorReply) {
  CommandTable table;
  table.add(command("boom", Run::Main,
                    [](CommandContext&) -> int { throw std::runtime_error("broken"); }));
  table.add(command("boom_task", Run::Task, [](CommandContext&) -> int { throw 7; }));
  Replies replies;
  const auto handler = make_command_handler(context, table);
  handler(CommandCall{"island", "boom", Json::object()},
          [&](CommandResult r) { replies.add("boom", r); });
  handler(CommandCall{"island", "boom_task", Json::object()},
          [&](CommandResult r) { replies.add("task", r); });
  ASSERT_TRUE(replies.wait_for(2));
  // A thrown std::runtime_error replies with its what() text.
  EXPECT_EQ(replies.of("boom").at(0).error(), "broken");
  // A thrown value that is not an exception gets the generic text naming the command.
  EXPECT_EQ(replies.of("task").at(0).error(), "command `boom_task` failed");
}

// Random names and argument objects: every call gets exactly one reply, and
// each reply is a success or one of the known error forms.
TEST_F(CommandFixture, ThousandsOfRandomCallsEachGetExactlyOneWellFormedReply) {
  // A fixed seed, so every run makes the same calls.
  std::mt19937 random(20240607);
  // The builtin names plus three that must not be found: a capitalized name, one with a trailing
  // space, and the empty string.
  const std::vector<std::string> names = {"boot",
                                          "save_settings",
                                          "finish_setup",
                                          "set_collapsed",
                                          "set_island_rect",
                                          "focus_window",
                                          "reposition",
                                          "quit_app",
                                          "log_line",
                                          "set_paused",
                                          "open_url",
                                          "open_settings_window",
                                          "open_setup_window",
                                          "donate_url",
                                          "open_donate_page",
                                          "ingest_file",
                                          "chat_reset",
                                          "secret_present",
                                          "secret_set",
                                          "secret_clear",
                                          "open_n8n",
                                          "Boot",
                                          "boot ",
                                          ""};
  const std::vector<std::string> keys = {
      "settings", "connections", "collapsed", "x",    "y",   "width", "height",   "focused",
      "message",  "paused",      "url",       "path", "key", "value", "provider", "other"};
  const std::vector<std::string> texts = {
      "",  "github-token", "n8n-url",     "https://example.com", "primary", "cursor", "/",
      ".", "no/such/file", "\xEC\x95\x88"};
  // Builds a random JSON value. Arrays and objects of up to three elements can appear only at
  // depth 2 or less, because past that the switch picks among the five scalar cases, which bounds
  // the nesting.
  std::function<Json(int)> value = [&](int depth) -> Json {
    switch (random() % (depth > 2 ? 5 : 7)) {
      case 0:
        return nullptr;
      case 1:
        return random() % 2 == 0;
      case 2:
        // A fraction in steps of 1/8 between -125 and 125; for example, a draw of 1003 gives 3 / 8
        // = 0.375.
        return static_cast<double>(static_cast<int>(random() % 2001) - 1000) / 8;
      case 3:
        return static_cast<int>(random() % 100) - 50;
      case 4:
        return texts[random() % texts.size()];
      case 5: {
        Json list = Json::array();
        for (unsigned i = random() % 4; i > 0; --i) list.push_back(value(depth + 1));
        return list;
      }
      default: {
        Json object = Json::object();
        for (unsigned i = random() % 4; i > 0; --i)
          object[keys[random() % keys.size()]] = value(depth + 1);
        return object;
      }
    }
  };
  // Accepts the not-found and argument error forms for any name, plus the body errors shown for
  // ingest_file and for secret_set and secret_clear.
  const auto known_error = [&](const std::string& name, const std::string& text) {
    if (text == "Command " + name + " not found") return true;
    if (text.starts_with("invalid args `") &&
        text.find("` for command `" + name + "`: ") != std::string::npos) {
      return true;
    }
    if (name == "ingest_file") {
      return text.starts_with("cannot read ") || text == "Folders can't be dropped yet." ||
             text.starts_with("cannot copy: ");
    }
    return (name == "secret_set" || name == "secret_clear") && text.starts_with("unknown key ");
  };
  // names.end() - 3 leaves out the three names that must not be found.
  const std::set<std::string> known(names.begin(), names.end() - 3);
  for (int i = 0; i < 4000; ++i) {
    const std::string name = names[random() % names.size()];
    // One call in ten passes a random value as the whole argument value, which may not be an
    // object. Objects, random or empty, then gain up to four random keys.
    Json args = random() % 10 == 0 ? value(0) : Json::object();
    if (args.is_object()) {
      for (unsigned k = random() % 5; k > 0; --k) args[keys[random() % keys.size()]] = value(1);
    }
    auto replies = std::make_shared<std::atomic<int>>(0);
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto reply = answer->get_future();
    const bool found =
        dispatch_command(builtin_command_table(), context, CommandCall{"island", name, args},
                         [replies, answer](CommandResult r) {
                           // Counts every reply but fulfils the promise only on the first, as the
                           // fixture's call does.
                           if (++*replies == 1) answer->set_value(std::move(r));
                         });
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name;
    CommandResult result = reply.get();
    ASSERT_EQ(replies->load(), 1) << name << " " << args.dump();
    // The return of dispatch_command must match whether the name is one of the known builtins.
    EXPECT_EQ(found, known.contains(name));
    if (result) {
      const Json& value = *result;
      // Each successful reply must have the type its command returns, and any command not named
      // here answers null.
      if (name == "boot" || name == "ingest_file") {
        EXPECT_TRUE(value.is_object()) << name;
      } else if (name == "secret_present") {
        EXPECT_TRUE(value.is_boolean());
      } else if (name == "donate_url") {
        EXPECT_EQ(value, Json(donate_url()));
      } else {
        EXPECT_TRUE(value.is_null()) << name << " " << value.dump();
      }
    } else {
      EXPECT_TRUE(known_error(name, result.error()))
          << name << " " << args.dump() << " " << result.error();
    }
  }
}

}  // namespace
}  // namespace orvane
