#pragma once

#include "core/ports/process_runner.h"

namespace orvane {

// Child processes with posix_spawn: each child leads a process group of its
// own, so that a time-out ends it with every process it started.
class LinuxProcessRunner final : public ProcessRunner {
 public:
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override;
  bool fits_command_line(const ChildCommand& command) const override;
};

}  // namespace orvane
