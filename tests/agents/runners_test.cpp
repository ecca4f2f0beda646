/*
 * Tests each agent runner against a fake program linked into a PATH that holds nothing else. The
 * fake records its arguments, standard input, working folder and environment under the record
 * folder, and replays the output, error text and exit code the test prepared. Each test then
 * checks the command line a runner builds and how the runner maps each kind of output to an
 * answer, a failure or a lost session. A few tests use FakeProcessRunner instead, to force a
 * result or a command-line fit directly.
 */
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "agents/agent_runners.h"
#include "agents/setup_linux_rules.h"
#include "fakes/fake_process_runner.h"
#include "platform/linux/process_runner_linux.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using Args = std::vector<std::string>;

// Every installed agent is a symlink to this one script, so only the link's name decides which
// runner finds it.
const fs::path FAKE_AGENT = fs::path(ORVANE_TEST_FIXTURES) / "fake_agent.sh";

// A machine whose PATH holds only fake agent programs, which record how they
// were started and print what the test prepared.
struct FakeAgents {
  // Owning the TempDir and the ScopedEnv ties the folders and the variable changes to the lifetime
  // of one FakeAgents.
  testing::TempDir root;
  testing::ScopedEnv env;
  LinuxProcessRunner runner{TreeSettings{ORVANE_TEST_REAPER}};
  // bin, record and chat are built from root, which must stay declared above them because members
  // are initialised in declaration order.
  fs::path bin = root.path() / "bin";
  fs::path record = root.path() / "record";
  fs::path chat = root.path() / "chat";

  FakeAgents() {
    fs::create_directories(bin);
    fs::create_directories(record);
    fs::create_directories(chat);
    // PATH holds only bin, so a runner finds an agent only after install or install_at; a fresh
    // FakeAgents gives each runner's not-found case.
    env.set("PATH", bin.string());
    env.set("HOME", (root.path() / "home").string());
    env.set("FAKE_AGENT_DIR", record.string());
    // The npm prefix variables are removed so the prefix settings of the machine running the tests
    // do not reach the runners.
    env.unset("NPM_CONFIG_PREFIX");
    env.unset("npm_config_prefix");
  }
  // The parent folders are created first, so deep paths such as a versions folder under home work;
  // create_symlink throws if a link already stands at that path.
  void install_at(const fs::path& where) {
    fs::create_directories(where.parent_path());
    fs::create_symlink(FAKE_AGENT, where);
  }
  void install(const std::string& name) { install_at(bin / name); }
  // The three files stay in place, so every later run of the same FakeAgents replays the same
  // output, error text and exit code.
  void prints(const std::string& out, const std::string& err = "", int exit_code = 0) {
    write_file(record / "stdout", out);
    write_file(record / "stderr", err);
    write_file(record / "exit", std::to_string(exit_code));
  }
  // Every request carries the same prompt and uses chat as its working folder; only the session
  // and the attachments vary.
  AgentRequest request(std::optional<std::string> session = std::nullopt,
                       std::vector<fs::path> attachments = {}) const {
    return AgentRequest{"the prompt", std::move(session), std::move(attachments), chat};
  }
  // Arguments are read as NUL-terminated entries: "a\0b\0" gives "a" and then "b", and start
  // reaching the text's size ends the loop.
  Args args() const {
    Args list;
    const std::string text = read_file(record / "args");
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\0', start);
      list.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return list;
  }
  // The args file is present only once the fake program has been started.
  bool ran() const { return fs::exists(record / "args"); }
  std::string input() const { return read_file(record / "stdin"); }
  // The fake writes "pipe\n" when its standard input is a pipe; any other kind, including none,
  // reads as false.
  bool input_is_pipe() const { return read_file(record / "stdin_kind") == "pipe\n"; }
  std::string environment() const { return read_file(record / "env"); }
};

std::string describe(const AgentOutcome& outcome) {
  if (const auto* answer = std::get_if<Answer>(&outcome)) {
    return "answer:" + answer->text + "|" + answer->session_id.value_or("<none>");
  }
  if (const auto* failed = std::get_if<Failed>(&outcome)) return "failed:" + failed->message;
  return "session lost";
}

