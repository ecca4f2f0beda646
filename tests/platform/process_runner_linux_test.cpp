#include "platform/linux/process_runner_linux.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "agents/cli_runner.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

const fs::path FIXTURES = ORVANE_TEST_FIXTURES;

// The runs' log lines land in a folder of the tests' own.
class LogFolder : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1); }

 private:
  TempDir folder_;
};
[[maybe_unused]] ::testing::Environment* const LOG_FOLDER =
    ::testing::AddGlobalTestEnvironment(new LogFolder);

ChildCommand fixture(const std::string& script, std::vector<std::string> args = {}) {
  return ChildCommand{FIXTURES / script, std::move(args), {}, {}};
}

std::expected<CliOutput, std::string> run(const ChildCommand& command,
                                          std::optional<std::string> input,
                                          std::chrono::seconds timeout = 20s,
                                          TreeMethod tree = TreeMethod::Automatic) {
  LinuxProcessRunner runner(CHILD_OUTPUT_LIMIT, tree);
  return run_cli(runner, command, timeout, "Test", input);
}

// Gone, or left only as a zombie that nothing runs in any more.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() &&
         (text[end + 2] == 'Z' || text[end + 2] == 'X');
}

bool gone_within(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_gone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Ended, and left unreaped as a child of the test.
bool zombie_of_ours(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos || end + 2 >= text.size() || text[end + 2] != 'Z') return false;
  return std::stoi(text.substr(end + 4)) == ::getpid();
}

pid_t read_pid(const fs::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

pid_t parent_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("PPid:")) return std::stoi(line.substr(5));
  }
  return 0;
}

// The largest the test's memory has been, in bytes.
std::size_t peak_memory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Each way a run keeps its child's processes together: a cgroup where the
// machine lets the program make one, and the way without.
class EveryTree : public ::testing::TestWithParam<TreeMethod> {
 protected:
  void SetUp() override {
    if (GetParam() == TreeMethod::Automatic && !process_trees_have_cgroups()) {
      GTEST_SKIP() << "no writable cgroup v2 here";
    }
  }
};
INSTANTIATE_TEST_SUITE_P(Trees, EveryTree,
                         ::testing::Values(TreeMethod::Automatic, TreeMethod::Subreaper),
                         [](const auto& info) {
                           return info.param == TreeMethod::Automatic ? "Cgroup" : "Subreaper";
                         });

TEST_P(EveryTree, ATimeOutEndsWhatLeftTheSessionAndWhatWasOrphaned) {
  TempDir folder;
  const fs::path in_session = folder.path() / "session", orphan = folder.path() / "orphan",
                 cgroup = folder.path() / "cgroup";
  const auto got =
      run(fixture("leaves_its_session.sh", {in_session.string(), orphan.string(), cgroup.string()}),
          std::nullopt, 2s, GetParam());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 2초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
  // The way it went: in a leaf of its own, or in the program's cgroup.
  EXPECT_EQ(testing::read_file(cgroup).find("/orvane-run-") != std::string::npos,
            GetParam() == TreeMethod::Automatic);
  for (const fs::path& file : {in_session, orphan}) {
    const pid_t pid = read_pid(file);
    ASSERT_GT(pid, 0) << file;
    EXPECT_TRUE(gone_within(pid, 5s)) << file;
    // An orphan that came to the program was reaped, not left a zombie.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)) &&
                 ::waitpid(pid, nullptr, WNOHANG) == 0)
        << file;
  }
}

