#include <future>

#include <gtest/gtest.h>

#include "command_fixture.h"

namespace orvane {
namespace {

using testing::CommandFixture;
using testing::Json;

TEST_F(CommandFixture, TheAiArgumentInEachOfItsForms) {
  // A machine without any agent.
  testing::ScopedEnv env;
  env.set("PATH", (folders.root.path() / "bin").string());
  env.set("HOME", folders.home().string());
  env.unset("NPM_CONFIG_PREFIX");
  env.unset("npm_config_prefix");
  const std::string prefix = "invalid args `ai` for command `setup_installed`: ";
  const std::string expected = "expected one of `claude`, `chatgpt`, `cursor`, `copilot`";
  const struct {
    Json ai;
    std::optional<std::string> error;
  } cases[] = {
      {"claude", std::nullopt},
      {"copilot", std::nullopt},
      {{{"copilot", nullptr}}, std::nullopt},
      {"Copilot", "unknown variant `Copilot`, " + expected},
      {"search", "unknown variant `search`, " + expected},
      {1, "invalid type: integer `1`, expected enum Ai"},
      {Json::array({"copilot"}), "invalid type: sequence, expected enum Ai"},
      {nullptr, "invalid type: null, expected enum Ai"},
      {true, "invalid type: boolean `true`, expected enum Ai"},
      {{{"copilot", 1}}, "invalid type: integer `1`, expected unit variant"},
      {{{"copilot", Json::array()}}, "invalid type: sequence, expected unit variant"},
      {{{"Copilot", nullptr}}, "unknown variant `Copilot`, " + expected},
      {Json::object(), "invalid length 0, expected map with a single key"},
      {{{"claude", nullptr}, {"cursor", nullptr}},
       "invalid length 2, expected map with a single key"},
  };
  for (const auto& c : cases) {
    const CommandResult reply = call("setup_installed", {{"ai", c.ai}});
    if (c.error) {
      EXPECT_EQ(reply.error(), prefix + *c.error) << c.ai.dump();
    } else {
      EXPECT_EQ(reply.value(), Json(false)) << c.ai.dump();
    }
  }
  EXPECT_EQ(call("setup_login", Json::object()).error(),
            "invalid args `ai` for command `setup_login`: missing field `ai`");
  EXPECT_TRUE(launcher.consoles().empty());
}

TEST_F(CommandFixture, SetupTaskCommandsReplyFromTheirThread) {
  testing::ScopedEnv env;
  env.set("PATH", (folders.root.path() / "bin").string());
  env.set("HOME", folders.home().string());
  // Copilot is not there and npm is missing: the install cannot start.
  std::promise<CommandResult> install;
  dispatch_command(builtin_command_table(), context,
                   CommandCall{"setup", "setup_install", {{"ai", {{"copilot", nullptr}}}}},
                   [&](CommandResult r) { install.set_value(std::move(r)); });
  EXPECT_EQ(
      install.get_future().get().error(),
      "Copilot를 실행하지 못했어요: npm을 찾을 수 없어요. Node.js와 npm을 먼저 설치해 주세요.");

  std::promise<CommandResult> test;
  dispatch_command(builtin_command_table(), context,
                   CommandCall{"setup", "setup_test", {{"ai", 7}}},
                   [&](CommandResult r) { test.set_value(std::move(r)); });
  EXPECT_EQ(
      test.get_future().get().error(),
      "invalid args `ai` for command `setup_test`: invalid type: integer `7`, expected enum Ai");
  EXPECT_TRUE(processes.calls().empty());
}

TEST_F(CommandFixture, OpenWebChatShowsTheWebChatWindow) {
  shell.windows["webchat"].url = "about:blank";
  EXPECT_EQ(call("open_web_chat", {{"provider", "copilot"}}).value(), Json(nullptr));
  EXPECT_EQ(shell.windows["webchat"].url, "https://github.com/copilot");
  EXPECT_EQ(call("open_web_chat", {{"provider", "cursor"}}).error(),
            "cursor은(는) 웹으로 열 수 없어요.");
  EXPECT_EQ(call("open_web_chat", {{"provider", 3}}).error(),
            "invalid args `provider` for command `open_web_chat`: invalid type: integer `3`, "
            "expected a string");
}

}  // namespace
}  // namespace orvane
