// The runners against the agent programs as the npm registry ships them:
// each is installed into a temporary npm prefix, every option a runner passes
// must appear in the program's own help, and a run without a login must come
// back as the runner's login text. The Cursor agent is not on the npm
// registry (it comes from its own install script), so it is not covered here.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <unistd.h>

#include "agents/agent_runners.h"
#include "agents/locate.h"
#include "core/system/environment.h"
#include "fakes/fake_process_runner.h"
#include "platform/linux/process_runner_linux.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

const Args PACKAGES = {"@anthropic-ai/claude-code@2.1.348", "@openai/codex@0.177.3",
                       "@github/copilot@1.0.102"};

std::string joined(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// What npm prints when it cannot reach the registry.
bool is_network_failure(const std::string& text) {
  for (const char* marker : {"ENOTFOUND", "EAI_AGAIN", "ECONNREFUSED", "ECONNRESET", "ETIMEDOUT",
                             "ENETUNREACH", "EHOSTUNREACH", "network", "proxy"}) {
    if (text.find(marker) != std::string::npos) return true;
  }
  return false;
}

// The programs, installed once for all tests of this file.
struct Installation {
  testing::TempDir root;
  fs::path bin = root.path() / "prefix" / "node_modules" / ".bin";
  std::string skip_reason;
  std::string failure;
};

Installation& installation() {
  static const std::unique_ptr<Installation> installed = [] {
    auto result = std::make_unique<Installation>();
    const auto npm = find_on_path("npm");
    if (!npm) {
      result->skip_reason = "npm is not on PATH";
      return result;
    }
    Args args = {"install", "--prefix", (result->root.path() / "prefix").string(), "--no-audit",
                 "--no-fund"};
    args.insert(args.end(), PACKAGES.begin(), PACKAGES.end());
    LinuxProcessRunner runner{TreeSettings{ORVANE_TEST_REAPER}};
    const auto ran = runner.run({*npm, args, result->root.path(), {}}, std::nullopt, 420s);
    if (!ran) {
      result->skip_reason = "npm install did not finish: " + ran.error().reason;
    } else if (ran->exit_code != 0) {
      const std::string output = ran->out + ran->err;
      if (is_network_failure(output)) {
        result->skip_reason = "the npm registry cannot be reached:\n" + output;
      } else {
        result->failure = "npm install failed:\n" + output;
      }
    }
    return result;
  }();
  return *installed;
}

// The real runner, with every run cut to a minute (nothing here waits on a
// model) and its last result kept for the test's report.
class ShortRunner final : public ProcessRunner {
 public:
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override {
    last_command = command;
    last = inner_.run(command, input, std::min<std::chrono::milliseconds>(timeout, 60s));
    return last;
  }
  bool fits_command_line(const ChildCommand& command) const override {
    return inner_.fits_command_line(command);
  }

  ChildCommand last_command;
  std::expected<ChildExit, ChildFailure> last = std::unexpected(ChildFailure{});

 private:
  LinuxProcessRunner inner_{TreeSettings{ORVANE_TEST_REAPER}};
};

// The options a help text offers: the "-x" and "--name" words that start its
// option lines (indented by at most six spaces), up to the two spaces before
// the description. Description lines are indented further.
std::set<std::string> offered_options(const std::string& help) {
  std::set<std::string> options;
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    std::string line = help.substr(start, end - start);
    start = end + 1;
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || indent > 6 || line[indent] != '-') continue;
    line = line.substr(indent, line.find("  ", indent) - indent);
    for (std::size_t at = 0; (at = line.find('-', at)) != std::string::npos;) {
      if (at > 0 && line[at - 1] != ' ' && line[at - 1] != ',') {
        ++at;
        continue;
      }
      std::size_t stop = at + 1;
      if (stop < line.size() && line[stop] == '-') ++stop;
      while (stop < line.size() && (std::isalnum(static_cast<unsigned char>(line[stop])) ||
                                    (line[stop] == '-' && stop > at + 2))) {
        ++stop;
      }
      options.insert(line.substr(at, stop - at));
      at = stop;
    }
  }
  return options;
}

// The options of a command line ("--name=value" counts as "--name"); a lone
// "-" names standard input.
std::vector<std::string> used_options(const Args& args) {
  std::vector<std::string> options;
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '-') continue;
    options.push_back(arg.substr(0, arg.find('=')));
  }
  return options;
}

