#pragma once

#include "core/ports/process_runner.h"

namespace orvane {

// Hidden child processes with CreateProcessW: no console window, only the
// three standard handles inherited, and a time-out that ends the child's
// whole tree with the system's taskkill before the child itself.
class WindowsProcessRunner final : public ProcessRunner {
 public:
  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override;
  bool fits_command_line(const ChildCommand& command) const override;
};

}  // namespace orvane
