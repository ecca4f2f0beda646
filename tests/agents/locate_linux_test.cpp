/*
 * Checks how agent programs are found on Linux. It covers a PATH search that wants an executable
 * regular file, per-agent fallbacks under HOME, npm's global prefix taken from the environment or
 * ~/.npmrc, Cursor's versions folder, and the links the setup leaves in ~/.local/bin. LinuxMachine
 * points HOME and PATH into a temporary folder and clears both spellings of the npm prefix
 * variable. program() writes a small shell script with or without the execute bit. Each lookup is
 * expected to look at the files again on every call.
 */
#include <gtest/gtest.h>

#include "agents/locate.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

struct LinuxMachine {
  TempDir root;
  ScopedEnv env;
  LinuxMachine() {
    env.set("HOME", (root.path() / "home").string());
    // The "::" leaves an empty PATH entry between a and b, and the search must still reach b.
    env.set("PATH", (root.path() / "a").string() + "::" + (root.path() / "b").string());
    env.unset("NPM_CONFIG_PREFIX");
    env.unset("npm_config_prefix");
  }
  fs::path program(const std::string& relative, bool executable = true) {
    const fs::path path = root.path() / relative;
    testing::write_file(path, "#!/bin/sh\n");
    // The permissions are replaced, not added, so owner_read alone leaves the file with no execute
    // bit.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read,
                    fs::perm_options::replace);
    return path;
  }
};

TEST(LinuxRules, PathSearchWantsAnExecutableFile) {
  LinuxMachine m;
  EXPECT_FALSE(find_on_path("codex"));
  m.program("a/codex", false);
  EXPECT_FALSE(find_on_path("codex")) << "no execute bit";
  const fs::path found = m.program("b/codex");
  EXPECT_EQ(find_on_path("codex"), found);
  fs::create_directories(m.root.path() / "a/claude");
  EXPECT_FALSE(find_on_path("claude")) << "a folder is no program";
}

TEST(LinuxRules, FallbacksOfEachAgent) {
  LinuxMachine m;
  EXPECT_FALSE(cli_installed(Ai::Claude));
  const fs::path claude = m.program("home/.local/bin/claude");
  EXPECT_EQ(find_claude(), claude) << "found at the next call, without a restart";
  EXPECT_TRUE(cli_installed(Ai::Claude));

  // npm's global folder: from the variable, else from ~/.npmrc.
  EXPECT_FALSE(find_npm_cli("codex"));
  // The prefix line in ~/.npmrc starts with "~", which is expected to resolve under HOME, and the
  // other line is ignored.
  testing::write_file(m.root.path() / "home/.npmrc", "fund=false\nprefix = ~/.npm-global\n");
  const fs::path codex = m.program("home/.npm-global/bin/codex");
  EXPECT_EQ(find_npm_cli("codex"), codex);
  m.env.set("NPM_CONFIG_PREFIX", (m.root.path() / "npm").string());
  // Once NPM_CONFIG_PREFIX is set, it wins over ~/.npmrc, so the codex under .npm-global is no
  // longer found.
  EXPECT_FALSE(find_npm_cli("codex"));
  const fs::path copilot = m.program("npm/bin/copilot");
  EXPECT_EQ(locate_cli(Ai::Copilot)->program, copilot);

  // Cursor: its newest complete version, else cursor-agent on PATH.
  EXPECT_FALSE(cli_installed(Ai::Cursor));
  const fs::path on_path = m.program("b/cursor-agent");
  EXPECT_EQ(find_cursor_agent()->program, on_path);
  const fs::path versions = "home/.local/share/cursor-agent/versions";
  // Three versions are made here. 2025.9.30-a is complete, 2025.10.2-b is complete, and 2026.1.1-c
  // lacks index.js. 2025.10.2-b is expected because it is the newest complete one when compared by
  // number (10 > 9). It also wins over cursor-agent on PATH, and it runs as node with index.js as
  // its only argument.
  m.program((versions / "2025.9.30-a/node").string());
  testing::write_file(m.root.path() / versions / "2025.9.30-a/index.js", "");
  m.program((versions / "2025.10.2-b/node").string());
  m.program((versions / "2026.1.1-c/node").string());  // no index.js
  testing::write_file(m.root.path() / versions / "2025.10.2-b/index.js", "");
  const auto cursor = locate_cli(Ai::Cursor);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->program, m.root.path() / versions / "2025.10.2-b/node");
  EXPECT_EQ(cursor->args,
            std::vector<std::string>{(m.root.path() / versions / "2025.10.2-b/index.js").string()});
}

// Started from the menu or at login, the program's PATH may lack ~/.local/bin,
// where the setup installs every agent (npm links each program to its package).
TEST(LinuxRules, WhatTheSetupInstalledIsFoundWithoutItsFolderOnPath) {
  // The test expects each agent to be found as the link itself with no arguments, even though PATH
  // lacks ~/.local/bin and the npm prefix points elsewhere.
  LinuxMachine m;
  // The user's own npm prefix is elsewhere: the setup installs past it.
  m.env.set("NPM_CONFIG_PREFIX", (m.root.path() / "npm").string());
  const struct {
    Ai ai;
    std::string name;
    std::string target;
  } installed[] = {
      {Ai::Claude, "claude", "lib/node_modules/@anthropic-ai/claude-code/cli.js"},
      {Ai::ChatGpt, "codex", "lib/node_modules/@openai/codex/bin/codex.js"},
      {Ai::Copilot, "copilot", "lib/node_modules/@github/copilot/npm-loader.js"},
      {Ai::Cursor, "cursor-agent", "share/cursor-agent/versions/2025.9.30-a/cursor-agent"},
  };
  for (const auto& agent : installed) {
    SCOPED_TRACE(agent.name);
    EXPECT_FALSE(cli_installed(agent.ai));
    m.program("home/.local/" + agent.target);
    const fs::path link = m.root.path() / "home/.local/bin" / agent.name;
    fs::create_directories(link.parent_path());
    // The relative target "../<target>" resolves from ~/.local/bin to the file just written under
    // ~/.local.
    fs::create_symlink(fs::path("..") / agent.target, link);
    const auto found = locate_cli(agent.ai);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->program, link);
    EXPECT_TRUE(found->args.empty());
  }
  // A link whose package is gone is no program.
  fs::remove(m.root.path() / "home/.local/lib/node_modules/@openai/codex/bin/codex.js");
  EXPECT_FALSE(cli_installed(Ai::ChatGpt));
}

}  // namespace
}  // namespace orvane
