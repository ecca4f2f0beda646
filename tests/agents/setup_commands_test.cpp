// The setup commands over a fake child-process runner and launcher, with the
// agents' programs as files in a temporary home and PATH.
#include "agents/setup_commands.h"

#include <functional>

#include <gtest/gtest.h>

#include "agents/setup_linux_rules.h"
#include "agents/setup_login.h"
#include "core/system/environment.h"
#include "fakes/fake_launcher.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Answers each run with the next prepared result, after running its side
// effect (an installer that leaves a program behind).
class ScriptedRunner final : public ProcessRunner {
 public:
  // Step pairs the result handed back for one run with an optional effect that runs just before
  // that result is returned, so a run can leave a program on disk the way a real installer would.
  struct Step {
    std::expected<ChildExit, ChildFailure> result;
    std::function<void()> effect;
  };
  // steps is used up front to back, one per call to run; once it is empty every further run
  // reports exit code 0 with empty output instead of failing.
  std::vector<Step> steps;
  // started and timeouts grow together, so started[i] and timeouts[i] describe the same run.
  std::vector<ChildCommand> started;

  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>&,
                                             std::chrono::milliseconds timeout) override {
    started.push_back(command);
    timeouts.push_back(timeout);
    // Running out of prepared steps is not an error here: an unprepared run succeeds quietly.
    if (steps.empty()) return ChildExit{0, {}, {}};
    // The step is moved out before it is erased, so its effect and result stay usable after the
    // vector shrinks.
    Step step = std::move(steps.front());
    steps.erase(steps.begin());
    // The effect runs before the result is returned, so any file it writes already exists when the
    // setup code looks for the program.
    if (step.effect) step.effect();
    return step.result;
  }
  // Every command is reported as fitting, so command length never stops a run in these tests.
  bool fits_command_line(const ChildCommand&) const override { return true; }
  std::vector<std::chrono::milliseconds> timeouts;
};

// A Linux user without the agents: a home, PATH with npm and a terminal.
class SetupMachine : public ::testing::Test {
 protected:
  // PATH holds only the tools folder, so a program counts as installed exactly when a test writes
  // it there; both spellings of the npm prefix variable are unset so the outer environment's npm
  // settings play no part.
  SetupMachine() {
    env.set("HOME", home.string());
    env.set("PATH", tools.string());
    env.unset("NPM_CONFIG_PREFIX");
    env.unset("npm_config_prefix");
    // npm is present from the start; a test that needs it missing removes it.
    program(tools / "npm");
  }
  // Writes a shell-script stub and makes it owner-executable, with replace dropping every other
  // permission bit, then returns the path so callers can compare against it.
  static fs::path program(const fs::path& path) {
    testing::write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    return path;
  }

  // Members initialise in declaration order, so folders must stay declared before home and tools,
  // which are built from its root.
  testing::DataFolders folders;
  fs::path home = folders.root.path() / "userhome";
  fs::path tools = folders.root.path() / "tools";
  testing::ScopedEnv env;
  ScriptedRunner runner;
};

// With codex already on PATH, the Ai::ChatGpt install is satisfied without starting any child
// process.
TEST_F(SetupMachine, InstallStartsNothingWhenTheProgramIsFound) {
  program(tools / "codex");
  EXPECT_TRUE(setup_install(runner, Ai::ChatGpt).has_value());
  EXPECT_TRUE(runner.started.empty());
}

// Success rests only on finding the program afterwards: the installer's exit code 1 and its
// warning are ignored.
TEST_F(SetupMachine, InstallCountsOnlyFindingTheProgram) {
  // The installer fails but leaves codex in ~/.local/bin, which is not on
  // PATH yet: the refresh puts it there and the program is found.
  runner.steps.push_back(
      {ChildExit{1, "", "npm warn something"}, [&] { program(home / ".local/bin/codex"); }});
  EXPECT_TRUE(setup_install(runner, Ai::ChatGpt).has_value());
  ASSERT_EQ(runner.started.size(), 1u);
  EXPECT_EQ(runner.started[0].program, tools / "npm");
  EXPECT_EQ(runner.started[0].args,
            (Args{"install", "--global", "--prefix", (home / ".local").string(), "--no-audit",
                  "--no-fund", "--no-update-notifier", "@openai/codex"}));
  // The install run is given 600 seconds.
  EXPECT_EQ(runner.timeouts[0], std::chrono::seconds(600));
  // After the install, the refresh puts home/.local/bin in front of the original tools entry,
  // joined with a colon.
  EXPECT_EQ(env_var("PATH"), (home / ".local/bin").string() + ":" + tools.string());
}