// The child starts as a program of its own, however the program's thread
// stands: every signal at its default and none blocked, and it leads its
// process group.
TEST_P(EveryTree, TheChildStartsWithDefaultSignalsInAGroupOfItsOwn) {
  struct sigaction ignored {
  }, old_action{};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignored, &old_action);
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
  LinuxProcessRunner runner(CHILD_OUTPUT_LIMIT, GetParam());
  const auto got = runner.run({"/bin/sh",
                               {"-c",
                                "cut -d' ' -f1,5 /proc/$$/stat; "
                                "exec grep -E '^Sig(Blk|Ign)' /proc/self/status"},
                               {},
                               {}},
                              std::nullopt, 20s);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR1, &old_action, nullptr);
  ASSERT_TRUE(got);
  std::istringstream lines(got->out);
  std::string pid, group;
  lines >> pid >> group;
  EXPECT_EQ(pid, group) << got->out;
  // The signal sets as the kernel shows them: hexadecimal, bit n-1 for signal n.
  std::map<std::string, unsigned long long> sets;
  for (std::string name, value; lines >> name >> value;)
    sets[name] = std::stoull(value, nullptr, 16);
  EXPECT_EQ(sets["SigBlk:"], 0U) << got->out;
  EXPECT_EQ(sets["SigIgn:"] >> (SIGUSR1 - 1) & 1, 0U) << got->out;
}

// Orphans of a run that end before it does come to the program (once it
// adopts orphans, as it does after any run without a cgroup) and are reaped
// with the run: none is left a zombie, run after run.
TEST_P(EveryTree, OrphansThatEndBeforeTheRunAreReapedWithIt) {
  { const auto adopts_orphans = make_process_tree(TreeMethod::Subreaper); }
  TempDir folder;
  const fs::path pids = folder.path() / "pids";
  std::vector<std::string> args{pids.string()};
  // Without a cgroup, one in a session of its own that ended unseen cannot be
  // told from what another part of the program left.
  if (GetParam() == TreeMethod::Automatic) args.push_back("session");
  for (int round = 0; round < 3; ++round) {
    const auto got = run(fixture("leaves_ended_orphans.sh", args), std::nullopt, 20s, GetParam());
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->stdout_text, "answered\n");
  }
  std::ifstream list(pids);
  int count = 0;
  for (pid_t pid = 0; list >> pid; ++count) {
    EXPECT_FALSE(zombie_of_ours(pid)) << pid;
    EXPECT_TRUE(process_gone(pid)) << pid;
  }
  EXPECT_EQ(count, static_cast<int>(3 * (args.size() + 1)));
}

TEST_P(EveryTree, AFloodOfOutputEndsTheRunAtTheLimitWithItsTree) {
  for (const std::string stream : {"out", "err"}) {
    TempDir folder;
    const fs::path sleeper = folder.path() / "sleeper";
    const std::size_t peak_before = peak_memory();
    const auto started = std::chrono::steady_clock::now();
    const auto got = run(fixture("prints_without_end.sh", {sleeper.string(), stream}), std::nullopt,
                         120s, GetParam());
    ASSERT_FALSE(got) << stream;
    EXPECT_EQ(got.error(), "Test 응답이 32MB를 넘어서 중단했어요. 다시 시도해 주세요.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s) << "ended at the limit";
    // Both outputs together may hold the limit once, and the string growth more.
    EXPECT_LT(peak_memory() - peak_before, 4 * CHILD_OUTPUT_LIMIT) << stream;
    const pid_t pid = read_pid(sleeper);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(gone_within(pid, 5s)) << stream;
  }
}

TEST(ChildProcess, OutputUpToTheLimitIsKeptWhole) {
  LinuxProcessRunner runner(1000);
  const auto exact =
      runner.run({"/bin/sh", {"-c", "head -c 1000 /dev/zero"}, {}, {}}, std::nullopt, 20s);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->out, std::string(1000, '\0'));
  const auto over =
      runner.run({"/bin/sh", {"-c", "head -c 1001 /dev/zero >&2"}, {}, {}}, std::nullopt, 20s);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().fault, ChildFault::OutputLimit);
  // Also while the input is still being written.
  const auto writing = runner.run({"/bin/sh", {"-c", "head -c 5000 /dev/zero; sleep 30"}, {}, {}},
                                  std::string(4 * 1024 * 1024, 'x'), 20s);
  ASSERT_FALSE(writing);
  EXPECT_EQ(writing.error().fault, ChildFault::OutputLimit);
}

