#pragma once

#include <utility>

#include "core/ports/process_runner.h"
#include "platform/linux/process_tree_linux.h"

namespace orvane {

// Child processes started through the one spawn helper: each child leads a
// process group of its own and runs in a process tree (a cgroup where one
// can be made, else under the reaper), so that a time-out or an output past
// the limit ends it with every process it started, and what it leaves
// running when it ends goes with it.
class LinuxProcessRunner final : public ProcessRunner {
 public:
  explicit LinuxProcessRunner(TreeSettings trees, std::size_t output_limit = CHILD_OUTPUT_LIMIT)
      : trees_(std::move(trees)), output_limit_(output_limit) {}
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override;
  std::size_t output_limit() const override { return output_limit_; }
  bool fits_command_line(const ChildCommand& command) const override;

 private:
  TreeSettings trees_;
  std::size_t output_limit_;
};

}  // namespace orvane
