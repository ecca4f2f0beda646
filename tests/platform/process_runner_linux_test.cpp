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
#include "platform/linux/spawn.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

const fs::path FIXTURES = ORVANE_TEST_FIXTURES;

const fs::path REAPER = ORVANE_TEST_REAPER;

// The runs' log lines land in a folder of the tests' own.
class LogFolder : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("LOCALAPPDATA", folder_.path().c_str(), 1); }
  fs::path log() const { return folder_.path() / "Orvane" / "orvane.log"; }

 private:
  TempDir folder_;
};
LogFolder* const LOG_FOLDER =
    static_cast<LogFolder*>(::testing::AddGlobalTestEnvironment(new LogFolder));

ChildCommand fixture(const std::string& script, std::vector<std::string> args = {}) {
  return ChildCommand{FIXTURES / script, std::move(args), {}, {}};
}

TreeSettings trees(TreeMethod method = TreeMethod::Automatic, fs::path reaper = REAPER) {
  return TreeSettings{std::move(reaper), method};
}

std::expected<CliOutput, std::string> run(const ChildCommand& command,
                                          std::optional<std::string> input,
                                          std::chrono::seconds timeout = 20s,
                                          const TreeSettings& tree = trees()) {
  LinuxProcessRunner runner(tree);
  return run_cli(runner, command, timeout, "Test", input);
}

// The fields of /proc/<pid>/stat after the name: state first; none once the
// process is gone.
std::optional<std::vector<std::string>> stat_fields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return std::nullopt;
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(end + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  if (fields.size() < 3) return std::nullopt;
  return fields;
}

// Gone, or left only as a zombie that nothing runs in any more.
bool process_gone(pid_t pid) {
  const auto fields = stat_fields(pid);
  return !fields || (*fields)[0] == "Z" || (*fields)[0] == "X";
}

bool gone_within(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_gone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

pid_t parent_of(pid_t pid) {
  const auto fields = stat_fields(pid);
  return fields ? std::stoi((*fields)[1]) : 0;
}

// Ended, and left unreaped as a child of the test.
bool zombie_of_ours(pid_t pid) {
  const auto fields = stat_fields(pid);
  return fields && (*fields)[0] == "Z" && std::stoi((*fields)[1]) == ::getpid();
}

// Every process that is an ended, unreaped child of the test.
std::vector<pid_t> our_zombies() {
  std::vector<pid_t> zombies;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (zombie_of_ours(std::stoi(name))) zombies.push_back(std::stoi(name));
  }
  return zombies;
}

// The processes still running whose environment holds the entry.
std::vector<pid_t> running_with(const std::string& entry) {
  std::vector<pid_t> found;
  for (const auto& item : fs::directory_iterator("/proc")) {
    const std::string name = item.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string environment = testing::read_file(item.path() / "environ");
    if (environment.find(entry + '\0') == std::string::npos) continue;
    if (!process_gone(std::stoi(name))) found.push_back(std::stoi(name));
  }
  return found;
}