// Without a cgroup the program adopts its children's orphans; it must still
// leave alone, and never reap, what is not a run's.
TEST(ChildProcess, TheWayWithoutACgroupEndsAndReapsOnlyTheRunsOwn) {
  TempDir folder;
  // Another part of the program started this child and waits for it itself,
  // and an orphan of another of its children came to the program.
  const fs::path stray = folder.path() / "stray";
  // (Its orphan is made once the run has begun, and so the subreaper is on.)
  const std::string script =
      "sleep 0.5; (setsid sleep 300 & echo $! > '" + stray.string() + "'); sleep 2; exit 5";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t other = 0;
  ASSERT_EQ(::posix_spawn(&other, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
            0);

  const fs::path in_session = folder.path() / "session", orphan = folder.path() / "orphan",
                 cgroup = folder.path() / "cgroup";
  const auto got =
      run(fixture("leaves_its_session.sh", {in_session.string(), orphan.string(), cgroup.string()}),
          std::nullopt, 1s, TreeMethod::Subreaper);
  ASSERT_FALSE(got);
  EXPECT_TRUE(gone_within(read_pid(orphan), 5s));

  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other) << "the other child's exit was not taken";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
  const pid_t stray_pid = read_pid(stray);
  ASSERT_GT(stray_pid, 0);
  EXPECT_FALSE(process_gone(stray_pid)) << "a process of no run was ended";
  EXPECT_EQ(parent_of(stray_pid), ::getpid()) << "the orphan came to the program";
  ::kill(stray_pid, SIGKILL);
  ::waitpid(stray_pid, nullptr, 0);
}

// Every child starts with the three standard streams alone, whatever the
// program holds open without close-on-exec.
TEST(ChildProcess, TheChildInheritsNoOtherDescriptor) {
  const int held = ::open("/dev/null", O_RDONLY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  LinuxProcessRunner runner;
  const auto got = runner.run(fixture("lists_descriptors.sh"), std::nullopt, 20s);
  ::close(held);
  ::close(ends[0]);
  ::close(ends[1]);
  ASSERT_TRUE(got);
  std::set<std::string> numbers;
  std::istringstream lines(got->out);
  for (std::string line; std::getline(lines, line);) numbers.insert(line.substr(0, line.find(' ')));
  EXPECT_EQ(numbers, (std::set<std::string>{"0", "1", "2"})) << got->out;
}

TEST(ChildProcess, LargeInputIsWrittenWholeWhileTheOutputIsRead) {
  std::string input(400 * 1024, 'x');
  for (std::size_t i = 0; i < input.size(); i += 1000) input[i] = '\n';
  const auto got = run(fixture("echo_input.sh"), input);
  ASSERT_TRUE(got) << got.error();
  EXPECT_TRUE(got->success);
  EXPECT_EQ(got->stdout_text, input);
}

TEST(ChildProcess, ChildThatAnswersBeforeReadingCannotHoldTheRun) {
  const auto got = run(fixture("talks_first.sh"), std::string(1024 * 1024, 'i'));
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, std::string(2000000, 'o') + "1048576\n");
}

TEST(ChildProcess, MegabytesOnStandardErrorBeforeTheAnswer) {
  const auto got = run(fixture("stderr_flood.sh"), std::nullopt);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, "answer\n");
  EXPECT_EQ(got->stderr_text.size(), 3000000u);
}

TEST(ChildProcess, StandardInputIsAPipeForAnyTextAndTheNullDeviceForNone) {
  EXPECT_EQ(run(fixture("stdin_kind.sh"), std::nullopt)->stdout_text, "other:eof\n");
  EXPECT_EQ(run(fixture("stdin_kind.sh"), std::string())->stdout_text, "pipe:eof\n");
  EXPECT_EQ(run(fixture("stdin_kind.sh"), std::string("hello\n"))->stdout_text,
            "pipe:line:hello\n");
}