// One prepared output row: session is passed into the request, so the same output can be checked
// for both a resumed and a fresh run; outcome is the expected describe string.
struct OutputCase {
  const char* what;
  std::optional<std::string> session;
  std::string out;
  std::string err;
  int exit_code;
  std::string outcome;
};

// ---- Claude Code

const Args CLAUDE_CHAT_TOOLS = {
    "--tools",           "Read,Glob,Grep,WebSearch",
    "--allowedTools",    "Read,Glob,Grep,WebSearch",
    "--disallowedTools", "Bash,PowerShell,Edit,Write,NotebookEdit,WebFetch,Agent,Task"};

// The model "claude-opus-5" reaches the command line as "opus", and the three attachments give one
// --add-dir for each distinct parent folder, in order of first appearance: /in, then /x.
TEST(ClaudeRunner, ArgumentsInputAndEnvironment) {
  FakeAgents m;
  m.install("claude");
  m.env.set("ANTHROPIC_API_KEY", "sk-secret");
  m.env.set("ANTHROPIC_AUTH_TOKEN", "token");
  m.env.set("ORVANE_KEPT", "kept");
  // The result text is padded with spaces; the expected answer "Hello" shows that the runner trims
  // it.
  m.prints(R"({"type":"result","result":"  Hello  ","session_id":"s-1"})");

  const auto outcome =
      run_claude(m.runner, m.request(std::nullopt, {"/in/a.txt", "/in/b.txt", "/x/c.png"}),
                 "claude-opus-5", false);
  EXPECT_EQ(describe(outcome), "answer:Hello|s-1");
  const Args args = m.args();
  // The first six arguments are compared whole, but the system prompt at index 6 is only searched
  // for a phrase, so the rest is compared from index 7.
  ASSERT_GE(args.size(), 7u);
  EXPECT_EQ(Args(args.begin(), args.begin() + 6),
            (Args{"-p", "--output-format", "json", "--model", "opus", "--append-system-prompt"}));
  EXPECT_NE(args[6].find("the Claude engine. Respond in the user's language. You have web search"),
            std::string::npos);
  Args rest = {"--restricted", "--strict-mcp-config"};
  rest.insert(rest.end(), CLAUDE_CHAT_TOOLS.begin(), CLAUDE_CHAT_TOOLS.end());
  rest.insert(rest.end(), {"--permission-mode", "dontAsk", "--permission-prompts", "none",
                           "--add-dir", "/in", "--add-dir", "/x"});
  EXPECT_EQ(Args(args.begin() + 7, args.end()), rest);
  EXPECT_EQ(m.input(), "the prompt");
  // The fake records its working folder; comparing against the canonical chat path keeps symlinks
  // in the temp folder's path from failing the match.
  EXPECT_EQ(read_file(m.record / "pwd"), fs::canonical(m.chat).string() + "\n");
  const std::string environment = m.environment();
  EXPECT_EQ(environment.find("ANTHROPIC_API_KEY"), std::string::npos);
  EXPECT_EQ(environment.find("ANTHROPIC_AUTH_TOKEN"), std::string::npos);
  EXPECT_NE(environment.find("ORVANE_KEPT=kept"), std::string::npos);
}

// A model with no special handling passes unchanged, search mode moves WebFetch from the
// disallowed tools to the allowed ones, and the resumed session id is always the last two
// arguments.
TEST(ClaudeRunner, SearchModeAndResume) {
  FakeAgents m;
  m.install("claude");
  m.prints(R"({"type":"result","result":"Found","session_id":"s-2"})");
  run_claude(m.runner, m.request("s-1"), "my-model", true);
  const Args args = m.args();
  EXPECT_EQ(args[4], "my-model");
  EXPECT_NE(args[6].find("You are in search mode."), std::string::npos);
  const Args tail(args.end() - 10, args.end());
  EXPECT_EQ(tail, (Args{"--allowedTools", "Read,Glob,Grep,WebSearch,WebFetch", "--disallowedTools",
                        "Bash,PowerShell,Edit,Write,NotebookEdit,Agent,Task", "--permission-mode",
                        "dontAsk", "--permission-prompts", "none", "--resume", "s-1"}));
}