// When nothing is found after an exit code of 0, the error is the label line plus the installer's
// text: stderr trimmed of surrounding whitespace, stdout when stderr is blank, and at most 300
// characters, so 400 x's become 300.
TEST_F(SetupMachine, InstallThatLeavesNothingFailsWithWhatTheInstallerSaid) {
  const std::string long_text(400, 'x');
  struct Case {
    ChildExit exit;
    std::string expected;
  };
  const Case cases[] = {
      {{0, "ignored", "  npm error 404 Not Found\n"},
       "Copilot 설치를 마치지 못했어요.\nnpm error 404 Not Found"},
      {{0, " done, but elsewhere \n", " \n\t"},
       "Copilot 설치를 마치지 못했어요.\ndone, but elsewhere"},
      {{0, "", long_text}, "Copilot 설치를 마치지 못했어요.\n" + std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    // Each case prepares one step, and copilot is never written, so every run ends in the
    // not-found error.
    runner.steps.push_back({c.exit, nullptr});
    EXPECT_EQ(setup_install(runner, Ai::Copilot).error(), c.expected);
  }
  // The run's own failure texts carry the agent's label.
  runner.steps.push_back({std::unexpected(ChildFailure{ChildFault::Timeout, ""}), nullptr});
  EXPECT_EQ(setup_install(runner, Ai::Claude).error(),
            "Claude 응답이 600초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
}

// With npm gone from PATH, no process is started and the error asks for Node.js and npm first.
TEST_F(SetupMachine, InstallWithoutNpmCannotStart) {
  fs::remove(tools / "npm");
  EXPECT_EQ(
      setup_install(runner, Ai::Claude).error(),
      "Claude를 실행하지 못했어요: npm을 찾을 수 없어요. Node.js와 npm을 먼저 설치해 주세요.");
  EXPECT_TRUE(runner.started.empty());
}

// Ai::Cursor installs through /bin/sh -c; the effect leaves node and index.js under a versions
// folder in home, and the install then counts the program as found there.
TEST_F(SetupMachine, CursorComesFromItsVendorsScript) {
  const fs::path version = home / ".local/share/cursor-agent/versions/2026.1.2-a";
  runner.steps.push_back({ChildExit{0, "", ""}, [&] {
                            program(version / "node");
                            testing::write_file(version / "index.js", "");
                          }});
  EXPECT_TRUE(setup_install(runner, Ai::Cursor).has_value());
  ASSERT_EQ(runner.started.size(), 1u);
  EXPECT_EQ(runner.started[0].program, "/bin/sh");
  EXPECT_EQ(runner.started[0].args.at(0), "-c");
}

// A result record of Claude Code with the answer.
ChildExit claude_answer(const std::string& text) {
  // The text is pasted into the JSON unescaped, so callers pass only text without quotes or
  // backslashes.
  return {0, R"({"type":"result","is_error":false,"result":")" + text + R"(","session_id":"s"})",
          ""};
}

// Any non-blank answer passes; an answer of only spaces counts as no answer.
TEST_F(SetupMachine, TestQuestionPassesWithAnyAnswer) {
  program(tools / "claude");
  runner.steps.push_back({claude_answer("Hello"), nullptr});
  EXPECT_TRUE(setup_test(runner, Ai::Claude, "claude-sonnet-5").has_value());
  ASSERT_EQ(runner.started.size(), 1u);
  const Args& args = runner.started[0].args;
  const auto model = std::find(args.begin(), args.end(), "--model");
  ASSERT_NE(model, args.end());
  // The full model name claude-sonnet-5 reaches the program as sonnet.
  EXPECT_EQ(*(model + 1), "sonnet") << "the model of the settings";
  // The run starts in the chat folder under the local data folder, and that folder is created if
  // it is missing.
  EXPECT_EQ(runner.started[0].working_dir, folders.local() / "Orvane" / "chat");
  EXPECT_TRUE(fs::is_directory(folders.local() / "Orvane" / "chat"));
  // A test question never resumes an earlier session.
  EXPECT_EQ(std::find(args.begin(), args.end(), "--resume"), args.end());

  runner.steps.push_back({claude_answer("   "), nullptr});
  EXPECT_EQ(setup_test(runner, Ai::Claude, "claude-opus-5").error(),
            "Claude의 답을 받지 못했어요. 다시 확인해 주세요.");
}

// A missing codex gives codex_missing_text before any run; a not-logged-in error from the child
// becomes a login hint.
TEST_F(SetupMachine, TestQuestionPassesTheRunnersFailureOn) {
  EXPECT_EQ(setup_test(runner, Ai::ChatGpt, "m").error(), linux_setup::codex_missing_text());
  program(tools / "codex");
  runner.steps.push_back({ChildExit{1, "", "Error: Not logged in"}, nullptr});
  EXPECT_EQ(
      setup_test(runner, Ai::ChatGpt, "m").error(),
      "ChatGPT(Codex)에 로그인되어 있지 않아요. 터미널에서 codex login 으로 로그인해 주세요.");

  // A file where a folder should be: nothing is run.
  testing::write_file(folders.root.path() / "file", "");
  // Pointing LOCALAPPDATA at a regular file makes the chat folder impossible to create; the
  // unchanged run count shows the folder is made before anything starts.
  env.set("LOCALAPPDATA", (folders.root.path() / "file").string());
  const std::size_t runs = runner.started.size();
  EXPECT_TRUE(
      setup_test(runner, Ai::ChatGpt, "m").error().starts_with("채팅 폴더를 만들 수 없어요: "));
  EXPECT_EQ(runner.started.size(), runs);
}

// Login first fails with a not-installed text for a missing program, then with a no-terminal text
// until some terminal is on PATH, and the launcher is never reached.
TEST_F(SetupMachine, LoginOpensTheTerminalWithTheAgentsScript) {
  testing::FakeLauncher launcher;
  EXPECT_EQ(setup_login(launcher, Ai::Copilot).error(), "Copilot이(가) 아직 설치되지 않았어요.");
  const fs::path codex = program(tools / "codex");
  EXPECT_EQ(setup_login(launcher, Ai::ChatGpt).error(),
            "로그인 창을 열지 못했어요: 터미널 프로그램(x-terminal-emulator, xterm 등)을 찾을 수 "
            "없어요.");
  EXPECT_TRUE(launcher.consoles().empty());

  const fs::path xterm = program(tools / "xterm");
  EXPECT_TRUE(setup_login(launcher, Ai::ChatGpt).has_value());
  ASSERT_EQ(launcher.consoles().size(), 1u);
  const ConsoleCommand console = launcher.consoles()[0];
  EXPECT_EQ(console.program, xterm);
  EXPECT_EQ(console.working_dir, home);
  // The 12 arguments are the title, font and size flags, -e /bin/sh -c, and finally the script
  // itself.
  ASSERT_EQ(console.args.size(), 12u);
  EXPECT_EQ(Args(console.args.begin(), console.args.begin() + 11),
            (Args{"-T", "Orvane - ChatGPT 로그인", "-fa", "DejaVu Sans Mono", "-fd",
                  "Noto Sans Mono CJK KR:matrix=1.2 0 0 1", "-fs", "11", "-e", "/bin/sh", "-c"}));
  // The quoted program and its login word stand on a line of their own inside the script.
  EXPECT_TRUE(console.args[11].contains("\n'" + codex.string() + "' 'login'\n"))
      << console.args[11];

  // The system's choice comes first.
  const fs::path chosen = program(tools / "x-terminal-emulator");
  // x-terminal-emulator is preferred over xterm when both exist; console_failure makes the
  // launcher fail, and its text follows the colon in the error.
  launcher.console_failure = "No such file or directory";
  EXPECT_EQ(setup_login(launcher, Ai::ChatGpt).error(),
            "로그인 창을 열지 못했어요: No such file or directory");
  EXPECT_EQ(launcher.consoles().back().program, chosen);

  // The system's choice linked to an xterm gets the xterm's fonts too.
  fs::remove(chosen);
  // Once x-terminal-emulator links to lxterm it is handled as an xterm, so the font flags begin at
  // args[2].
  fs::create_symlink(program(tools / "lxterm"), chosen);
  launcher.console_failure.reset();
  EXPECT_TRUE(setup_login(launcher, Ai::ChatGpt).has_value());
  EXPECT_EQ(launcher.consoles().back().program, chosen);
  EXPECT_EQ(launcher.consoles().back().args[2], "-fa");

  // Placed beside the setup window when the shell tells where that is.
  const ConsoleRoom room{{std::nullopt, 0, 0, 1920, 1080, 1.0}, {{660, 200}, {600, 680}, 1.0}};
  EXPECT_TRUE(setup_login(launcher, Ai::ChatGpt, room).has_value());
  const Args placed = launcher.consoles().back().args;
  // The geometry sits at args 8 and 9, after the font flags and before -e.
  EXPECT_EQ(Args(placed.begin() + 8, placed.begin() + 10), (Args{"-geometry", "70x24+1284+200"}));
}

// setup_console_room returns nothing without a setup window; otherwise it picks the display that
// holds the window's position, so x 2000 lands on "b", which starts at x 1920.
TEST(ConsoleRoom, IsTheDisplayThatHoldsTheSetupWindow) {
  testing::FakeShell shell;
  shell.display_list = {{"a", 0, 0, 1920, 1080, 1.0}, {"b", 1920, 0, 2560, 1440, 1.5}};
  shell.primary = shell.display_list[0];
  EXPECT_FALSE(setup_console_room(shell)) << "no setup window";
  shell.windows["setup"].position = {2000, 100};
  shell.windows["setup"].size = {600, 680};
  shell.windows["setup"].scale = 1.5;
  auto room = setup_console_room(shell);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->display, shell.display_list[1]);
  EXPECT_EQ(room->keep_clear, (WindowGeometry{{2000, 100}, {600, 680}, 1.5}));
  // Off every display (or no list): the primary one.
  shell.windows["setup"].position = {-4000, 0};
  EXPECT_EQ(setup_console_room(shell)->display, shell.display_list[0]);
  shell.displays_fail = true;
  shell.windows["setup"].position = {2000, 100};
  EXPECT_EQ(setup_console_room(shell)->display, shell.display_list[0]);
}

}  // namespace
}  // namespace orvane