TEST(ChildProcess, InvalidBytesAndExitCodes) {
  const auto bytes = run(fixture("invalid_byte.sh"), std::nullopt);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->stdout_text,
            "abc\uFFFD"
            "def");

  const auto failed = run(fixture("fails_with_text.sh"), std::nullopt);
  ASSERT_TRUE(failed) << "a non-zero exit is output, not an error";
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(failed->stdout_text, "half an answer\n");
  EXPECT_EQ(failed->stderr_text, "it went wrong\n");
}

TEST(ChildProcess, WorkingFolderAndRemovedVariables) {
  TempDir folder;
  testing::ScopedEnv env;
  env.set("ORVANE_KEPT", "kept");
  env.set("ORVANE_REMOVED", "secret");
  ChildCommand command = fixture("where_and_env.sh");
  command.working_dir = folder.path();
  command.env_remove = {"ORVANE_REMOVED"};
  const auto got = run(command, std::nullopt);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, fs::canonical(folder.path()).string() + "\nkept\nunset\n");
}

TEST(ChildProcess, MissingProgramGivesTheStartTextWithTheReason) {
  const auto got = run({"/nonexistent/orvane-agent", {}, {}, {}}, std::string("x"));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test를 실행하지 못했어요: No such file or directory");
}

TEST(ChildProcess, ChildThatEndsWithoutReadingALongInput) {
  const auto got = run({"/bin/true", {}, {}, {}}, std::string(4 * 1024 * 1024, 'x'));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test에 질문을 보내지 못했어요: Broken pipe");
}

TEST(ChildProcess, TimeOutEndsTheChildAndItsGrandchild) {
  TempDir folder;
  const fs::path grandchild = folder.path() / "grandchild";
  const fs::path child = folder.path() / "child";
  const auto got =
      run(fixture("starts_grandchild.sh", {grandchild.string(), child.string()}), std::nullopt, 1s);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 1초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
  const pid_t child_pid = read_pid(child);
  const pid_t grandchild_pid = read_pid(grandchild);
  ASSERT_GT(child_pid, 0);
  ASSERT_GT(grandchild_pid, 0);
  EXPECT_TRUE(gone_within(child_pid, 5s));
  EXPECT_TRUE(gone_within(grandchild_pid, 5s));
}

TEST(ChildProcess, ATimeOutEndsAGrandchildThatOutlivedTheChild) {
  TempDir folder;
  const fs::path grandchild = folder.path() / "grandchild";
  const auto got =
      run(fixture("exits_leaving_grandchild.sh", {grandchild.string()}), std::nullopt, 1s);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 1초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
  const pid_t grandchild_pid = read_pid(grandchild);
  ASSERT_GT(grandchild_pid, 0);
  EXPECT_TRUE(gone_within(grandchild_pid, 5s));
}

TEST(ChildProcess, InputThatIsNeverReadEndsLikeATimeOut) {
  const auto got = run(fixture("never_reads.sh"), std::string(2 * 1024 * 1024, 'x'), 1s);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 1초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
}

TEST(ChildProcess, TheDeadlineStartsAfterTheInputIsWritten) {
  // Each half of the child's work stays within the time-out; both together do not.
  const auto got = run(fixture("slow_reader.sh", {"1.2"}), std::string(1024 * 1024, 'x'), 2s);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, "done\n");
}

TEST(ChildProcess, FourRunsAtOnceShareNothing) {
  std::vector<std::thread> threads;
  std::vector<std::string> inputs, outputs(4);
  for (int i = 0; i < 4; ++i) inputs.push_back(std::string(300 * 1024, static_cast<char>('a' + i)));
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      auto got = run(fixture("echo_input.sh"), inputs[i]);
      outputs[i] = got ? got->stdout_text : got.error();
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(outputs[i] == inputs[i]) << "run " << i;
}

}  // namespace
}  // namespace orvane
