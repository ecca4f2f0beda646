#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// One hidden child program to start.
struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> args;        // UTF-8, in order, without the program itself
  std::filesystem::path working_dir;    // empty: the current folder
  std::vector<std::string> env_remove;  // variables the child does not inherit
};

// A child that ran to its end: its exit code (0 is success; a child ended by a
// signal never gives 0) and the raw bytes of its two outputs.
struct ChildExit {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// How many bytes a run keeps of each output of its child: far more than any
// answer of an agent, and little enough that a child printing without end
// cannot grow the program.
inline constexpr std::size_t CHILD_OUTPUT_LIMIT = 32 * 1024 * 1024;

// Why a run did not reach its end, with the system's own words in `reason`.
// OutputLimit: one output of the child grew past the runner's output limit.
enum class ChildFault { Start, Write, Wait, Timeout, OutputLimit };
struct ChildFailure {
  ChildFault fault;
  std::string reason;
};

// Starts hidden child programs and collects their output. Any thread; several
// runs at once share nothing. Each run blocks its calling thread until the
// child has ended, so callers run it on a thread meant for blocking work.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Standard input is a pipe fed with `input` when given (also an empty one),
  // else the null device; both outputs are read while the input is written.
  // Writing the input may take up to `timeout`; then the input is closed and
  // the child gets `timeout` again to end and close its outputs. Either bound
  // passing ends the child with every process it started (Timeout). An output
  // growing past output_limit() bytes, while the input is written or after,
  // ends the child with every process it started as well (OutputLimit); no
  // more than the limit of each output is ever held. Every failure ends the
  // child; nothing of it is left running.
  virtual std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                                     const std::optional<std::string>& input,
                                                     std::chrono::milliseconds timeout) = 0;

  // The most bytes of each output a run keeps: CHILD_OUTPUT_LIMIT unless the
  // runner was made with another.
  virtual std::size_t output_limit() const { return CHILD_OUTPUT_LIMIT; }

  // Whether the command line the system builds for this command stays within
  // its length limit.
  virtual bool fits_command_line(const ChildCommand& command) const = 0;
};

}  // namespace orvane
