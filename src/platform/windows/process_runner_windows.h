#pragma once

#include "core/ports/process_runner.h"

namespace orvane {

// Hidden child processes with CreateProcessW: no console window, only the
// three standard handles inherited, and a time-out that ends the child's
// whole tree with the system's taskkill before the child itself, as does an
// output past the limit.
class WindowsProcessRunner final : public ProcessRunner {
 public:
  explicit WindowsProcessRunner(std::size_t output_limit = CHILD_OUTPUT_LIMIT)
      : output_limit_(output_limit) {}
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override;
  std::size_t output_limit() const override { return output_limit_; }
  bool fits_command_line(const ChildCommand& command) const override;

 private:
  std::size_t output_limit_;
};

}  // namespace orvane
