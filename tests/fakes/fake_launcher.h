#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/launcher.h"

namespace orvane::testing {

// Remembers every link and console handed to the system; a console start
// fails with `console_failure` when it is set.
class FakeLauncher final : public Launcher {
 public:
  void open_link(std::string_view link) override {
    std::lock_guard guard(lock_);
    opened.emplace_back(link);
  }
  Status open_console(const ConsoleCommand& command) override {
    std::lock_guard guard(lock_);
    consoles_.push_back(command);
    if (console_failure) return fail(*console_failure);
    return ok();
  }
  std::vector<std::string> links() {
    std::lock_guard guard(lock_);
    return opened;
  }
  std::vector<ConsoleCommand> consoles() {
    std::lock_guard guard(lock_);
    return consoles_;
  }

  std::optional<std::string> console_failure;

 private:
  std::mutex lock_;
  std::vector<std::string> opened;
  std::vector<ConsoleCommand> consoles_;
};

}  // namespace orvane::testing