// With no claude on PATH the runner returns its not-found text; a model beginning with "-" is
// refused before any program starts.
TEST(ClaudeRunner, RefusesWhatItCannotRun) {
  FakeAgents m;
  EXPECT_EQ(describe(run_claude(m.runner, m.request(), "opus", false)),
            "failed:Claude Code(claude)를 찾을 수 없어요. 설치한 뒤 터미널에서 claude 를 한 번 "
            "실행해 로그인해 주세요.");
  m.install("claude");
  const auto outcome = run_claude(m.runner, m.request(), "--dangerously-skip-permissions", false);
  EXPECT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_FALSE(m.ran()) << "a model that reads as an option is never passed";
}

// A valid result record wins even with exit code 1, "No conversation found" counts as a lost
// session only on a resumed run, and an error record without text is classified by its standard
// error instead.
TEST(ClaudeRunner, EveryOutcomeOfItsOutput) {
  const std::string login =
      "failed:Claude Code에 로그인되어 있지 않아요. 터미널에서 claude 를 실행하고 /login 으로 Pro "
      "계정에 로그인해 주세요.";
  const std::vector<OutputCase> cases = {
      {"warning line, then the record", std::nullopt,
       "warning: old config\n{\"type\":\"result\",\"result\":\"Hi\",\"session_id\":\"s\"}\n", "", 0,
       "answer:Hi|s"},
      {"other objects are skipped", std::nullopt,
       "{\"type\":\"system\"}\nnot json\n{\"type\":\"result\",\"result\":\"Hi\"}\n", "", 0,
       "answer:Hi|<none>"},
      {"exit 1 with a valid record", std::nullopt, R"({"type":"result","result":"Yes"})", "x", 1,
       "answer:Yes|<none>"},
      {"JSON that is no object", std::nullopt, "[1,2]", "", 0, "answer:|<none>"},
      {"lost session on a resumed run", std::string("old"),
       R"({"is_error":true,"result":"No conversation found with session ID: old"})", "", 1,
       "session lost"},
      {"the same on a fresh run", std::nullopt,
       R"({"is_error":true,"result":"No conversation found with session ID: old"})", "", 1,
       "failed:Claude Code 오류: No conversation found with session ID: old"},
      {"error record without text, key problem on stderr", std::nullopt,
       R"({"is_error":true,"result":""})", "Invalid API key \xc2\xb7 Please run /login", 1, login},
      {"no JSON, rate limit on stderr", std::nullopt, "", "Rate limit reached for requests\n", 1,
       "failed:Pro 사용량 한도에 도달했어요. 잠시 후 다시 시도해 주세요.\nRate limit reached for "
       "requests"},
      {"no output at all", std::nullopt, "", "", 1, "failed:Claude Code가 응답 없이 종료됐어요."},
      {"no JSON, only standard output", std::nullopt, "plain words\n", "", 1,
       "failed:Claude Code 오류: plain words"},
  };
  // Each case gets a fresh FakeAgents, so no record or prepared output carries over from the case
  // before.
  for (const OutputCase& c : cases) {
    FakeAgents m;
    m.install("claude");
    m.prints(c.out, c.err, c.exit_code);
    EXPECT_EQ(describe(run_claude(m.runner, m.request(c.session), "sonnet", false)), c.outcome)
        << c.what;
  }
}

// ---- Codex

Args codex_disables() {
  // Builds one "--disable name" pair for each entry of CODEX_DISABLED_FEATURES, in that order.
  Args list;
  for (const auto feature : CODEX_DISABLED_FEATURES) {
    list.push_back("--disable");
    list.push_back(std::string(feature));
  }
  return list;
}

// A fresh run gives the prompt on standard input, named by the final "-".
TEST(CodexRunner, ArgumentsFreshResumedAndWithImages) {
  FakeAgents m;
  m.install("codex");
  m.prints("");
  run_codex(m.runner, m.request());
  Args fresh = {"exec", "--skip-git-repo-check", "--json", "--sandbox", "read-only", "--color",
                "never"};
  const Args disables = codex_disables();
  fresh.insert(fresh.end(), disables.begin(), disables.end());
  fresh.push_back("-");
  EXPECT_EQ(m.args(), fresh);
  // 24 arguments are 7 fixed words, 16 for the disables and the final "-", so
  // CODEX_DISABLED_FEATURES holds 8 names.
  EXPECT_EQ(fresh.size(), 24u);
  EXPECT_EQ(m.input(), "the prompt");

  run_codex(m.runner, m.request("thread-9", {"/in/notes.txt", "/in/photo.PNG"}));
  // On a resumed run only image attachments become -i options, matched regardless of case as
  // "photo.PNG" shows, while notes.txt is dropped; the sandbox is set through -c, and the thread
  // id comes just before "-".
  Args resumed = {"exec",
                  "resume",
                  "-i",
                  "/in/photo.PNG",
                  "--skip-git-repo-check",
                  "--json",
                  "-c",
                  "sandbox_mode=read-only"};
  resumed.insert(resumed.end(), disables.begin(), disables.end());
  resumed.insert(resumed.end(), {"thread-9", "-"});
  EXPECT_EQ(m.args(), resumed);
}