pid_t read_pid(const fs::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

pid_t wait_for_pid(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (read_pid(file) <= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  return read_pid(file);
}

// The largest the test's memory has been, in bytes.
std::size_t peak_memory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::string log_text() { return testing::read_file(LOG_FOLDER->log()); }

// Each way a run keeps its child's processes together: a cgroup where the
// machine lets the program make one, and the reaper.
class EveryTree : public ::testing::TestWithParam<TreeMethod> {
 protected:
  void SetUp() override {
    if (GetParam() == TreeMethod::Automatic && !process_trees_have_cgroups()) {
      GTEST_SKIP() << "no writable cgroup v2 here";
    }
  }
  std::expected<CliOutput, std::string> run_here(const ChildCommand& command,
                                                 std::optional<std::string> input,
                                                 std::chrono::seconds timeout = 20s) {
    return run(command, std::move(input), timeout, trees(GetParam()));
  }
};
INSTANTIATE_TEST_SUITE_P(Trees, EveryTree,
                         ::testing::Values(TreeMethod::Automatic, TreeMethod::Reaper),
                         [](const auto& info) {
                           return info.param == TreeMethod::Automatic ? "Cgroup" : "Reaper";
                         });

TEST_P(EveryTree, ATimeOutEndsWhatLeftTheSessionAndWhatWasOrphaned) {
  TempDir folder;
  const fs::path in_session = folder.path() / "session", orphan = folder.path() / "orphan",
                 cgroup = folder.path() / "cgroup";
  const auto got = run_here(
      fixture("leaves_its_session.sh", {in_session.string(), orphan.string(), cgroup.string()}),
      std::nullopt, 2s);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 2초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
  // The way it went: in a leaf of its own, or in the program's cgroup.
  EXPECT_EQ(testing::read_file(cgroup).find("/orvane-run-") != std::string::npos,
            GetParam() == TreeMethod::Automatic);
  for (const fs::path& file : {in_session, orphan}) {
    const pid_t pid = read_pid(file);
    ASSERT_GT(pid, 0) << file;
    EXPECT_TRUE(gone_within(pid, 5s)) << file;
    EXPECT_FALSE(zombie_of_ours(pid)) << file;
  }
}

// The child starts as a program of its own, however the program's thread
// stands: every signal at its default (the C library's own included) and
// none blocked, in a process group of the run's own.
TEST_P(EveryTree, TheChildStartsWithDefaultSignalsInAGroupOfTheRunsOwn) {
  struct sigaction ignored {
  }, old_action{};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignored, &old_action);
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
  LinuxProcessRunner runner(trees(GetParam()));
  const auto got = runner.run({"/bin/sh",
                               {"-c",
                                "cut -d' ' -f5 /proc/$$/stat; "
                                "exec grep -E '^Sig(Blk|Ign)' /proc/self/status"},
                               {},
                               {}},
                              std::nullopt, 20s);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR1, &old_action, nullptr);
  ASSERT_TRUE(got);
  std::istringstream lines(got->out);
  pid_t group = 0;
  lines >> group;
  EXPECT_GT(group, 0) << got->out;
  EXPECT_NE(group, ::getpgrp()) << got->out;
  // The signal sets as the kernel shows them: hexadecimal, bit n-1 for signal n.
  std::map<std::string, unsigned long long> sets;
  for (std::string name, value; lines >> name >> value;)
    sets[name] = std::stoull(value, nullptr, 16);
  EXPECT_EQ(sets.size(), 2U) << got->out;
  EXPECT_EQ(sets["SigBlk:"], 0U) << got->out;
  EXPECT_EQ(sets["SigIgn:"], 0U) << got->out;
}

// Orphans of a run that end before it does are reaped with the run: none is
// left a zombie of the program, run after run.
TEST_P(EveryTree, OrphansThatEndBeforeTheRunAreReapedWithIt) {
  TempDir folder;
  const fs::path pids = folder.path() / "pids";
  for (int round = 0; round < 3; ++round) {
    const auto got =
        run_here(fixture("leaves_ended_orphans.sh", {pids.string(), "session"}), std::nullopt);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->stdout_text, "answered\n");
  }
  std::ifstream list(pids);
  int count = 0;
  for (pid_t pid = 0; list >> pid; ++count) {
    EXPECT_FALSE(zombie_of_ours(pid)) << pid;
    EXPECT_TRUE(process_gone(pid)) << pid;
  }
  EXPECT_EQ(count, 9);
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

// A child that answers and exits ends the run, and what it left running
// (here holding the output open) goes with it.
TEST_P(EveryTree, WhatTheChildLeavesRunningEndsWithIt) {
  TempDir folder;
  const fs::path grandchild = folder.path() / "grandchild";
  const auto began = std::chrono::steady_clock::now();
  const auto got =
      run_here(fixture("exits_leaving_grandchild.sh", {grandchild.string()}), std::nullopt, 20s);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, "answer\n");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 15s) << "the run waited for the grandchild";
  EXPECT_TRUE(gone_within(read_pid(grandchild), 5s));
}

