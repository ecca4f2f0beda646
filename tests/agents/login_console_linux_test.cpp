// The login console's script run by a real shell: a stand-in terminal runs
// what it is given, and the agent at a path with a quote and a blank gets
// exactly its login argument.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "agents/setup_login.h"
#include "platform/linux/launcher_linux.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

fs::path program(const fs::path& path, const std::string& text) {
  testing::write_file(path, text);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
  return path;
}

TEST(LoginConsole, TheScriptShowsTheHintAndStartsTheAgentWithItsLogin) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  const fs::path bin = dir.path() / "it's a bin";
  const fs::path out = dir.path() / "out";
  // The terminal: its options up to "-e" ("-T" and the title among them),
  // then the command.
  program(dir.path() / "tools/xterm",
          "#!/bin/sh\nwhile [ \"$1\" != -e ]; do\n  [ \"$1\" = -T ] && printf '%s\\n' \"$2\" > '" +
              out.string() + ".title'\n  shift\ndone\nshift\nexec \"$@\" > '" + out.string() +
              ".tmp' 2>&1\n");
  program(bin / "codex", "#!/bin/sh\nprintf '[%s]' \"$@\"\necho\n");
  // Nothing of the machine's own: its terminal emulators are not found.
  env.set("PATH", (dir.path() / "tools").string() + ":" + bin.string());
  env.set("HOME", dir.path().string());
  env.unset("NPM_CONFIG_PREFIX");
  env.unset("npm_config_prefix");
  // The user's shell, which keeps the window open, here ends it and reports.
  program(dir.path() / "shell",
          "#!/bin/sh\n/bin/mv '" + out.string() + ".tmp' '" + out.string() + "'\n");
  env.set("SHELL", (dir.path() / "shell").string());

  XdgOpenLauncher launcher([](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(setup_login(launcher, Ai::ChatGpt).has_value());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(testing::read_file(out.string() + ".title"), "Orvane - ChatGPT 로그인\n");
  EXPECT_EQ(testing::read_file(out),
            "\033]0;Orvane - ChatGPT 로그인\007"
            "\033[36m브라우저가 열리면 ChatGPT 계정으로 로그인하세요. 로그인이 끝나면 이 창을 "
            "닫아도 됩니다.\033[0m\n\n"
            "[login]\n");
}

}  // namespace
}  // namespace orvane