// The last agent message is the answer, so a later empty one empties it; with exit code 1 standard
// error is classified even when there is an answer, and "No rollout found" means a lost session
// even on a fresh run.
TEST(CodexRunner, EveryOutcomeOfItsOutput) {
  const std::string started = "{\"type\":\"thread.started\",\"thread_id\":\"t-1\"}\n";
  const auto message = [](const std::string& text) {
    return "{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"" + text +
           "\"}}\n";
  };
  const std::vector<OutputCase> cases = {
      {"the last agent message, trimmed", std::nullopt,
       started + message("First") + "noise\n[1]\n{\"no\":\"type\"}\n" + message("  Second  "), "",
       0, "answer:Second|t-1"},
      {"a later empty message empties the answer", std::nullopt,
       started + message("First") + message(""), "", 0,
       "failed:ChatGPT(Codex)가 응답 없이 종료됐어요."},
      {"an answer with exit code 1 is classified", std::nullopt, started + message("Half"),
       "something broke", 1, "failed:ChatGPT(Codex) 오류: something broke"},
      {"no rollout found, on a fresh run too", std::nullopt, started + message("Hi"),
       "Error: No rollout found for thread id t-0", 1, "session lost"},
      {"turn.failed with 401", std::nullopt,
       started + R"({"type":"turn.failed","error":{"message":"401 Unauthorized"}})", "", 1,
       "failed:ChatGPT(Codex)에 로그인되어 있지 않아요. 터미널에서 codex login 으로 로그인해 "
       "주세요."},
      {"error event beats standard error", std::nullopt,
       R"({"type":"error","message":"You've hit your usage limit"})", "login required", 1,
       "failed:ChatGPT 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\nYou've hit your "
       "usage limit"},
      {"an error event without text falls back to standard error", std::nullopt,
       "{\"type\":\"error\",\"message\":\"x\"}\n{\"type\":\"error\"}\n", "plain failure", 1,
       "failed:ChatGPT(Codex) 오류: plain failure"},
  };
  for (const OutputCase& c : cases) {
    FakeAgents m;
    m.install("codex");
    m.prints(c.out, c.err, c.exit_code);
    EXPECT_EQ(describe(run_codex(m.runner, m.request(c.session))), c.outcome) << c.what;
  }
  // With nothing installed, the failure message is exactly linux_setup::codex_missing_text().
  FakeAgents none;
  EXPECT_EQ(describe(run_codex(none.runner, none.request())),
            "failed:" + linux_setup::codex_missing_text());
}

// ---- Cursor

TEST(CursorRunner, ArgumentsOnPathAndFromTheVersionsFolder) {
  // Attachments give one --add-dir per folder, and the session to resume comes last.
  FakeAgents m;
  m.install("cursor-agent");
  m.prints(R"({"result":"ok","session_id":"c-1"})");
  EXPECT_EQ(describe(run_cursor(m.runner, m.request("c-0", {"/in/a.txt", "/x/b.png"}))),
            "answer:ok|c-1");
  EXPECT_EQ(m.args(), (Args{"-p", "--output-format", "json", "--model", "auto", "--mode", "ask",
                            "--trust", "--add-dir", "/in", "--add-dir", "/x", "--resume", "c-0"}));
  EXPECT_EQ(m.input(), "the prompt");

  // cursor-agent is still on PATH here, yet the run starts the versions folder's node with its
  // index.js as the first argument, so the versions folder is preferred.
  const fs::path version = m.root.path() / "home/.local/share/cursor-agent/versions/2025.10.1-a";
  m.install_at(version / "node");
  write_file(version / "index.js", "");
  run_cursor(m.runner, m.request());
  EXPECT_EQ(m.args(), (Args{(version / "index.js").string(), "-p", "--output-format", "json",
                            "--model", "auto", "--mode", "ask", "--trust"}));
}

