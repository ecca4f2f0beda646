#pragma once

#include "core/ports/process_runner.h"
#include "platform/linux/process_tree_linux.h"

namespace orvane {

// Child processes started through the one spawn helper: each child leads a
// process group of its own and runs in a process tree (a cgroup where one
// can be made), so that a time-out or an output past the limit ends it with
// every process it started.
class LinuxProcessRunner final : public ProcessRunner {
 public:
  explicit LinuxProcessRunner(std::size_t output_limit = CHILD_OUTPUT_LIMIT,
                              TreeMethod tree_method = TreeMethod::Automatic)
      : output_limit_(output_limit), tree_method_(tree_method) {}
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override;
  std::size_t output_limit() const override { return output_limit_; }
  bool fits_command_line(const ChildCommand& command) const override;

 private:
  std::size_t output_limit_;
  TreeMethod tree_method_;
};

}  // namespace orvane
