/*
 * Runs one child through the ProcessRunner and turns its result into either both outputs as valid
 * UTF-8 or one user-facing sentence naming the program by `name`, one per kind of child fault.
 */
#include "agents/cli_runner.h"

#include "core/system/trace.h"
#include "core/text/utf8.h"

namespace orvane {

std::expected<CliOutput, std::string> run_cli(ProcessRunner& runner, const ChildCommand& command,
                                              std::chrono::seconds timeout, std::string_view name,
                                              const std::optional<std::string>& input) {
  auto ran = runner.run(command, input, timeout);
  // The child and all it left are gone or let go by now.
  trace_point("child ended");
  if (ran) {
    // Only exit code 0 sets success, but a non-zero exit still returns both outputs so the caller
    // can read its error text.
    return CliOutput{ran->exit_code == 0, to_valid_utf8(ran->out), to_valid_utf8(ran->err)};
  }
  const std::string program(name);
  const std::string& reason = ran.error().reason;
  switch (ran.error().fault) {
    case ChildFault::Start:
      return std::unexpected(program + "를 실행하지 못했어요: " + reason);
    case ChildFault::Write:
      return std::unexpected(program + "에 질문을 보내지 못했어요: " + reason);
    case ChildFault::Wait:
      return std::unexpected(program + " 실행 중 오류: " + reason);
    case ChildFault::OutputLimit: {
      // In whole megabytes, rounded up: the limit is never below one.
      constexpr std::size_t MEGABYTE = 1024 * 1024;
      // Example: a limit of 1,500,000 bytes gives (1,500,000 + 1,048,575) / 1,048,576 = 2, so the
      // message says 2 MB.
      const std::size_t megabytes = (runner.output_limit() + MEGABYTE - 1) / MEGABYTE;
      return std::unexpected(program + " 응답이 " + std::to_string(megabytes) +
                             "MB를 넘어서 중단했어요. 다시 시도해 주세요.");
    }
    // A time-out leaves the switch, and so would any fault value not listed. It gets the message
    // with the time-out in seconds after the switch.
    case ChildFault::Timeout:
      break;
  }
  return std::unexpected(program + " 응답이 " + std::to_string(timeout.count()) +
                         "초 넘게 걸려서 중단했어요. 다시 시도해 주세요.");
}

}  // namespace orvane