// The install command of the Cursor text, pasted into a shell: a download cut
// short runs nothing; a whole one runs, and its file is removed either way.
TEST(CursorRunner, TheNotFoundTextsInstallRunsOnlyAWholeScript) {
  // The command is the text between the two marker phrases of the not-found text, taken as a user
  // would copy it.
  const std::string text = linux_setup::cursor_missing_text();
  const std::size_t start = text.find("터미널에서 ") + std::string_view("터미널에서 ").size();
  const std::string command = text.substr(start, text.find(" 로 설치한 뒤") - start);
  testing::TempDir dir;
  testing::ScopedEnv env;
  const fs::path ran = dir.path() / "ran";
  // curl: notes the -o file, writes a script into it, ends with the exit code asked for.
  write_file(dir.path() / "bin/curl",
             "#!/bin/sh\nwhile [ \"$1\" != -o ]; do shift; done\necho \"$2\" >> '" +
                 (dir.path() / "files").string() + "'\necho 'echo ran >> \"" + ran.string() +
                 "\"' > \"$2\"\nexit $CURL_EXIT\n");
  // owner_all with replace makes the fake curl executable for its owner alone.
  fs::permissions(dir.path() / "bin/curl", fs::perms::owner_all, fs::perm_options::replace);
  // The fake curl comes first on PATH; /usr/bin and /bin still give the shell its usual tools.
  env.set("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");
  env.set("TMPDIR", dir.path().string());
  // shell_quote turns the command into one argument of sh -c, so it runs as it would if pasted.
  const auto paste = [&](const char* curl_exit) {
    env.set("CURL_EXIT", curl_exit);
    return std::system(("/bin/sh -c " + linux_setup::shell_quote(command)).c_str());
  };
  paste("18");  // curl's "partial file"
  // No ran file shows the cut-short download was never executed.
  EXPECT_FALSE(fs::exists(ran));
  paste("0");
  EXPECT_EQ(read_file(ran), "ran\n");
  // Every path the fake curl wrote to was recorded in files, and each must be gone after both
  // runs, whatever curl returned.
  std::istringstream files(read_file(dir.path() / "files"));
  for (std::string file; std::getline(files, file);) EXPECT_FALSE(fs::exists(file)) << file;
}

// The last JSON line is the record, and is_error with a result is classified at any exit code;
// with exit 1 the text joins the trimmed standard error with the first non-JSON output line, and a
// refused session is only a failure.
TEST(CursorRunner, EveryOutcomeOfItsOutput) {
  const std::vector<OutputCase> cases = {
      {"the record is followed by plain text", std::nullopt,
       "{\"result\":\" Hi \",\"session_id\":\"c\"}\ndone.\n", "", 0, "answer:Hi|c"},
      {"the last JSON line is the record", std::nullopt,
       "{\"result\":\"first\"}\n{\"result\":\"second\"}\n", "", 0, "answer:second|<none>"},
      {"is_error with a result, whatever the exit code", std::nullopt,
       R"({"is_error":true,"result":"Rate limit exceeded"})", "", 0,
       "failed:Cursor 사용 한도를 넘었어요. 한도가 풀린 뒤 다시 시도해 주세요.\nRate limit "
       "exceeded"},
      {"an answer with exit code 1 uses the fallback text", std::nullopt,
       "progress line\n{\"result\":\"partial\"}\n", " crashed ", 1,
       "failed:Cursor 오류: crashed\nprogress line"},
      {"a refused session is a failure, never a lost session", std::string("c-0"),
       "Error: session not found\n", "", 1, "failed:Cursor 오류: Error: session not found"},
      {"not logged in", std::nullopt, "", "Error: not logged in", 1,
       "failed:Cursor에 로그인되어 있지 않아요. 터미널에서 cursor-agent login 으로 로그인해 "
       "주세요."},
      {"nothing", std::nullopt, "", "", 0, "failed:Cursor가 응답 없이 종료됐어요."},
  };
  for (const OutputCase& c : cases) {
    FakeAgents m;
    m.install("cursor-agent");
    m.prints(c.out, c.err, c.exit_code);
    EXPECT_EQ(describe(run_cursor(m.runner, m.request(c.session))), c.outcome) << c.what;
  }
  FakeAgents none;
  EXPECT_EQ(describe(run_cursor(none.runner, none.request())),
            "failed:" + linux_setup::cursor_missing_text());
}

