#pragma once

#include <mutex>
#include <vector>

#include "core/ports/process_runner.h"

namespace orvane::testing {

// Answers every run with one prepared result and keeps what it was asked.
class FakeProcessRunner final : public ProcessRunner {
 public:
  std::expected<ChildExit, ChildFailure> result = ChildExit{0, {}, {}};
  bool fits = true;
  std::size_t limit = CHILD_OUTPUT_LIMIT;

  struct Call {
    ChildCommand command;
    std::optional<std::string> input;
    std::chrono::milliseconds timeout;
  };

  std::expected<ChildExit, ChildFailure> run(const ChildCommand& command,
                                             const std::optional<std::string>& input,
                                             std::chrono::milliseconds timeout) override {
    std::lock_guard guard(lock_);
    calls_.push_back({command, input, timeout});
    // The real runners never hand over more than the limit of an output.
    if (result && (result->out.size() > limit || result->err.size() > limit)) {
      return std::unexpected(ChildFailure{ChildFault::OutputLimit, "output limit passed"});
    }
    return result;
  }
  std::size_t output_limit() const override { return limit; }
  bool fits_command_line(const ChildCommand&) const override { return fits; }

  std::vector<Call> calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }

 private:
  std::mutex lock_;
  std::vector<Call> calls_;
};

}  // namespace orvane::testing