class RealAgents : public ::testing::Test {
 protected:
  void SetUp() override {
    const Installation& installed = installation();
    if (!installed.skip_reason.empty()) GTEST_SKIP() << installed.skip_reason;
    ASSERT_TRUE(installed.failure.empty()) << installed.failure;
    fs::create_directories(home);
    fs::create_directories(chat);
    // The programs find node through PATH; nothing else of the machine's
    // setup (logins, keys, npm prefixes) reaches them.
    std::string path = installed.bin.string();
    if (const auto node = find_on_path("node")) path += ":" + node->parent_path().string();
    env.set("PATH", path + ":/usr/bin:/bin");
    env.set("HOME", home.string());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      env.set(name, (home / name).string());
    }
    for (const char* name :
         {"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "CLAUDE_CONFIG_DIR", "CODEX_HOME",
          "CODEX_API_KEY", "OPENAI_API_KEY", "COPILOT_GITHUB_TOKEN", "GH_TOKEN", "GITHUB_TOKEN",
          "NPM_CONFIG_PREFIX", "npm_config_prefix"}) {
      env.unset(name);
    }
  }

  // The program's help for a command line: the help of its subcommand
  // (the words before the first option) when it has one.
  std::string help_for(const fs::path& program, const Args& args) {
    Args help_args;
    for (const std::string& arg : args) {
      if (arg.starts_with('-')) break;
      help_args.push_back(arg);
    }
    help_args.push_back("--help");
    LinuxProcessRunner runner{TreeSettings{ORVANE_TEST_REAPER}};
    const auto ran = runner.run({program, help_args, chat, {}}, std::nullopt, 60s);
    if (!ran) return {};
    return ran->out + ran->err;
  }

  // Runs the runner against a recording fake for a fresh and a resumed
  // question with attachments, and looks every option it passes up in the
  // real program's help.
  template <typename Run>
  void expect_known_options(Run run) {
    testing::FakeProcessRunner fake;
    const fs::path text = chat / "notes.txt";
    const fs::path image = chat / "shot.png";
    run(fake, AgentRequest{"Say hello.", std::nullopt, {text, image}, chat});
    run(fake,
        AgentRequest{"Say hello.", "019a0000-0000-7000-8000-000000000000", {text, image}, chat});
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
      EXPECT_EQ(call.command.program.parent_path(), installation().bin);
      const std::string help = help_for(call.command.program, call.command.args);
      const std::set<std::string> offered = offered_options(help);
      ASSERT_FALSE(offered.empty()) << "no options in the help of " << call.command.program << ":\n"
                                    << help;
      for (const std::string& option : used_options(call.command.args)) {
        EXPECT_TRUE(offered.contains(option))
            << call.command.program.filename() << " does not offer " << option
            << "\ncommand line: " << joined(call.command.args) << "\nhelp:\n"
            << help;
      }
    }
  }

  // Runs the runner once against the real program and prints what it said.
  template <typename Run>
  AgentOutcome run_real(Run run) {
    ShortRunner runner;
    const AgentOutcome outcome = run(runner, AgentRequest{"Say hello.", std::nullopt, {}, chat});
    std::cout << "---- " << joined(runner.last_command.args).substr(0, 200) << "\n";
    if (runner.last) {
      std::cout << "exit " << runner.last->exit_code << "\nstdout:\n"
                << runner.last->out << "\nstderr:\n"
                << runner.last->err << "\n";
    } else {
      std::cout << "no run: " << runner.last.error().reason << "\n";
    }
    return outcome;
  }

  testing::TempDir root;
  fs::path home = root.path() / "home";
  fs::path chat = root.path() / "chat";
  testing::ScopedEnv env;
};

std::string failure_text(const AgentOutcome& outcome) {
  const auto* failed = std::get_if<Failed>(&outcome);
  return failed ? failed->message : "<not a failure>";
}

const auto CLAUDE = [](ProcessRunner& runner, const AgentRequest& request) {
  return run_claude(runner, request, "sonnet", false);
};
const auto CLAUDE_SEARCH = [](ProcessRunner& runner, const AgentRequest& request) {
  return run_claude(runner, request, "sonnet", true);
};
const auto CODEX = [](ProcessRunner& runner, const AgentRequest& request) {
  return run_codex(runner, request);
};
const auto COPILOT = [](ProcessRunner& runner, const AgentRequest& request) {
  return run_copilot(runner, request);
};

// Each program, without a login and without network, says it is not logged
// in before it tries to reach its service, so each outcome is the login text.
TEST_F(RealAgents, ClaudeCode) {
  expect_known_options(CLAUDE);
  expect_known_options(CLAUDE_SEARCH);
  // A JSON result record: "is_error":true, "result":"Not logged in · Please run /login".
  EXPECT_EQ(failure_text(run_real(CLAUDE)),
            "Claude Code에 로그인되어 있지 않아요. 터미널에서 claude 를 실행하고 /login 으로 Pro "
            "계정에 로그인해 주세요.");
}

// A folder beside the test program, removed at the end: outside the system's
// temporary folder, as a user's home is.
class BuildTreeDir {
 public:
  BuildTreeDir() : path_(fs::current_path() / ("codex-home-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  BuildTreeDir(const BuildTreeDir&) = delete;
  BuildTreeDir& operator=(const BuildTreeDir&) = delete;
  ~BuildTreeDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST_F(RealAgents, Codex) {
  // With its home under the temporary folder Codex first warns, naming the
  // folder, whose random digits may read as an HTTP status ("402"): its home
  // is where a user's would be instead.
  const BuildTreeDir codex_home;
  env.set("CODEX_HOME", codex_home.path().string());
  expect_known_options(CODEX);
  // On standard error: "Error: Not logged in. Run `codex login` or set CODEX_API_KEY."
  EXPECT_EQ(
      failure_text(run_real(CODEX)),
      "ChatGPT(Codex)에 로그인되어 있지 않아요. 터미널에서 codex login 으로 로그인해 주세요.");
}

TEST_F(RealAgents, Copilot) {
  expect_known_options(COPILOT);
  // On standard error: "Error: No authentication information found." and the ways to log in.
  EXPECT_EQ(failure_text(run_real(COPILOT)),
            "Copilot에 로그인되어 있지 않아요. 터미널에서 copilot login 으로 로그인해 주세요.");
}

}  // namespace
}  // namespace orvane