TEST_P(EveryTree, AFloodOfOutputEndsTheRunAtTheLimitWithItsTree) {
  for (const std::string stream : {"out", "err"}) {
    TempDir folder;
    const fs::path sleeper = folder.path() / "sleeper";
    const std::size_t peak_before = peak_memory();
    const auto started = std::chrono::steady_clock::now();
    const auto got =
        run_here(fixture("prints_without_end.sh", {sleeper.string(), stream}), std::nullopt, 120s);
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

// Children that fork, leave their session and double-fork, whose processes
// end at once or would outlive them: after 30 runs in a row and 10 at once
// nothing of any run runs, and the program holds no zombie. Meanwhile
// another part of the program starts a child of its own (a login console)
// and waits for it itself: its exit stays its own, and an orphan it leaves
// does not come to the program.
TEST_P(EveryTree, RunAfterRunAndSideBySideNothingIsLeft) {
  TempDir folder;
  const std::string mark = "ORVANE_TEST_RUN=" + std::to_string(::getpid()) + "-" +
                           std::to_string(static_cast<int>(GetParam()));
  testing::ScopedEnv env;
  env.set("ORVANE_TEST_RUN", mark.substr(mark.find('=') + 1));
  const fs::path stray = folder.path() / "stray";
  const std::string console =
      "sleep 1; (setsid sleep 300 & echo $! > '" + stray.string() + "'); sleep 2; exit 5";
  const char* argv[] = {"/bin/sh", "-c", console.c_str(), nullptr};
  pid_t other = 0;
  ASSERT_EQ(::posix_spawn(&other, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
            0);

  for (int round = 0; round < 30; ++round) {
    const auto got = run_here(fixture("leaves_every_kind.sh"), std::nullopt);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->stdout_text, "answered\n");
  }
  std::vector<std::thread> side_by_side;
  std::vector<std::string> answers(10);
  for (int i = 0; i < 10; ++i) {
    side_by_side.emplace_back([&, i] {
      const auto got = run_here(fixture("leaves_every_kind.sh"), std::nullopt);
      answers[i] = got ? got->stdout_text : got.error();
    });
  }
  for (auto& thread : side_by_side) thread.join();
  for (const std::string& answer : answers) EXPECT_EQ(answer, "answered\n");

  const pid_t stray_pid = wait_for_pid(stray);
  ASSERT_GT(stray_pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other) << "the console's exit was taken";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
  EXPECT_FALSE(process_gone(stray_pid)) << "a process of no run was ended";
  EXPECT_NE(parent_of(stray_pid), ::getpid()) << "the console's orphan came to the program";
  ::kill(stray_pid, SIGKILL);

  std::vector<pid_t> left = running_with(mark);
  std::erase(left, stray_pid);
  EXPECT_EQ(left, std::vector<pid_t>{}) << "processes of the runs still run";
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

// Programs that cannot start give the start text with the system's reason,
// through the reaper too.
TEST_P(EveryTree, ProgramsThatCannotStartGiveTheStartTextWithTheReason) {
  TempDir folder;
  const fs::path no_run_bit = folder.path() / "no-run-bit";
  testing::write_file(no_run_bit, "#!/bin/sh\necho hi\n");
  const fs::path no_interpreter = folder.path() / "no-interpreter";
  testing::write_file(no_interpreter, "#!/nonexistent/interpreter\n");
  fs::permissions(no_interpreter, fs::perms::owner_all);
  // An ELF header for another machine (AArch64).
  const fs::path foreign = folder.path() / "foreign-elf";
  std::string header(64, '\0');
  header.replace(0, 7,
                 "\x7f"
                 "ELF\x02\x01\x01");
  header[16] = 2;                        // an executable
  header[18] = static_cast<char>(0xB7);  // AArch64
  header[20] = 1;                        // version
  testing::write_file(foreign, header);
  fs::permissions(foreign, fs::perms::owner_all);
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {"/nonexistent/orvane-agent", "No such file or directory"},
      {no_run_bit, "Permission denied"},
      {folder.path(), "Permission denied"},
      {no_interpreter, "No such file or directory"},
      {foreign, "Exec format error"},
  };
  for (const auto& [program, reason] : cases) {
    const auto got = run_here({program, {}, {}, {}}, std::string("x"));
    ASSERT_FALSE(got) << program;
    EXPECT_EQ(got.error(), "Test를 실행하지 못했어요: " + reason) << program;
  }
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

TEST_P(EveryTree, InvalidBytesAndExitCodes) {
  const auto bytes = run_here(fixture("invalid_byte.sh"), std::nullopt);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->stdout_text,
            "abc\uFFFD"
            "def");

  const auto failed = run_here(fixture("fails_with_text.sh"), std::nullopt);
  ASSERT_TRUE(failed) << "a non-zero exit is output, not an error";
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(failed->stdout_text, "half an answer\n");
  EXPECT_EQ(failed->stderr_text, "it went wrong\n");

  LinuxProcessRunner runner(trees(GetParam()));
  const auto signalled =
      runner.run({"/bin/sh", {"-c", "kill -TERM $$"}, {}, {}}, std::nullopt, 20s);
  ASSERT_TRUE(signalled);
  EXPECT_EQ(signalled->exit_code, 128 + SIGTERM);
  const auto code = runner.run({"/bin/sh", {"-c", "exit 42"}, {}, {}}, std::nullopt, 20s);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->exit_code, 42);
}

// The reaper itself may be missing, fail, or never answer: the child then
// starts without it, leading its group (which a time-out still ends), and
// the log says why.
TEST(Reaper, WhereItCannotStartTheChildRunsWithoutIt) {
  TempDir folder;
  const fs::path not_runnable = folder.path() / "not-runnable";
  testing::write_file(not_runnable, "#!/bin/sh\n");
  const fs::path silent = folder.path() / "silent";
  testing::write_file(silent, "#!/bin/sh\nexec sleep 30\n");
  fs::permissions(silent, fs::perms::owner_all);
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {folder.path() / "missing", "No such file or directory"},
      {not_runnable, "Permission denied"},
      {"/bin/true", "it ended before it answered"},
      {silent, "it did not answer"},
  };
  for (const auto& [reaper, reason] : cases) {
    const auto answered = run(fixture("echo_input.sh"), std::string("hello\n"), 20s,
                              trees(TreeMethod::Reaper, reaper));
    ASSERT_TRUE(answered) << reaper << ": " << answered.error();
    EXPECT_EQ(answered->stdout_text, "hello\n") << reaper;
    EXPECT_NE(log_text().find("process trees: the run's reaper could not start ("),
              std::string::npos);
    EXPECT_NE(log_text().find(reason + "): what leaves the child's process group"),
              std::string::npos)
        << reaper;
  }
  TempDir pids;
  const fs::path grandchild = pids.path() / "grandchild", child = pids.path() / "child";
  const auto timed_out =
      run(fixture("starts_grandchild.sh", {grandchild.string(), child.string()}), std::nullopt, 1s,
          trees(TreeMethod::Reaper, folder.path() / "missing"));
  ASSERT_FALSE(timed_out);
  EXPECT_TRUE(gone_within(read_pid(child), 5s));
  EXPECT_TRUE(gone_within(read_pid(grandchild), 5s));
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

// starts_grandchild.sh run through the reaper on a thread of its own, so that
// a test can act on the reaper meanwhile; `result` waits for the run's end.
class GrandchildRun {
 public:
  GrandchildRun(const fs::path& folder, std::chrono::seconds timeout)
      : grandchild_(folder / "grandchild"), child_(folder / "child"), thread_([this, timeout] {
          got_ = run(fixture("starts_grandchild.sh", {grandchild_.string(), child_.string()}),
                     std::nullopt, timeout, trees(TreeMethod::Reaper));
        }) {}

  pid_t child() const { return wait_for_pid(child_); }
  pid_t grandchild() const { return read_pid(grandchild_); }

  const std::expected<CliOutput, std::string>& result() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  fs::path grandchild_, child_;
  std::expected<CliOutput, std::string> got_ = std::unexpected(std::string("not run"));
  std::jthread thread_;
};

// A reaper killed in the middle of a run ends the run at once: what was left
// in its group goes too.
TEST(Reaper, KilledInTheMiddleOfARun) {
  TempDir folder;
  const auto began = std::chrono::steady_clock::now();
  GrandchildRun running(folder.path(), 60s);
  const pid_t child_pid = running.child();
  ASSERT_GT(child_pid, 0);
  const pid_t reaper = parent_of(child_pid);
  ASSERT_NE(reaper, ::getpid());
  ::kill(reaper, SIGKILL);
  const auto& got = running.result();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s) << "the run waited out its time-out";
  ASSERT_TRUE(got) << got.error();
  EXPECT_FALSE(got->success);
  EXPECT_TRUE(gone_within(child_pid, 5s));
  EXPECT_TRUE(gone_within(running.grandchild(), 5s));
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

// A reaper that stops answering cannot hold a run past its time-out for
// more than the wait for it: its group is ended.
TEST(Reaper, ThatStopsAnsweringIsEndedWithItsGroup) {
  TempDir folder;
  GrandchildRun running(folder.path(), 3s);
  const pid_t child_pid = running.child();
  ASSERT_GT(child_pid, 0);
  ::kill(parent_of(child_pid), SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  const auto& got = running.result();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s + END_WAIT + 5s);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test 응답이 3초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
  EXPECT_TRUE(gone_within(child_pid, 5s));
  EXPECT_TRUE(gone_within(running.grandchild(), 5s));
  EXPECT_NE(log_text().find("process trees: a run's reaper did not end its processes in time"),
            std::string::npos);
  EXPECT_EQ(our_zombies(), std::vector<pid_t>{});
}

// A child the system will not let into its cgroup (here a folder that is no
// cgroup) still runs, outside it, and its starter hears why.
TEST(ChildProcess, AChildThatCannotJoinItsCgroupRunsOutsideIt) {
  TempDir folder;
  const int not_a_cgroup = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(not_a_cgroup, 0);
  const fs::path ran = folder.path() / "ran";
  ChildSetup setup;
  setup.cgroup = not_a_cgroup;
  const auto child = spawn_child("/bin/sh", {"-c", "echo yes > '" + ran.string() + "'"}, {}, setup);
  ::close(not_a_cgroup);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->outside_cgroup, ENOENT);
  int status = 0;
  ASSERT_EQ(::waitpid(child->pid, &status, 0), child->pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(testing::read_file(ran), "yes\n");
}

TEST(ChildProcess, OutputUpToTheLimitIsKeptWhole) {
  LinuxProcessRunner runner(trees(), 1000);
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

// Every child starts with the three standard streams alone, whatever the
// program holds open without close-on-exec.
TEST(ChildProcess, TheChildInheritsNoOtherDescriptor) {
  const int held = ::open("/dev/null", O_RDONLY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  LinuxProcessRunner runner(trees());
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
