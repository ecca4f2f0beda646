#pragma once

#include <chrono>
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

// Why a run did not reach its end, with the system's own words in `reason`.
enum class ChildFault { Start, Write, Wait, Timeout };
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
  // passing ends the child with every process it started (Timeout). Every
  // failure ends the child; nothing of it is left running.
  virtual std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                                     const std::optional<std::string>& input,
                                                     std::chrono::milliseconds timeout) = 0;

  // Whether the command line the system builds for this command stays within
  // its length limit.
  virtual bool fits_command_line(const ChildCommand& command) const = 0;
};

}  // namespace orvane
