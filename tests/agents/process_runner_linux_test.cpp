/*
 * Runs the real LinuxProcessRunner through run_cli against shell scripts in the fixtures folder.
 * The tests cover large input written while output is read, floods on standard error, what
 * standard input is, invalid bytes, exit codes, the working folder, removed variables, start and
 * write failures, and time-outs. A time-out must also end any grandchild, even one that outlived
 * the child, and four runs must work at once. run() makes a fresh runner per call and names the
 * program "Test", so each error text begins with that name.
 */
#include "platform/linux/process_runner_linux.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>

#include "agents/cli_runner.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// ORVANE_TEST_FIXTURES is a macro the build has to define as the fixtures folder.
const fs::path FIXTURES = ORVANE_TEST_FIXTURES;

ChildCommand fixture(const std::string& script, std::vector<std::string> args = {}) {
  return ChildCommand{FIXTURES / script, std::move(args), {}, {}};
}

std::expected<CliOutput, std::string> run(const ChildCommand& command,
                                          std::optional<std::string> input,
                                          std::chrono::seconds timeout = 20s) {
  LinuxProcessRunner runner;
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

// Polls every 10 ms until the process is gone, or gives up once the limit has passed.
bool gone_within(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_gone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Gives 0 when the file is missing or unreadable, which the ASSERT_GT checks then catch.
pid_t read_pid(const fs::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

TEST(ChildProcess, LargeInputIsWrittenWholeWhileTheOutputIsRead) {
  // 400 KiB is far more than a Linux pipe holds by default, so the input can only get through if
  // it is written while the output is drained.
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
  // The script writes 2,000,000 bytes before reading, then reports how much input it got: 1024 *
  // 1024 = 1048576.
  EXPECT_EQ(got->stdout_text, std::string(2000000, 'o') + "1048576\n");
}

TEST(ChildProcess, MegabytesOnStandardErrorBeforeTheAnswer) {
  const auto got = run(fixture("stderr_flood.sh"), std::nullopt);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->stdout_text, "answer\n");
  EXPECT_EQ(got->stderr_text.size(), 3000000u);
}

TEST(ChildProcess, StandardInputIsAPipeForAnyTextAndTheNullDeviceForNone) {
  // No input gives the child something other than a pipe. An empty string gives a pipe that is at
  // end of file at once.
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
  // The folder is made canonical because the child reports its resolved working folder.
  // ORVANE_REMOVED must come out unset while ORVANE_KEPT is inherited.
  EXPECT_EQ(got->stdout_text, fs::canonical(folder.path()).string() + "\nkept\nunset\n");
}

TEST(ChildProcess, MissingProgramGivesTheStartTextWithTheReason) {
  const auto got = run({"/nonexistent/orvane-agent", {}, {}, {}}, std::string("x"));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Test를 실행하지 못했어요: No such file or directory");
}

TEST(ChildProcess, ChildThatEndsWithoutReadingALongInput) {
  // /bin/true exits without reading, and 4 MiB cannot fit in the pipe, so the write fails with
  // EPIPE and gives the write text.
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
  // After the time-out both processes get up to 5 seconds to disappear or become zombies.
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
  // A child that never reads 2 MiB of input blocks the write, and the deadline must still end the
  // run.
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
  // Each run gets its own letter, so any mixing between runs would show in the outputs.
  for (int i = 0; i < 4; ++i) inputs.push_back(std::string(300 * 1024, static_cast<char>('a' + i)));
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      auto got = run(fixture("echo_input.sh"), inputs[i]);
      // On failure the error text is stored instead, so the comparison fails with that run's
      // number.
      outputs[i] = got ? got->stdout_text : got.error();
    });
  }
  for (auto& thread : threads) thread.join();
  // The output is compared with == inside EXPECT_TRUE so that a failure does not print 300 KiB
  // strings.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(outputs[i] == inputs[i]) << "run " << i;
}

}  // namespace
}  // namespace orvane
