#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/process_runner.h"

namespace orvane {

// What a finished child run yields: success is an exit code of 0; both
// outputs as UTF-8 text, an invalid sequence becoming U+FFFD.
struct CliOutput {
  bool success = false;
  std::string stdout_text;
  std::string stderr_text;
};

// Runs one hidden child program: `input` (also an empty one) on its standard
// input, else the null device; the time-out ends the child with every process
// it started, and so does an output growing past the runner's output limit. A
// failure comes back as one sentence naming the program by
// `name`; a non-zero exit code is no failure here, the caller judges it.
//
// Blocks its thread until the child has ended (up to twice the time-out: the
// input has a bound of its own, then the deadline starts). Safe on many
// threads at once; run it on a thread meant for blocking work, never on a
// worker that pollers share.
std::expected<CliOutput, std::string> run_cli(ProcessRunner& runner, const ChildCommand& command,
                                              std::chrono::seconds timeout, std::string_view name,
                                              const std::optional<std::string>& input);

}  // namespace orvane