// ---- Copilot

const Args COPILOT_FIXED = {"--model",
                            "auto",
                            "--output-format",
                            "json",
                            "--no-ask-user",
                            "--no-custom-instructions",
                            "--no-auto-update",
                            "--disable-builtin-mcps",
                            "--disallow-temp-dir",
                            "--available-tools",
                            "view",
                            "glob",
                            "grep",
                            "--deny-tool",
                            "shell",
                            "--deny-tool",
                            "write"};

// 23998 bytes of "x" plus a three-byte character make 24,001 bytes, one past the limit, so the
// prompt goes to standard input and the session goes in as "--resume=p-1".
TEST(CopilotRunner, PromptAsArgumentUpTo24000Bytes) {
  FakeAgents m;
  m.install("copilot");
  m.prints("");
  AgentRequest request = m.request("p-1", {"/in/a.txt"});
  request.prompt = std::string(23998, 'x') + "한";  // 24,001 bytes
  run_copilot(m.runner, request);
  Args expected = COPILOT_FIXED;
  expected.insert(expected.end(), {"--add-dir", "/in", "--resume=p-1"});
  EXPECT_EQ(m.args(), expected);
  EXPECT_TRUE(m.input_is_pipe());
  EXPECT_EQ(m.input(), request.prompt);

  // At exactly 24,000 bytes the prompt fits: "-p" and the prompt lead the command line, and no
  // standard input is given.
  request.prompt = std::string(24000, 'y');
  request.session_id.reset();
  run_copilot(m.runner, request);
  expected = {"-p", request.prompt};
  expected.insert(expected.end(), COPILOT_FIXED.begin(), COPILOT_FIXED.end());
  expected.insert(expected.end(), {"--add-dir", "/in"});
  EXPECT_EQ(m.args(), expected);
  EXPECT_FALSE(m.input_is_pipe()) << "no standard input when the prompt is an argument";
}

// fits = false forces standard input even for a short prompt, and with no attachments the
// arguments are exactly COPILOT_FIXED.
TEST(CopilotRunner, TooLongACommandLineTakesStandardInput) {
  FakeAgents m;
  m.install("copilot");
  testing::FakeProcessRunner runner;
  runner.fits = false;
  run_copilot(runner, m.request());
  ASSERT_EQ(runner.calls().size(), 1u);
  EXPECT_EQ(runner.calls()[0].command.args, COPILOT_FIXED);
  EXPECT_EQ(runner.calls()[0].input, "the prompt");
}

// A .cmd shim is replaced by the node.exe beside it plus the loader under node_modules only when
// both files exist; otherwise the shim itself runs and the prompt cannot be an argument.
TEST(CopilotRunner, NpmShimIsReplacedByNodeAndItsLoader) {
  testing::TempDir root;
  testing::ScopedEnv env;
  // PATH names a folder that does not exist, so the machine's own node cannot be found through it.
  env.set("PATH", (root.path() / "nothing").string());
  const fs::path shim = root.path() / "npm/copilot.cmd";
  const fs::path loader = root.path() / "npm/node_modules/@github/copilot/npm-loader.js";
  write_file(shim, "");
  EXPECT_EQ(copilot_program(shim).program, shim);
  EXPECT_FALSE(copilot_program(shim).prompt_as_argument) << "no node, no loader";
  write_file(root.path() / "npm/node.exe", "");
  EXPECT_FALSE(copilot_program(shim).prompt_as_argument) << "node without the loader";
  write_file(loader, "");
  const CopilotProgram program = copilot_program(shim);
  EXPECT_EQ(program.program, root.path() / "npm/node.exe");
  EXPECT_EQ(program.args, Args{loader.string()});
  EXPECT_TRUE(program.prompt_as_argument);
  // A bare shim name without a folder has no neighbours to look in, while a program that is not a
  // shim always allows the prompt as an argument.
  EXPECT_FALSE(copilot_program("copilot.CMD").prompt_as_argument) << "a shim without a folder";
  EXPECT_TRUE(copilot_program(root.path() / "bin/copilot").prompt_as_argument);
}

