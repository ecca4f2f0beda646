/*
 * Checks run_cli, which runs a ChildCommand through a process runner and turns each ChildFault
 * into one message naming the program. It fills in the time-out in seconds and the runner's output
 * limit in megabytes. It returns a non-zero exit as output with success false, and replaces bytes
 * that are not valid UTF-8. FakeProcessRunner returns a prepared result and records each call.
 */
#include "agents/cli_runner.h"

#include <gtest/gtest.h>

#include "fakes/fake_process_runner.h"

namespace orvane {
namespace {

using testing::FakeProcessRunner;

TEST(RunCli, EachFailureBecomesOneSentenceNamingTheProgram) {
  struct Case {
    ChildFault fault;
    std::string text;
  };
  const Case cases[] = {
      {ChildFault::Start, "Claude Code를 실행하지 못했어요: reason"},
      {ChildFault::Write, "Claude Code에 질문을 보내지 못했어요: reason"},
      {ChildFault::Wait, "Claude Code 실행 중 오류: reason"},
      {ChildFault::Timeout, "Claude Code 응답이 240초 넘게 걸려서 중단했어요. 다시 시도해 주세요."},
      {ChildFault::OutputLimit, "Claude Code 응답이 32MB를 넘어서 중단했어요. 다시 시도해 주세요."},
  };
  for (const Case& c : cases) {
    FakeProcessRunner runner;
    runner.result = std::unexpected(ChildFailure{c.fault, "reason"});
    // The 240-second time-out passed here is the number that appears in the Timeout text.
    const auto got = run_cli(runner, {}, std::chrono::seconds(240), "Claude Code", "prompt");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.text);
  }
}

TEST(RunCli, TheOutputLimitTextNamesTheRunnersLimit) {
  FakeProcessRunner runner;
  runner.limit = 2 * 1024 * 1024;
  // A normal exit whose stdout is one byte over runner.limit still yields the output-limit text,
  // with 2 * 1024 * 1024 shown as 2MB.
  runner.result = ChildExit{0, std::string(runner.limit + 1, 'x'), {}};
  const auto got = run_cli(runner, {}, std::chrono::seconds(180), "Cursor", std::nullopt);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Cursor 응답이 2MB를 넘어서 중단했어요. 다시 시도해 주세요.");
}

TEST(RunCli, NonZeroExitIsOutputNotFailure) {
  FakeProcessRunner runner;
  runner.result = ChildExit{1, "out\xFF", "err"};
  const auto got = run_cli(runner, {"/bin/x", {"-p"}, "/w", {}}, std::chrono::seconds(180),
                           "Cursor", std::nullopt);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->success);
  // The lone 0xFF byte becomes U+FFFD, and exit code 1 only clears success.
  EXPECT_EQ(got->stdout_text, "out\uFFFD");
  EXPECT_EQ(got->stderr_text, "err");
  ASSERT_EQ(runner.calls().size(), 1u);
  EXPECT_EQ(runner.calls()[0].timeout, std::chrono::seconds(180));
  // A std::nullopt prompt means the runner gets no input at all.
  EXPECT_FALSE(runner.calls()[0].input);
}

}  // namespace
}  // namespace orvane
