/*
 * Runs task commands end to end through the builtin command table and checks refresh_integration.
 * call_task waits for the command's asynchronous reply, and the tests then inspect the fixture's
 * fake HTTP, credential store and shell events.
 */
#include <future>

#include "commands/command_fixture.h"

namespace orvane::testing {
namespace {

// Dispatches a task command and waits for its one reply.
CommandResult call_task(CommandContext& context, const std::string& name, Json args) {
  // The reply comes back through a callback, so a promise carries it out; after ten seconds the
  // call returns "no reply" rather than waiting forever.
  std::promise<CommandResult> reply;
  auto replied = reply.get_future();
  dispatch_command(builtin_command_table(), context, CommandCall{"island", name, std::move(args)},
                   [&reply](CommandResult r) { reply.set_value(std::move(r)); });
  if (replied.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    return std::unexpected(std::string("no reply"));
  }
  return replied.get();
}

TEST_F(CommandFixture, RefreshIntegrationRunsTheCheckEvenWhilePaused) {
  // Pausing first shows the refresh still runs while paused.
  shared.paused.store(true);
  credentials.items[{"com.orvane.desktop", "github-token"}] = "ghp_k";
  http.answer("https://api.github.com/user", FakeHttp::reply(200, R"({"public_repos":4})"));
  http.answer("https://api.github.com/user/repos?per_page=100&affiliation=owner&sort=pushed",
              FakeHttp::reply(200, R"([{"stargazers_count":2}])"));

  const auto reply = call_task(context, "refresh_integration", {{"id", "integration_github"}});
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(*reply, Json(nullptr));
  const auto events = shell.events_named("integration");
  ASSERT_EQ(events.size(), 1u);
  // totalRepos comes from public_repos and totalStars from the listed repo's stargazers_count.
  EXPECT_EQ(events[0].payload, R"({"id":"integration_github","data":{"totalRepos":4,)"
                               R"("totalStars":2},"error":null,"event":null})");
}

TEST_F(CommandFixture, RefreshIntegrationOfAnotherIdDoesNothing) {
  const auto reply = call_task(context, "refresh_integration", {{"id", "integration_claude"}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, Json(nullptr));
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(shell.events_named("integration").empty());

  // A missing id and a non-string id both fail with an error naming the field and the command.
  const auto missing = call_task(context, "refresh_integration", Json::object());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            "invalid args `id` for command `refresh_integration`: missing field `id`");
  const auto wrong = call_task(context, "refresh_integration", {{"id", 5}});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_TRUE(wrong.error().starts_with("invalid args `id` for command `refresh_integration`: "));
}

}  // namespace
}  // namespace orvane::testing