// A message in the final_answer phase beats later ones; without one, the last message with text is
// the answer, and sessionId comes from the result record.
TEST(CopilotRunner, EveryOutcomeOfItsOutput) {
  const auto message = [](const std::string& content, const std::string& phase = "") {
    return "{\"type\":\"assistant.message\",\"data\":{\"content\":\"" + content + "\"" +
           (phase.empty() ? "" : ",\"phase\":\"" + phase + "\"") + "}}\n";
  };
  const std::string result = "{\"type\":\"result\",\"sessionId\":\"p-9\"}\n";
  const std::vector<OutputCase> cases = {
      {"the final answer beats a later message", std::nullopt,
       message(" Final ", "final_answer") + message("After") + result, "", 0, "answer:Final|p-9"},
      {"else the last non-empty message", std::nullopt,
       message("One") + message("Two") + message("  ") + "text line\n", "", 0, "answer:Two|<none>"},
      {"lost session when resuming", std::string("p-0"), "Error: Session p-0 was not found\n", "",
       1, "session lost"},
      {"the same when fresh", std::nullopt, "Error: Session p-0 was not found\n", "", 1,
       "failed:Copilot 오류: Error: Session p-0 was not found"},
      {"an answer with exit code 1", std::nullopt, message("Half"), "boom", 1,
       "failed:Copilot 오류: boom"},
      {"premium requests used up", std::nullopt, "", "402 You have no premium requests left", 1,
       "failed:Copilot 이번 달 한도 초과예요. 다음 달에 다시 쓸 수 있어요.\n402 You have no "
       "premium requests left"},
      {"nothing", std::nullopt, "", "", 0, "failed:Copilot이 응답 없이 종료됐어요."},
  };
  for (const OutputCase& c : cases) {
    FakeAgents m;
    m.install("copilot");
    m.prints(c.out, c.err, c.exit_code);
    EXPECT_EQ(describe(run_copilot(m.runner, m.request(c.session))), c.outcome) << c.what;
  }
}

// ---- Every runner

// The time-out each runner gives its program and the name its run texts use,
// read off a run that timed out.
TEST(AgentRunners, TimeOutAndDisplayNameOfEachRunner) {
  using namespace std::chrono_literals;
  // The expected text is rebuilt from name and timeout, so a change to either shows up as a
  // mismatch for that runner.
  struct Case {
    const char* program;
    std::function<AgentOutcome(ProcessRunner&, const AgentRequest&)> run;
    std::chrono::seconds timeout;
    std::string name;
  };
  // Every runner is given 180 seconds, except the claude runner in search mode, which gets 240.
  const Case cases[] = {
      {"claude",
       [](ProcessRunner& r, const AgentRequest& q) { return run_claude(r, q, "opus", false); },
       180s, "Claude Code"},
      {"claude",
       [](ProcessRunner& r, const AgentRequest& q) { return run_claude(r, q, "opus", true); }, 240s,
       "Claude Code"},
      {"codex", run_codex, 180s, "ChatGPT(Codex)"},
      {"cursor-agent", run_cursor, 180s, "Cursor"},
      {"copilot", run_copilot, 180s, "Copilot"},
  };
  for (const Case& c : cases) {
    FakeAgents m;
    m.install(c.program);
    testing::FakeProcessRunner runner;
    // The fake returns a time-out without starting anything, so the failure text comes from the
    // runner alone.
    runner.result = std::unexpected(ChildFailure{ChildFault::Timeout, "timed out"});
    const std::string seconds = std::to_string(c.timeout.count());
    EXPECT_EQ(describe(c.run(runner, m.request())),
              "failed:" + c.name + " 응답이 " + seconds +
                  "초 넘게 걸려서 중단했어요. 다시 시도해 주세요.")
        << c.program;
    // Exactly one call proves that a time-out is never retried, and the recorded timeout is the
    // one the runner asked for.
    ASSERT_EQ(runner.calls().size(), 1u) << c.program;
    EXPECT_EQ(runner.calls()[0].timeout, c.timeout) << c.program;
  }
}

}  // namespace
}  // namespace orvane
